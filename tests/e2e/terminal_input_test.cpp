// Keys, clicks and terminals as users have them, through the real programs: Alt as an ESC
// prefix (xterm, the Linux console, screen, and tmux's own encoding of the keys typed into
// it), a click whose press and release come in one read, Ctrl-C on the too-small notice, a
// terminal that cannot place the cursor, and a locale without the line-drawing glyphs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/terminal_restored.h"
#include "tests/e2e/system_workdir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTerminals[] = {"xterm", "linux", "screen"};

class TerminalInputE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SystemWorkDir::Built({"VELMMENU", "VELMRPT3", "VELMMANL", "VELMVEHC"})) GTEST_SKIP() << "the programs are not built";
  }
  std::unique_ptr<PtySession> Start(const std::string& program, const std::string& term, int rows = 25) {
    PtySession::Options o;
    o.workingDirectory = system_.dir().path().string();
    o.term = term;
    o.rows = rows;
    return std::make_unique<PtySession>((SystemWorkDir::BinDir() / program).string(), std::vector<std::string>{}, o);
  }
  static bool MenuShown(PtySession& s) {
    return s.WaitForText(1, 2, "ENTER DATA  REPORTS  MASTER FILES  MISCELLANEOUS", 10000);
  }
  // Vehicles VAN and truck, the category oil, linked to the truck.
  void Fleet() {
    const fs::path dir = system_.dir().path();
    if (fs::exists(dir / "VEHICMST.DBF")) return;
    for (const char* stem : {"VEHIC", "CATEG", "VHCAT"}) {
      fs::copy_file(dir / (std::string(stem) + "MST.DDF"), dir / (std::string(stem) + "MST.DBF"));
      fs::copy_file(dir / (std::string(stem) + "NDX.DNX"), dir / (std::string(stem) + "NDX.NDX"));
    }
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    auto fit = [](std::string t) { return t + std::string(15 - t.size(), ' '); };
    for (const char* name : {"VAN", "truck"})
      SystemWorkDir::Append("VEHICMST.DBF", "VEHICNDX.NDX", "VEHICLE", 15, {fit(name), " ", "", "", "", "K"}, fit(name));
    SystemWorkDir::Append("CATEGMST.DBF", "CATEGNDX.NDX", "CATEGORY", 15, {fit("oil"), " ", "", "", "", "QUARTS"}, fit("oil"));
    SystemWorkDir::Append("VHCATMST.DBF", "VHCATNDX.NDX", "VEHICLE + CATEGORY", 30,
                          {fit("truck"), fit("oil"), " ", "", "", "", "LITRES"}, fit("truck") + fit("oil"));
    fs::current_path(here);
  }
  // The first row from 2 on whose text holds `text`, 0 when none.
  static int RowWith(const PtySession& s, const std::string& text) {
    for (int r = 2; r <= 25; ++r)
      if (s.RowText(r).find(text) != std::string::npos) return r;
    return 0;
  }
  static bool SameLook(const CellLook& a, const CellLook& b) {
    return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.reverse == b.reverse;
  }
  // A quick click on `to` moves the highlight there from `from` (the two rows' looks
  // trade places; looked at beside the click, away from the mouse pointer).
  static bool ClickMovesHighlight(PtySession& s, int from, int to, int column) {
    const CellLook highlight = s.Cell(from, column), item = s.Cell(to, column);
    if (SameLook(highlight, item)) return false;
    QuickClick(s, to, column + 3);
    return s.WaitUntil([&] { return SameLook(s.Cell(to, column), highlight) && SameLook(s.Cell(from, column), item); }, 3000);
  }
  // A left click at a cell whose press and release go out in one write.
  static void QuickClick(PtySession& s, int row, int column) {
    s.Type(keys::Mouse(row, column, true) + keys::Mouse(row, column, false));
  }
  SystemWorkDir system_{"terminal-input-e2e"};
};

