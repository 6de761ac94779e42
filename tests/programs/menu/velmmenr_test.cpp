// The main menu program: its screen, the colour rule, Esc, and the launch of a program with
// the configuration hand-over file.
#include "programs/menu/velmmenr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "tests/support/scratch_dir.h"

namespace {

using host::HeadlessPc;

constexpr uint8_t kDown = 80, kRight = 77, kLeft = 75;

// A fresh working directory that is also the program directory, with fake executables.
class MenuProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::SetProgramDirectory(dir_.path().string());
    prim::ResetVideoState();
    console::SetCommandLine("");
  }
  // Runs the menu until it ends or chains; returns the program it chained to ("" for an end).
  std::string Run() {
    try {
      menu::MenuMain();
    } catch (const dos::ProgramEnd& end) {
      return end.chainTo;
    }
    ADD_FAILURE() << "the menu returned";
    return "?";
  }
  testsupport::ScratchDir dir_{"velmmenu"};
  HeadlessPc pc_;
};

TEST_F(MenuProgramTest, UpdateHistoryWritesTheHandOverFileAndStartsTheHistoryProgram) {
  dir_.WriteProgram("VELMHIST");
  pc_.host().Enter();
  EXPECT_EQ(Run(), "VELMHIST");
  EXPECT_EQ(dir_.Read("VELMCONF.CNF"), "MOTORVELLUM 2.1\r\n\r\n500\r\n");
}

// A link to a file outside put where the hand-over file goes: replaced by the file, the
// outside file never written; the file gets 0666 less the umask.
TEST_F(MenuProgramTest, TheHandOverFileIsMadeInPlaceOfALinkAndFollowsTheUmask) {
  testsupport::ScratchDir outside("velm-victim");
  outside.Write("victim", "precious");
  std::filesystem::current_path(dir_.path());
  std::filesystem::create_symlink(outside.path() / "victim", dir_.path() / "VELMCONF.CNF");
  dir_.WriteProgram("VELMHIST");
  pc_.host().Enter();
  const mode_t saved = ::umask(077);
  EXPECT_EQ(Run(), "VELMHIST");
  ::umask(saved);
  EXPECT_EQ(outside.Read("victim"), "precious");
  EXPECT_EQ(std::filesystem::symlink_status(dir_.path() / "VELMCONF.CNF").type(), std::filesystem::file_type::regular);
  EXPECT_EQ(dir_.Read("VELMCONF.CNF"), "MOTORVELLUM 2.1\r\n\r\n500\r\n");
  EXPECT_EQ(std::filesystem::status(dir_.path() / "VELMCONF.CNF").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(MenuProgramTest, MissingExecutableRestartsTheMenuWithoutWriting) {
  pc_.host().Extended(kRight).Extended(kDown).Extended(kDown).Extended(kDown).Enter();
  EXPECT_EQ(Run(), "VELMMENU");  // Maintenance Report: no VELMRPT4 here
  EXPECT_FALSE(dir_.Exists("VELMCONF.CNF"));
}

TEST_F(MenuProgramTest, EscEndsAndRemovesTheHandOverFile) {
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    if (present) dir_.Write("VELMCONF.CNF", "x\r\n");
    pc_.host().Esc();
    EXPECT_EQ(Run(), "");
    EXPECT_FALSE(dir_.Exists("VELMCONF.CNF"));
  }
}

TEST_F(MenuProgramTest, ScreenShowsTitleWeekdayAndDate) {
  pc_.host().Extended(kLeft);  // the menu is up when the script runs out
  EXPECT_THROW(menu::MenuMain(), host::ScriptExhausted);
  EXPECT_EQ(pc_.RowText(17, 31, 45), "MOTORVELLUM 2.1");
  std::string date = console::Date();
  EXPECT_EQ(pc_.RowText(19, 39, 50), date + " *");
  EXPECT_EQ(pc_.RowText(19, 26, 27), "* ");
  EXPECT_EQ(pc_.Attr(19, 39), 10);
  EXPECT_EQ(pc_.Attr(22, 15), 31);
  EXPECT_EQ(pc_.RowText(22, 15, 27), "<ESC> TO QUIT");
  EXPECT_EQ(pc_.Char(24, 1), 200);  // the double frame's lower left corner
}

TEST_F(MenuProgramTest, ColourAndMonochromeSets) {
  struct Case {
    int adapter;
    const char* commandLine;
    int16_t bar, highlight, cursorLines;
  } cases[] = {
      {7, "", 48, 31, 12}, {7, "/B", 112, 15, 12}, {7, "X/BY", 112, 15, 12},
      {4, "", 112, 15, 7}, {10, "", 112, 15, 12},  {3, "", 48, 31, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    HeadlessPc pc(c.adapter);
    prim::ResetVideoState();
    console::SetCommandLine(c.commandLine);
    widgets::ScreenSettings ss = menu::MenuScreenSettings();
    EXPECT_EQ(ss.AdapterCode, c.adapter);
    EXPECT_EQ(ss.BarColor, c.bar);
    EXPECT_EQ(ss.HighlightColor, c.highlight);
    EXPECT_EQ(ss.CursorLines, c.cursorLines);
  }
}

}  // namespace
