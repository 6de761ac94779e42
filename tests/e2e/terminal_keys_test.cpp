// Keys as the supported terminals send them, end to end: xterm-like terminals are asked to
// send Alt as an ESC prefix (never switched to 8-bit meta input), and put back on every way
// out; the Linux console's Shift-Tab (ESC TAB) moves back a field in a real form.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/system_workdir.h"
#include "tests/support/dbview.h"

namespace e2e {
namespace {

// Saves the terminal's own setting of the mode (the s form) and then turns it on (h). The save
// must come first, or the value saved would be the program's and not the user's.
constexpr const char* kAltAsEscOn = "\x1b[?1036s\x1b[?1036h";
// Turns the mode on without saving. This is also the tail of kAltAsEscOn, so a search for it finds
// both kinds of request.
constexpr const char* kAltAsEscAgain = "\x1b[?1036h";
constexpr const char* kAltAsEscRestored = "\x1b[?1036l\x1b[?1036r";
constexpr const char* kEightBitMetaOn = "\x1b[?1034h";

std::string Program() { return ProgramDir() + "/VTESTA"; }

PtySession::Options Terminal(const std::string& term) {
  PtySession::Options o;
  o.term = term;
  return o;
}

// Counts occurrences, overlapping ones included, since the search resumes one byte after each
// match: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The request was made, and after the last one the restore came.
void ExpectAskedAndRestored(const std::string& out) {
  EXPECT_EQ(out.find(kEightBitMetaOn), std::string::npos) << "no 8-bit meta input";
  // The last request is the one that matters. Searching for the restore from here means one sent
  // earlier, at a stop for instance, cannot hide that the final one is missing.
  const size_t asked = out.rfind(kAltAsEscAgain);
  ASSERT_NE(asked, std::string::npos) << "Alt as an ESC prefix asked for";
  EXPECT_NE(out.find(kAltAsEscRestored, asked), std::string::npos) << "and put back after";
}

TEST(TerminalKeys, XtermIsAskedForAltAsEscPrefixAndPutBackOnEveryWayOut) {
  struct Way {
    const char* name;
    const char* mode;
    int signal;  // sent once the program is ready
  } ways[] = {
      {"normal end", "idle", 0},
      {"terminated", "idle", SIGTERM},
      {"hung up", "idle", SIGHUP},
      {"crash", "crash", 0},
      {"failed chain", "badchain", 0},
  };
  for (const Way& w : ways) {
    for (const char* term : {"xterm", "xterm-256color"}) {
      SCOPED_TRACE(std::string(w.name) + " in " + term);
      PtySession s(Program(), {w.mode}, Terminal(term));
      if (std::string(w.mode) == "idle") {
        // The signal or key must wait until the program has drawn its screen. Sent earlier, it
        // could arrive before the terminal was set up, and nothing would be tested.
        ASSERT_TRUE(s.WaitForText(1, 1, "idle ready"));
        if (w.signal) s.Signal(w.signal); else s.Type("q");
      }
      // The status is not compared, because these ways end differently, some by an exit and some
      // by a signal. Only the bytes sent matter here.
      s.WaitExit();
      ExpectAskedAndRestored(s.Output());
      EXPECT_EQ(Count(s.Output(), kAltAsEscOn), 1u);
    }
  }
}

TEST(TerminalKeys, AChainAsksAgainWithoutSavingOverTheTerminalsOwnSetting) {
  PtySession s(Program(), {"chain"}, Terminal("xterm"));
  ASSERT_TRUE(s.WaitForText(1, 1, "first program"));
  s.Type("x");
  ASSERT_TRUE(s.WaitForText(2, 1, "second program"));
  s.Type("x");
  ASSERT_TRUE(s.WaitForText(3, 1, "back in the first"));
  s.Type("x");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(Count(s.Output(), kAltAsEscOn), 1u) << "saved once, by the first program";
  // The one saving request contains the plain one, so the three are that one plus two plain
  // requests: from the second program, and from the first when it is back. A second save would
  // record the mode as already on, and the final restore would then leave it on.
  EXPECT_EQ(Count(s.Output(), kAltAsEscAgain), 3u) << "each program of the chain asks";
  EXPECT_EQ(Count(s.Output(), kAltAsEscRestored), 1u) << "put back once, at the end";
  ExpectAskedAndRestored(s.Output());
}

TEST(TerminalKeys, AStopPutsAltBackAndTheContinueAsksAgain) {
  PtySession s(Program(), {"idle"}, Terminal("xterm"));
  ASSERT_TRUE(s.WaitForText(1, 1, "idle ready"));
  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitStopped());
  // Takes in what was written just before the stop, so that the offset below separates the bytes
  // of the stop from those of the continue.
  s.Drain(50);
  const size_t stopped = s.OutputSize();
  EXPECT_NE(s.Output().rfind(kAltAsEscRestored), std::string::npos);
  s.Signal(SIGCONT);
  // The continue must save again as well as ask, for the stop gave the setting back. The search
  // starts at the stop, since the request from the start of the program would match otherwise.
  EXPECT_TRUE(s.WaitUntil([&] { return s.Output().find(kAltAsEscOn, stopped) != std::string::npos; }));
  s.Type("q");
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectAskedAndRestored(s.Output());
}

TEST(TerminalKeys, OtherTerminalsAreNotAskedAndAltStillArrivesAsEscPrefix) {
  for (const char* term : {"linux", "screen", "rxvt-unicode"}) {
    SCOPED_TRACE(term);
    PtySession s(Program(), {"keys"}, Terminal(term));
    ASSERT_TRUE(s.WaitForText(1, 1, "keys ready"));
    s.Type(keys::Alt('c'));
    EXPECT_TRUE(s.WaitForText(2, 1, "2E00 alt")) << s.ScreenText();
    s.Type("\x1b\t");
    // The four blanks are part of the check: they cover the place where "alt" stands in the row
    // above, so ESC TAB must not count as Tab with Alt held.
    EXPECT_TRUE(s.WaitForText(3, 1, "0F00    ")) << "Shift-Tab as ESC TAB\n" << s.ScreenText();
    s.Type("\x11");
    EXPECT_EQ(s.WaitExit(), 0);
    // The bare number covers every form of the request: save, set, reset and restore.
    EXPECT_EQ(s.Output().find("1036"), std::string::npos);
    EXPECT_EQ(s.Output().find(kEightBitMetaOn), std::string::npos);
  }
}

TEST(TerminalKeys, ShiftTabOfTheLinuxConsoleMovesBackAFieldInTheVehicleForm) {
  if (!SystemWorkDir::Built({"VELMVEHC"})) GTEST_SKIP() << "VELMVEHC is not built";
  SystemWorkDir system("shift-tab-e2e");
  PtySession::Options o = Terminal("linux");
  o.workingDirectory = system.dir().path().string();
  PtySession s((SystemWorkDir::BinDir() / "VELMVEHC").string(), {}, o);
  ASSERT_TRUE(s.WaitForText(24, 22, "There are  0  vehicles in the file.")) << s.ScreenText();
  s.Type(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(4, 32, "VEHICLE DETAILS"));
  s.Type("NEWCAR");
  s.Type(keys::kTab);
  s.Type("DESC");
  // The typed text must be on the screen before the cursor row is read, or descRow could still be
  // the row of an earlier field.
  ASSERT_TRUE(s.WaitUntil([&] { return s.RowText(9).find("DESC") != std::string::npos; })) << s.ScreenText();
  const int descRow = s.CursorRow();
  s.Type("\x1b\t");  // Shift-Tab as the Linux console sends it
  ASSERT_TRUE(s.WaitUntil([&] { return s.CursorRow() == 7; })) << "back in the vehicle field\n" << s.ScreenText();
  // Shows that the cursor really moved: had the description been on row 7 too, the wait above
  // would have passed without any Shift-Tab.
  EXPECT_NE(descRow, 7);
  EXPECT_NE(s.RowText(4).find("VEHICLE DETAILS"), std::string::npos) << "the form is still open";
  s.Type(keys::kPgDn);
  ASSERT_TRUE(s.WaitForText(24, 22, "There are  1  vehicles in the file.")) << s.ScreenText();
  if (testsupport::HaveDbview()) {
    // The saved record shows that both texts went into their own fields and that moving back
    // changed neither.
    EXPECT_EQ(testsupport::DbviewRecords((system.dir().path() / "VEHICMST.DBF").string()), "NEWCAR||DESC||0.0|M|\n");
  }
}

}  // namespace
}  // namespace e2e
