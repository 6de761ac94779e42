// Start-up screen settings, the configuration hand-over file and the frame's error screens.
#include "frame/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/config.h"
#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "tests/support/box_check.h"

namespace {

namespace fs = std::filesystem;

// Each test in a directory of its own, as the programs run in theirs.
struct InTempDirectory {
  // Set before the constructor's body runs, so it still holds the directory the test started in.
  fs::path previous = fs::current_path();
  fs::path dir;
  InTempDirectory() {
    // mkdtemp writes the final name over the X's, so this has to be an array that can be changed
    // and not a pointer to a literal.
    char name[] = "/tmp/velm_frame_XXXXXX";
    dir = ::mkdtemp(name);
    fs::current_path(dir);
  }
  ~InTempDirectory() {
    // The process leaves the directory before it is removed; otherwise the next test would start
    // in a directory that is gone.
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  void Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a test goes on to read it.
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
};

// --- ReadConfig -----------------------------------------------------------------------------

TEST(ReadConfig, FileContentsGiveTitleAndCapacity) {
  // The title is the first line and the capacity the third; the second is passed over. The
  // capacity's text is kept as read, even "-3", and becomes a number only in PickCapacityFrom,
  // which rounds 37.6 to 38 and gives 500 for 0, 900, a negative or an empty text.
  struct Case {
    const char* name;
    const char* file;
    const char* title;
    const char* capacityText;
    int16_t capacity;
  } cases[] = {
      {"the main menu's three lines", "MOTORVELLUM 2.1\r\n\r\n500\r\n", "MOTORVELLUM 2.1", "500", 500},
      {"trailing blanks of the title removed", "MOTORVELLUM 2.1   \r\nignored\r\n120\r\n", "MOTORVELLUM 2.1", "120", 120},
      {"capacity to the nearest integer", "T\r\n\r\n37.6\r\n", "T", "37.6", 38},
      {"capacity 0 taken as 500", "T\r\n\r\n0\r\n", "T", "0", 500},
      {"capacity 900 taken as 500", "T\r\n\r\n900\r\n", "T", "900", 500},
      {"negative capacity taken as 500", "T\r\n\r\n-3\r\n", "T", "-3", 500},
      {"one line: the rest read as empty", "ONLY A TITLE\r\n", "ONLY A TITLE", "", 500},
      {"no line end at the end", "T\r\n\r\n250", "T", "250", 250},
  };
  for (const Case& c : cases) {
    InTempDirectory dir;
    dir.Write("velmconf.cnf", c.file);  // found without regard to case
    frame::ProgramConfig config;
    frame::ReadConfig(config);
    EXPECT_EQ(config.ConfigTitle, c.title) << c.name;
    EXPECT_EQ(config.capacityText, c.capacityText) << c.name;
    EXPECT_EQ(frame::PickCapacityFrom(config.capacityText), c.capacity) << c.name;
  }
}

// An empty file differs from one with a single line: there the lines that are missing read as
// empty, while here the values already held, "EARLIER" and "200", stay.
TEST(ReadConfig, EmptyFileLeavesTheValuesAsTheyWere) {
  InTempDirectory dir;
  dir.Write("VELMCONF.CNF", "");
  frame::ProgramConfig fresh;
  frame::ReadConfig(fresh);
  EXPECT_EQ(fresh.ConfigTitle, "");
  EXPECT_EQ(frame::PickCapacityFrom(fresh.capacityText), 500);

  frame::ProgramConfig earlier{"EARLIER", "", "200"};
  frame::ReadConfig(earlier);
  EXPECT_EQ(earlier.ConfigTitle, "EARLIER");
  EXPECT_EQ(earlier.capacityText, "200");
}

TEST(ReadConfig, MissingFileEndsTheProgram) {
  InTempDirectory dir;
  frame::ProgramConfig config;
  // Caught by hand, as the fields of the exception are checked too: a failing exit code, a
  // message, and no program to chain to.
  try {
    frame::ReadConfig(config);
    FAIL() << "returned";
  } catch (const dos::ProgramEnd& end) {
    EXPECT_NE(end.exitCode, 0);
    EXPECT_TRUE(end.chainTo.empty());
    EXPECT_FALSE(end.message.empty());
  }
}

// --- Start-up -------------------------------------------------------------------------------

struct StartUpTest : ::testing::Test {
  // The command line outlives the PC it was set for, so it is emptied here and a "/B" cannot reach
  // the next test.
  ~StartUpTest() override { console::SetCommandLine(""); }
};

// A text attribute is 16 times the background plus the foreground, so 31 is bright white (15) on
// blue (1) and 48 is black on cyan (3).
void ExpectColourSet(const widgets::ScreenSettings& s) {
  EXPECT_EQ(s.BarColor, 48);
  EXPECT_EQ(s.FrameColor, 49);
  EXPECT_EQ(s.ItemColor, 48);
  EXPECT_EQ(s.InactiveColor, 52);
  EXPECT_EQ(s.HighlightColor, 31);
  EXPECT_EQ(s.ExtraColor1, 64);
  EXPECT_EQ(s.ExtraColor2, 30);
}

// By the same sum 112 is black on light grey (7) and 15 is bright white on black.
void ExpectMonochromeSet(const widgets::ScreenSettings& s) {
  EXPECT_EQ(s.BarColor, 112);
  EXPECT_EQ(s.FrameColor, 112);
  EXPECT_EQ(s.ItemColor, 112);
  EXPECT_EQ(s.InactiveColor, 112);
  EXPECT_EQ(s.HighlightColor, 15);
  EXPECT_EQ(s.ExtraColor1, 80);
  EXPECT_EQ(s.ExtraColor2, 7);
}

// "/B" forces the monochrome set wherever it stands in the command line, even inside "X/BY", but a
// small "/b" does not. The cursor lines follow the adapter and not the set: adapter 7 keeps 12
// with "/B", and adapters 3, 4 and 5 give 7 in either set.
TEST_F(StartUpTest, AdapterAndCommandLineChooseTheSet) {
  struct Case {
    int adapter;
    const char* commandLine;
    bool colour;
    int16_t cursorLines;
  } cases[] = {
      {7, "", true, 12},         {7, "/B", false, 12},      {7, "REPORT /B", false, 12},
      {7, "X/BY", false, 12},    {7, "/b", true, 12},       {4, "", false, 7},
      {10, "", false, 12},       {3, "", true, 7},          {5, "", true, 7},
      {1, "", false, 12},        {2, "", false, 12},        {11, "", true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.adapter) + " '" + c.commandLine + "'");
    // The PC is made anew for each case because the adapter is fixed when it is built, and it has
    // to stand before StartUp asks for it.
    host::HeadlessPc pc(c.adapter);
    console::SetCommandLine(c.commandLine);
    widgets::ScreenSettings s;
    frame::StartUp(s);
    EXPECT_EQ(s.AdapterCode, c.adapter);
    if (c.colour)
      ExpectColourSet(s);
    else
      ExpectMonochromeSet(s);
    EXPECT_EQ(s.CursorLines, c.cursorLines);
  }
}

TEST_F(StartUpTest, MousePresentFromTheReset) {
  {
    // This PC lives in a block of its own, so it is gone before the second one is built.
    host::HeadlessPc pc(7, true);
    widgets::ScreenSettings s;
    frame::StartUp(s);
    EXPECT_EQ(s.MousePresent, -1);
  }
  host::HeadlessPc pc(7, false);
  widgets::ScreenSettings s;
  // A value that is neither answer, to show that StartUp writes 0 when there is no mouse and does
  // not just leave the field alone.
  s.MousePresent = 5;
  frame::StartUp(s);
  EXPECT_EQ(s.MousePresent, 0);
}

TEST_F(StartUpTest, StartProgramReadsTheHandOverFile) {
  InTempDirectory dir;
  dir.Write("VELMCONF.CNF", "MOTORVELLUM 2.1\r\n\r\n0\r\n");
  host::HeadlessPc pc(4);
  widgets::ScreenSettings s;
  frame::ProgramConfig config;
  int16_t capacity = 0;
  // Does the work of StartUp, ReadConfig and PickCapacityFrom in one call: adapter 4 gives the
  // monochrome set, and the file's "0" comes out as 500.
  frame::StartProgram(s, config, capacity);
  EXPECT_EQ(s.AdapterCode, 4);
  ExpectMonochromeSet(s);
  EXPECT_EQ(config.ConfigTitle, "MOTORVELLUM 2.1");
  EXPECT_EQ(capacity, 500);
}

// --- Key wait, banner and error screens -----------------------------------------------------

TEST(FrameScreens, WaitForKeyGivesTheKeyAsRead) {
  host::HeadlessPc pc;
  pc.host().WaitTicks(30).Extended(59).Text("q");
  // An extended key arrives as two characters, a zero and its code; 59 is the code of ";". The
  // length 2 is needed because a string made from the bare literal would end at the zero.
  EXPECT_EQ(frame::WaitForKey(), std::string("\0;", 2));
  EXPECT_EQ(frame::WaitForKey(), "q");
}

TEST(FrameScreens, WorkingBanner) {
  host::HeadlessPc pc;
  frame::ShowWorking();
  EXPECT_EQ(pc.RowText(23, 25, 53), "     * * * WORKING * * *     ");
  // The banner's 29 cells, columns 25 to 53, blanks included; column 54 must keep another
  // attribute.
  for (int c = 25; c <= 53; ++c) EXPECT_EQ(pc.Attr(23, c), 240) << c;
  EXPECT_NE(pc.Attr(23, 54), 240);
  EXPECT_EQ(console::CursorRow(), 23);
  EXPECT_EQ(console::CursorColumn(), 25);
  EXPECT_FALSE(pc.machine().video().CursorVisible());
}

// Holds for a box that has not grown, rows 9 to 13. The numbers are the PC character set's
// double-line corners and sides. The error text starts at column 17, so "error 3" is read from 17
// to 23.
void ExpectErrorBox(host::HeadlessPc& pc, const std::string& errorText) {
  EXPECT_EQ(pc.Char(9, 5), 201);
  EXPECT_EQ(pc.Char(9, 75), 187);
  EXPECT_EQ(pc.Char(13, 5), 200);
  EXPECT_EQ(pc.Char(13, 75), 188);
  EXPECT_EQ(pc.Char(11, 5), 186);
  EXPECT_EQ(pc.Char(11, 75), 186);
  EXPECT_EQ(pc.RowText(10, 17, 44), "A PROGRAM ERROR HAS OCCURRED");
  EXPECT_EQ(pc.RowText(11, 17, 16 + static_cast<int>(errorText.size())), errorText);
  EXPECT_EQ(pc.RowText(12, 17, 42), "  PRESS A KEY TO CONTINUE.");
  for (int r = 9; r <= 13; ++r)
    for (int c = 5; c <= 75; ++c) ASSERT_EQ(pc.Attr(r, c), 31) << r << "," << c;
  EXPECT_NE(pc.Attr(8, 5), 31);
  EXPECT_NE(pc.Attr(9, 4), 31);
  EXPECT_NE(pc.Attr(9, 76), 31);
  EXPECT_EQ(pc.RowText(1), std::string(80, ' '));  // the screen was cleared first
  EXPECT_FALSE(pc.machine().video().CursorVisible());
}

TEST(FrameScreens, FatalErrorShowsTheBoxWaitsAndChainsToTheMenu) {
  host::HeadlessPc pc;
  console::Print("old screen");
  pc.host().Text("x");
  // The box is drawn before the throw and stays on the screen, so it is checked after the catch.
  // Unlike a missing configuration file, this end has exit code 0 and names the menu as the next
  // program.
  try {
    frame::ShowFatalError("error 3");
    FAIL() << "returned";
  } catch (const dos::ProgramEnd& end) {
    EXPECT_EQ(end.chainTo, "VELMMENU");
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_EQ(pc.host().Pending(), 0u);
  ExpectErrorBox(pc, "error 3");
}

// Columns 17 to 74 hold 58 characters, and the frame's foot is at row 13 for one text row. Each
// further row moves it down by one: 62 E's take two rows and the line under them one more, giving
// 15; three texts of two rows each are five rows more, giving 18.
TEST(FrameScreens, ProgramErrorReturnsAndALongTextIsBrokenOntoTheBoxsOwnRows) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> moreLines;
    int bottom;  // of the frame as drawn
  } cases[] = {
      {"58 characters fill the row", std::string(58, 'E'), {}, 13},
      {"a damaged index", "index file corrupt, HISTINDX.NDX block 1: key count 65535 beyond a block",
       {"Run Reorganize Files (MISCELLANEOUS) to rebuild indexes."}, 15},
      {"one word longer than the box", std::string(62, 'E'), {"and a line under it"}, 15},
      {"each line broken", "error 16 on .NDX open for HISTINDX.NDX: index file corrupt, block 1: key count 65535",
       {"index file corrupt, HISTINDX.NDX block 1: key count 65535 beyond a block",
        "Run Reorganize Files (MISCELLANEOUS) to rebuild indexes now and then go on with the work"},
       18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new PC for each case, so that a taller box of an earlier case is not found in place of
    // this one.
    host::HeadlessPc pc;
    pc.host().Enter();
    frame::ShowProgramError(c.text, c.moreLines);
    EXPECT_EQ(pc.host().Pending(), 0u);
    std::vector<std::string> texts = {"A PROGRAM ERROR HAS OCCURRED", "PRESS A KEY TO CONTINUE."};
    if (c.text.find(' ') != std::string::npos) texts.push_back(c.text);  // a split word reads as two
    texts.insert(texts.end(), c.moreLines.begin(), c.moreLines.end());
    EXPECT_EQ(testsupport::BoxTrouble(pc, texts), "");
    EXPECT_EQ(testsupport::FindDoubleBox(pc).bottom, c.bottom);
    EXPECT_EQ(pc.Attr(c.bottom, 40), 31) << "the grown box is painted";
    EXPECT_EQ(pc.RowText(c.bottom - 1, 17, 42), "  PRESS A KEY TO CONTINUE.") << "last, right above the frame";
  }
}

}  // namespace