// The main menu's Alt+letter, typed as one write and as the terminal sends it, with
// nothing after it: in REPORTS it starts the vendor report; in ENTER DATA, where no item
// begins with the letter, the keys after it are keys of their own.
void AltLetterInTheMainMenu(PtySession& s) {
  ASSERT_TRUE(s.WaitForText(1, 2, "ENTER DATA  REPORTS  MASTER FILES  MISCELLANEOUS", 10000)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText(3, 3, "Update History")) << s.ScreenText();
  s.Type(keys::Alt('v'));
  s.Type(keys::kRight);
  ASSERT_TRUE(s.WaitForText(3, 15, "Vehicle Report")) << "Right after Alt-V opens REPORTS\n" << s.ScreenText();
  s.Type(keys::Alt('v'));
  EXPECT_TRUE(s.WaitUntil([&] { return s.ScreenText().find("ENTER DATA  REPORTS") == std::string::npos; }, 5000))
      << "Alt-V starts the vendor report at once\n" << s.ScreenText();
  auto started = [&] {
    const std::string text = s.ScreenText();
    return text.find("VENDOR REPORT") != std::string::npos || text.find("YOU MUST SET UP CATEGORIES") != std::string::npos;
  };
  EXPECT_TRUE(s.WaitUntil(started, 10000)) << s.ScreenText();
}

TEST_F(TerminalInputE2e, AltLetterInTheMainMenuActsAtOnceInEveryTerminal) {
  for (const char* term : kTerminals) {
    SCOPED_TRACE(term);
    AltLetterInTheMainMenu(*Start("VELMMENU", term));
  }
}

// Alt-C clears the viewer's search field, offered the last search's text, and Alt-R puts
// the text back, each at once.
void AltCAndAltRInTheViewersSearch(PtySession& s) {
  ASSERT_TRUE(s.WaitForText(25, 17, "USE PgUp, PgDn, ", 10000)) << s.ScreenText();
  // End indexes the whole file: after it the program does no file work between keys
  const std::string top = s.RowText(2);
  s.Type(keys::kEnd);
  ASSERT_TRUE(s.WaitUntil([&] { return s.RowText(2) != top; })) << s.ScreenText();
  s.Type(keys::kHome);
  ASSERT_TRUE(s.WaitUntil([&] { return s.RowText(2) == top; })) << s.ScreenText();
  s.Type(keys::F(3));
  ASSERT_TRUE(s.WaitForText(6, 11, " Enter Search Text: ")) << s.ScreenText();
  s.Type(std::string("description") + keys::kEnter);
  s.Type(keys::F(3));
  auto offered = [&](bool text) {
    return s.WaitUntil([&] { return (s.RowText(6).find("DESCRIPTION") != std::string::npos) == text; });
  };
  ASSERT_TRUE(offered(true)) << s.ScreenText();
  s.Type(keys::Alt('c'));
  EXPECT_TRUE(offered(false)) << "Alt-C\n" << s.ScreenText();
  s.Type(keys::Alt('r'));
  EXPECT_TRUE(offered(true)) << "Alt-R\n" << s.ScreenText();
}

// Alt-C clears the history program's date field at once.
void AltCInADateField(PtySession& s) {
  ASSERT_TRUE(s.WaitForText(4, 9, "Select the vehicle", 10000)) << s.ScreenText();
  s.Type(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(4, 9, "Select the category")) << s.ScreenText();
  s.Type(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(10, 18, "ENTER THE BEGINNING DATE - ")) << s.ScreenText();
  s.Type("0101");
  ASSERT_TRUE(s.WaitUntil([&] { return s.RowText(10).find("01/01/") != std::string::npos; })) << s.ScreenText();
  s.Type(keys::Alt('c'));
  EXPECT_TRUE(s.WaitUntil([&] { return s.RowText(10).find("01/01/") == std::string::npos; }))
      << "Alt-C in the date field\n" << s.ScreenText();
}

TEST_F(TerminalInputE2e, AltCAndAltRActAtOnceInTheViewersSearchAndInADateField) {
  Fleet();
  for (const char* term : kTerminals) {
    SCOPED_TRACE(term);
    AltCAndAltRInTheViewersSearch(*Start("VELMMANL", term));
    AltCInADateField(*Start("VELMHIST", term));
  }
}

