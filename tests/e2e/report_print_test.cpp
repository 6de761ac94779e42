// Printing a report end to end: the vehicle master list in a pseudo-terminal, printed to a
// file destination (appended to) and through a print command run without a shell; what
// arrives is the work file the viewer showed, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"
#include "tests/support/private_cupsd.h"

namespace e2e {
namespace {

constexpr const char* kWorkFile = "VELM5PRT.WRK";

class ReportPrintE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemWorkDir::Built({"VELMMENU", "VELMRPT5"})) GTEST_SKIP() << "the programs are not built";
    const auto& dir = system_.dir();
    dir.Write("VEHICMST.DBF", dir.Read("VEHICMST.DDF"));
    dir.Write("VEHICNDX.NDX", dir.Read("VEHICNDX.DNX"));
    for (const char* name : {"VAN", "TRUCK"}) {
      const std::string key = name + std::string(15 - std::string(name).size(), ' ');
      SystemWorkDir::Append("VEHICMST.DBF", "VEHICNDX.NDX", "VEHICLE", 15, {key, " ", "BLUE", "", "1200.0", "M"}, key);
    }
    // A print command that keeps its words and what it was given.
    dir.Write("capture", "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > args.out\ncat > piped.out\n");
    chmod((dir.path() / "capture").c_str(), 0755);
  }

  // Runs the master list for every vehicle up to the print question and answers Y. Keeps
  // the work file as it was while the viewer showed it.
  std::unique_ptr<PtySession> PrintTheMasterList(const std::string& printer) {
    PtySession::Options o;
    o.workingDirectory = system_.dir().path().string();
    o.env["VELM_PRINTER"] = printer;
    auto session = std::make_unique<PtySession>((SystemWorkDir::BinDir() / "VELMRPT5").string(),
                                                std::vector<std::string>{}, o);
    PtySession& s = *session;
    EXPECT_TRUE(s.WaitForText(1, 34, "VEHICLE MASTER REPORT", 10000)) << s.ScreenText();
    s.Type(" ");
    s.Type(keys::kDown);
    s.Type(" ");
    s.Type(keys::kEsc);
    s.Drain(150);
    EXPECT_TRUE(s.WaitForText(25, 17, "USE PgUp, PgDn, ")) << s.ScreenText();
    shown_ = system_.dir().Read(kWorkFile);
    s.Type(keys::kEsc);
    s.Drain(150);
    EXPECT_TRUE(s.WaitForText(11, 18, " DO YOU WANT TO PRINT THE REPORT ?  (Y,N) ")) << s.ScreenText();
    s.Type("Y");
    return session;
  }
  // The main menu follows, the work file deleted; Esc ends it.
  void ExpectTheMainMenu(PtySession& s) {
    EXPECT_TRUE(s.WaitForText(17, 31, "MOTORVELLUM 2.1")) << "the main menu\n" << s.ScreenText();
    EXPECT_FALSE(system_.dir().Exists(kWorkFile));
    s.Type(keys::kEsc);
    s.WaitExit();
  }

  std::string shown_;
  SystemWorkDir system_{"report-print-e2e"};
};

TEST_F(ReportPrintE2e, AFileDestinationGetsTheReportAppended) {
  const std::string earlier = "an earlier job\r\n\f";
  system_.dir().Write("printed.prn", earlier);
  ExpectTheMainMenu(*PrintTheMasterList((system_.dir().path() / "printed.prn").string()));
  ASSERT_NE(shown_.find("TRUCK"), std::string::npos) << shown_;
  ASSERT_NE(shown_.find("VAN"), std::string::npos) << shown_;
  EXPECT_EQ(shown_.back(), '\f');
  EXPECT_EQ(system_.dir().Read("printed.prn"), earlier + shown_);
}

TEST_F(ReportPrintE2e, APrintCommandGetsTheReportOnItsInputAndItsWordsAsWritten) {
  const std::string command = (system_.dir().path() / "capture").string() + " -t 'Fleet report' -o \"$HOME;x\"";
  ExpectTheMainMenu(*PrintTheMasterList(command));
  ASSERT_NE(shown_.find("TRUCK"), std::string::npos) << shown_;
  EXPECT_EQ(system_.dir().Read("piped.out"), shown_);
  EXPECT_EQ(system_.dir().Read("args.out"), "[-t]\n[Fleet report]\n[-o]\n[$HOME;x]\n");
}