// A click whose press and release come in one read acts as a slow one: on the main menu's
// bar it opens that menu; in a vertical menu and a pick list it moves the highlight to the
// line clicked; in a form it moves to the field clicked.
TEST_F(TerminalInputE2e, APressAndItsReleaseInOneReadAreAClick) {
  Fleet();
  auto menu = Start("VELMMENU", "xterm");
  ASSERT_TRUE(MenuShown(*menu)) << menu->ScreenText();
  QuickClick(*menu, 1, 27);
  EXPECT_TRUE(menu->WaitForText(3, 24, "Vehicles")) << "MASTER FILES opens\n" << menu->ScreenText();

  auto vehicles = Start("VELMVEHC", "xterm");
  ASSERT_TRUE(vehicles->WaitForText(24, 22, "There are ", 10000)) << vehicles->ScreenText();
  const int add = RowWith(*vehicles, "-- ADD A VEHICLE --"), van = RowWith(*vehicles, "VAN");
  ASSERT_TRUE(add != 0 && van != 0) << vehicles->ScreenText();
  EXPECT_TRUE(ClickMovesHighlight(*vehicles, add, van, 27)) << "the highlight on VAN\n" << vehicles->ScreenText();
  // and in its form: a click on the description moves the cursor there
  vehicles->Type(keys::kHome);
  vehicles->Type(keys::kEnter);
  ASSERT_TRUE(vehicles->WaitForText(4, 32, "VEHICLE DETAILS")) << vehicles->ScreenText();
  ASSERT_TRUE(vehicles->WaitUntil([&] { return vehicles->CursorRow() == 7; })) << vehicles->ScreenText();
  const int description = RowWith(*vehicles, "Description");
  QuickClick(*vehicles, description, 30);
  EXPECT_TRUE(vehicles->WaitUntil([&] { return vehicles->CursorRow() == description; }))
      << "the cursor in the description\n" << vehicles->ScreenText();

  auto report = Start("VELMRPT1", "xterm");
  ASSERT_TRUE(report->WaitUntil([&] { return RowWith(*report, "truck") != 0; }, 10000)) << report->ScreenText();
  const int first = RowWith(*report, "truck"), second = RowWith(*report, "VAN");
  EXPECT_TRUE(ClickMovesHighlight(*report, first, second, 27)) << "the highlight on VAN\n" << report->ScreenText();
}

void ExpectEndedAsAnInterrupt(PtySession& s) {
  const int status = s.WaitExit();
  EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  ExpectTerminalRestored(s);
}

// An 80 x 24 terminal: the notice shows, and Ctrl-C ends the program there as an interrupt
// would: the terminal put back, the report's work file removed, nothing written.
TEST_F(TerminalInputE2e, CtrlCOnTheTooSmallNoticeEndsTheProgramAsAnInterrupt) {
  const testsupport::ScratchDir& work = system_.dir();
  auto menu = Start("VELMMENU", "xterm", 24);
  ASSERT_TRUE(menu->WaitUntil([&] { return menu->ScreenText().find("please enlarge it") != std::string::npos; }))
      << menu->ScreenText();
  menu->Type("q");
  menu->Type(keys::kEsc);
  menu->Type(keys::Ctrl('c'));
  ExpectEndedAsAnInterrupt(*menu);
  EXPECT_EQ(work.Read("VELMCONF.CNF"), "MOTORVELLUM 2.1\r\n\r\n500\r\n");

  Fleet();
  auto report = Start("VELMRPT5", "xterm");
  ASSERT_TRUE(report->WaitForText(3, 9, "Select the vehicle(s)", 10000)) << report->ScreenText();
  report->Type(" ");
  report->Type(keys::kEsc);
  ASSERT_TRUE(report->WaitForText(25, 17, "USE PgUp, PgDn, ", 10000)) << report->ScreenText();
  ASSERT_TRUE(work.Exists("VELM5PRT.WRK"));
  report->Resize(24, 80);
  ASSERT_TRUE(report->WaitUntil([&] { return report->ScreenText().find("please enlarge it") != std::string::npos; }));
  report->Type(keys::Ctrl('c'));
  ExpectEndedAsAnInterrupt(*report);
  EXPECT_FALSE(work.Exists("VELM5PRT.WRK"));
}

// A terminal that cannot place the cursor gets one line that says what the programs need,
// and the program ends without touching the data files.
TEST_F(TerminalInputE2e, ADumbTerminalGetsOneLineAndNoDataFileIsTouched) {
  const testsupport::ScratchDir& work = system_.dir();
  ASSERT_FALSE(work.Exists("VEHICMST.DBF"));
  auto s = Start("VELMVEHC", "dumb");
  const int status = s->WaitExit();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  const std::string out = s->Output();
  EXPECT_NE(out.find("needs a terminal that can place the cursor"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no screen sent";
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_FALSE(work.Exists("VEHICMST.DBF")) << "not made from its template";
}

// A locale that cannot show the code page's line drawing (LANG=C): the boxes are drawn
// with the terminal's own line-drawing set, and nothing but ASCII goes out.
TEST_F(TerminalInputE2e, BoxesInALocaleWithoutTheGlyphsAreTheTerminalsLineDrawing) {
  PtySession::Options o;
  o.workingDirectory = system_.dir().path().string();
  o.env["LANG"] = "C";
  o.env["LC_ALL"] = "C";
  o.env["LC_CTYPE"] = "C";
  // screen's line-drawing set is the one shifted in (xterm's run-length repeat of a
  // character, which ncurses uses without UTF-8, the test's terminal emulator gets wrong)
  o.term = "screen";
  PtySession s((SystemWorkDir::BinDir() / "VELMMENU").string(), {}, o);
  ASSERT_TRUE(MenuShown(s)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText(3, 3, "Update History")) << s.ScreenText();
  // the ENTER DATA box: its double top corners and line become single ones
  EXPECT_EQ(s.Cell(2, 1).glyph, U'┌') << s.ScreenText();
  EXPECT_EQ(s.Cell(2, 2).glyph, U'─');
  EXPECT_EQ(s.Cell(2, 19).glyph, U'┐');
  EXPECT_EQ(s.Cell(3, 1).glyph, U'│');
  const std::string& out = s.Output();
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      << "nothing but ASCII";
}

// tmux in between: the keys are typed into tmux, which sends them on in its own form.
class Tmux {
 public:
  explicit Tmux(const fs::path& dir) : socket_((dir / "tmux-socket").string()), dir_(dir) {}
  // The server ends with its sessions' programs.
  ~Tmux() {
    const std::string kill = "tmux -S '" + socket_ + "' kill-server >/dev/null 2>&1";
    if (std::system(kill.c_str()) != 0) {
    }
  }
  static bool Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }
  std::unique_ptr<PtySession> Start(const std::string& program) {
    PtySession::Options o;
    o.workingDirectory = dir_.string();
    o.rows = 26;  // 25 for the program, one for tmux's status line
    o.term = "xterm";
    return std::make_unique<PtySession>(
        "/usr/bin/env",
        std::vector<std::string>{"-u", "TMUX", "tmux", "-S", socket_, "-f", "/dev/null", "new-session", program}, o);
  }

 private:
  std::string socket_;
  fs::path dir_;
};

TEST_F(TerminalInputE2e, AltKeysThroughTmuxsOwnKeys) {
  if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
  Fleet();
  Tmux tmux(system_.dir().path());
  AltLetterInTheMainMenu(*tmux.Start((SystemWorkDir::BinDir() / "VELMMENU").string()));
  AltCAndAltRInTheViewersSearch(*tmux.Start((SystemWorkDir::BinDir() / "VELMMANL").string()));
  AltCInADateField(*tmux.Start((SystemWorkDir::BinDir() / "VELMHIST").string()));
}

}  // namespace
}  // namespace e2e