TEST_F(ReportPrintE2e, AFailingPrintCommandIsToldUntilAKey) {
  system_.dir().Write("lp", "#!/bin/sh\ncat > /dev/null\necho 'lp: Error - No default destination.' >&2\nexit 1\n");
  chmod((system_.dir().path() / "lp").c_str(), 0755);
  auto s = PrintTheMasterList((system_.dir().path() / "lp").string());
  ASSERT_TRUE(s->WaitForText(10, 18, "     THE PRINTER IS NOT ON-LINE !")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText(15, 16, "Printer error: lp: Error - No default destination.")) << s->ScreenText();
  s->Drain(300);
  EXPECT_TRUE(s->WaitForText(15, 16, "Printer error: lp: Error - No default destination.", 0)) << "still shown";
  s->Type("x");
  ExpectTheMainMenu(*s);
}

// Through CUPS (a private cupsd): lp to a stopped and to a rejecting queue gives the
// not-on-line box with the queue's own state text; lp to the ready queue prints the work
// file the viewer showed, byte for byte.
TEST_F(ReportPrintE2e, APrintQueueThatIsNotReadyIsNotOnLineAndTheReadyOneGetsTheReport) {
  if (!testsupport::PrivateCupsd::Installed()) GTEST_SKIP() << "cupsd and lp are not installed";
  testsupport::PrivateCupsd cups;
  ASSERT_TRUE(cups.running()) << "the private cupsd did not start";
  struct Case {
    const char* printer;
    std::string why;
  } cases[] = {
      {"lp -d stopped", std::string("print queue stopped: stopped - ") + testsupport::PrivateCupsd::kStoppedMessage},
      {"lp -d rejecting", std::string("print queue rejecting: not accepting jobs - ") +
                              testsupport::PrivateCupsd::kRejectingMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    system_.dir().Write("VELMCONF.CNF", "MOTORVELLUM 2.1\r\n\r\n500\r\n");
    auto s = PrintTheMasterList(c.printer);
    ASSERT_TRUE(s->WaitForText(10, 18, "     THE PRINTER IS NOT ON-LINE !")) << s->ScreenText();
    EXPECT_TRUE(s->WaitUntil([&] { return s->RowText(15).find(c.why) != std::string::npos; })) << s->ScreenText();
    s->Type("x");
    ExpectTheMainMenu(*s);
  }
  system_.dir().Write("VELMCONF.CNF", "MOTORVELLUM 2.1\r\n\r\n500\r\n");
  ExpectTheMainMenu(*PrintTheMasterList("lp -d ready"));
  ASSERT_NE(shown_.find("TRUCK"), std::string::npos) << shown_;
  EXPECT_EQ(cups.AwaitPrinted(shown_.size()), shown_);
}

// A FIFO nobody reads and a folder that is not there: the not-on-line box says why at once,
// and the program goes on to the main menu on a key; nothing is left waiting.
TEST_F(ReportPrintE2e, ADestinationThatCannotTakeTheBytesNowIsNotOnLine) {
  ASSERT_EQ(::mkfifo((system_.dir().path() / "printer.fifo").c_str(), 0600), 0);
  struct Case {
    std::string printer, why;
  } cases[] = {
      {(system_.dir().path() / "printer.fifo").string(), "printer.fifo: no program reads from it"},
      {(system_.dir().path() / "gone" / "printed.prn").string(), "gone: no such folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    system_.dir().Write("VELMCONF.CNF", "MOTORVELLUM 2.1\r\n\r\n500\r\n");  // the menu's Esc took it
    auto s = PrintTheMasterList(c.printer);
    ASSERT_TRUE(s->WaitForText(10, 18, "     THE PRINTER IS NOT ON-LINE !")) << s->ScreenText();
    EXPECT_TRUE(s->WaitUntil([&] { return s->RowText(15).find(c.why) != std::string::npos; })) << s->ScreenText();
    s->Type("x");
    ExpectTheMainMenu(*s);
  }
}

}  // namespace
}  // namespace e2e
