// The text file viewer and its search on the headless PC: lines prepared for the window,
// the frame and its title, scrolling by line, page, to the ends and sideways, the background
// line index, the call modes, failures, and finding a text with the window moved to it.
#include "widgets/viewfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/dos/files.h"
#include "platform/host/headless_host.h"
#include "primitives/dosfile.h"
#include "tests/support/scratch_dir.h"
#include "tests/widgets/screen_probe.h"
#include "widgets/vertmenu.h"

namespace {

using widgets::ViewFile;

// The callers' window: 74 x 22 from row 1, column 2.
constexpr int kTop = 1, kLeft = 2;
// With the corner at row 1, column 2, text fills rows 2 to 23 and columns 3 to 76, and the border
// runs along rows 1 and 24 and columns 2 and 77.
constexpr int16_t kWidth = 74, kRows = 22;
constexpr int kFirstTextColumn = kLeft + 1, kLastTextColumn = kLeft + kWidth;
constexpr int kRightBorder = kLeft + kWidth + 1, kBottom = kTop + kRows + 1;
constexpr int16_t kBlue = 0x1F;  // white on blue: a match (112) stands out
constexpr uint8_t kF1 = 59, kF3 = 61, kHome = 71, kUp = 72, kPgUp = 73, kLeftKey = 75,
                  kRightKey = 77, kEnd = 79, kDown = 80, kPgDn = 81;

std::string Numbered(int n, int first = 1) {
  std::string text;
  for (int i = first; i < first + n; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

// Takes blanks off the right end only. Leading blanks stay, because Highlight and the sideways
// tests read positions from them.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The whole screen at one moment.
struct Shot {
  std::vector<std::string> text;  // rows 1 to 25, index 0 = row 1
  std::vector<std::vector<uint8_t>> attr;
  // Rows and columns are 1-based and both ends count, so Row(5, 32, 47) gives 16 characters. A row
  // outside the shot makes at() throw, which fails the test.
  std::string Row(int row, int first = 1, int last = 80) const {
    return text.at(static_cast<size_t>(row - 1))
        .substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
  }
  // Window row r (1-based) trimmed.
  std::string WindowRow(int r) const {
    // The top border takes row kTop itself, so window row 1 is screen row 2.
    return Trim(Row(kTop + r, kFirstTextColumn, kLastTextColumn));
  }
  std::vector<std::string> Window() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= kRows; ++r) rows.push_back(WindowRow(r));
    return rows;
  }
  uint8_t Attr(int row, int column) const {
    return attr.at(static_cast<size_t>(row - 1)).at(static_cast<size_t>(column - 1));
  }
  // The cast keeps codes above 127 comparable with plain numbers: where char is signed, 201 would
  // otherwise read as -55.
  uint8_t Char(int row, int column) const {
    return static_cast<uint8_t>(
        text.at(static_cast<size_t>(row - 1)).at(static_cast<size_t>(column - 1)));
  }
};

// Window rows showing lines first..last of a Numbered file, then blank rows.
std::vector<std::string> Showing(int first, int last) {
  std::vector<std::string> rows;
  for (int i = first; i <= last; ++i) rows.push_back("Line " + std::to_string(i));
  // Pads with empty strings, which is what WindowRow gives for a blank row: Showing(1, 3) ends in
  // 19 of them. A range longer than kRows would be cut short here without notice.
  rows.resize(kRows);
  return rows;
}

// Member order matters: `in` and `probe` are built from `pc`, and the probe goes first on
// destruction, so it can still hand the machine back to the headless host.
struct ViewFileTest : ::testing::Test {
  testsupport::ScratchDir dir{"viewfile"};
  host::HeadlessPc pc;
  host::HeadlessHost& in = pc.host();
  widgettest::ScreenProbe probe{pc};
  // `name` and `mode` are written back by the viewer as well as read, so a second View in the same
  // test starts from what the first one left unless the test sets them again.
  std::string name = "report.txt";
  int16_t mode = 0, color = 112, clean = 0;
  std::vector<Shot> shots;  // shots[i]: the screen after i events of the script

  // Copies the text and attributes of the whole 25 by 80 screen, so the shot stays valid after the
  // viewer has drawn over it or closed.
  Shot Take() const {
    Shot s;
    for (int r = 1; r <= 25; ++r) {
      s.text.push_back(pc.RowText(r));
      std::vector<uint8_t> a;
      for (int c = 1; c <= 80; ++c) a.push_back(pc.Attr(r, c));
      s.attr.push_back(a);
    }
    return s;
  }
  // Runs the viewer over the script queued so far, taking a shot whenever it waits for the
  // next event.
  void View(int16_t width = kWidth, int16_t rows = kRows) {
    shots.clear();
    size_t n = in.Pending();
    // One slot for each queued event. If the viewer returns before reading the script, the slots
    // stay empty shots without rows.
    shots.resize(n);
    // The probe counts events still to come, while shots are indexed by events taken: with 3
    // queued, 3 pending fills shots[0] and 1 pending fills shots[2]. No shot follows the last
    // event, so tests read `pc` directly for the screen left behind. The captures are by value
    // because `k` has ended its loop when the check runs.
    for (size_t k = n; k >= 1; --k) probe.When(k, [this, n, k] { shots[n - k] = Take(); });
    // The viewer gets no position argument. It puts the frame's top left corner at the cursor.
    console::Locate(kTop, kLeft);
    ViewFile(name, width, rows, color, clean, mode);
  }
};

TEST(ExpandTabsTest, TabsBecomeBlanksToTheNextStop) {
  struct Case {
    std::string in;
    int16_t width;
    std::string out;
  };
  // The stop is counted from the start of the line: at width 4, "a\tb\tc" puts b in column 5 and c
  // in column 9. A zero byte ends the text only when there is a tab to expand, and width 0 turns a
  // tab into one blank. The explicit lengths 11 and 5 keep the zero byte in the string, where a
  // plain literal would stop at it.
  const std::vector<Case> cases = {
      {"\tA", 8, std::string(8, ' ') + "A"},
      {"abc\tA", 8, "abc" + std::string(5, ' ') + "A"},
      {"abcdefgh\tA", 8, "abcdefgh" + std::string(8, ' ') + "A"},
      {"a\tb\tc", 4, "a   b   c"},
      {std::string("no tab\0here", 11), 8, std::string("no tab\0here", 11)},
      {std::string("a\tb\0c", 5), 8, "a       b"},
      {"", 8, ""},
      {"x\t", 0, "x "},
  };
  for (const Case& c : cases) EXPECT_EQ(widgets::ExpandTabs(c.in, c.width), c.out) << c.in;
}

TEST(CleanLineTest, CleaningClearsBitSevenAndBlanksControlCharacters) {
  struct Case {
    std::string in;
    int16_t clean;
    std::string out;
  };
  // C8h without bit seven is 48h, an H. Tabs are expanded whether or not cleaning is on, and a tab
  // still gives eight blanks with it on, not the single blank of a control character. The literals
  // are split because B and C would otherwise be read as further digits of the hex escape.
  const std::vector<Case> cases = {
      {"A\xC8"
       "B\x0C"
       "C",
       1, "AHB C"},
      {"A\xC8"
       "B\x0C"
       "C",
       0,
       "A\xC8"
       "B\x0C"
       "C"},
      {"\tX", 0, std::string(8, ' ') + "X"},
      {"\tX\x01", 1, std::string(8, ' ') + "X "},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    widgets::CleanLine(text, c.clean);
    EXPECT_EQ(text, c.out);
  }
}

TEST_F(ViewFileTest, TheFrameCarriesTheNameTheSearchHintAndTheScrollBars) {
  dir.Write("REPORT01.TXT", Numbered(3));
  // The blanks and lower case are deliberate: the viewer trims the name, puts it in capitals and
  // hands it back through the same variable.
  name = "  report01.txt ";
  in.Esc();
  View();
  EXPECT_EQ(name, "REPORT01.TXT");
  const Shot& s = shots[0];
  std::string top = s.Row(kTop, kLeft, kRightBorder);
  ASSERT_EQ(top.size(), 76u);
  EXPECT_EQ(top.substr(29, 16), "[ REPORT01.TXT ]") << "from position 30 of the border";
  EXPECT_EQ(top.substr(2, 11), "[F3-Search]");
  EXPECT_EQ(static_cast<uint8_t>(top[0]), 201);
  EXPECT_EQ(static_cast<uint8_t>(top[75]), 187);
  EXPECT_EQ(s.Char(kTop + 1, kRightBorder), 24);
  EXPECT_EQ(s.Char(kTop + 2, kRightBorder), 4);
  EXPECT_EQ(s.Char(kTop + 3, kRightBorder), 177);
  EXPECT_EQ(s.Char(kTop + kRows, kRightBorder), 25);
  EXPECT_EQ(s.Attr(kTop + 3, kRightBorder), 7) << "the bars in the reverse colour";
  EXPECT_EQ(s.Char(kTop + 3, kLeft), 186);
  std::string bottom = s.Row(kBottom, kLeft, kRightBorder);
  // Left corner, arrow, thumb, 71 track cells, arrow and right corner make 76 characters, the
  // window's 74 plus two borders. The thumb thus has 72 cells to move in.
  const std::string bar = "\xC8\x1B\x04" + std::string(71, '\xB1') + "\x1A\xBC";
  EXPECT_EQ(bottom, bar);
  // Only the cells between the corners take the reverse colour: 112 is 70h, and with its halves
  // swapped it is 07h.
  EXPECT_EQ(s.Attr(kBottom, kLeft), 112);
  EXPECT_EQ(s.Attr(kBottom, kLeft + 1), 7);
  EXPECT_EQ(s.Attr(kBottom, kRightBorder - 1), 7);
  EXPECT_EQ(s.Attr(kBottom, kRightBorder), 112);
}

TEST_F(ViewFileTest, AShortFileFillsTheTopRowsAndNeverMoves) {
  dir.Write("REPORT.TXT", Numbered(3));
  in.Extended(kDown)
      .Extended(kUp)
      .Extended(kPgDn)
      .Extended(kEnd)
      .Extended(kPgUp)
      .Extended(kHome)
      .Esc();
  View();
  // shots[0] is the window before any key, and the others follow the six keys, none of which may
  // move a file of 3 lines in 22 rows.
  for (size_t i = 0; i < shots.size(); ++i)
    EXPECT_EQ(shots[i].Window(), Showing(1, 3)) << "after event " << i;
  // Row 5 lies past the end of the file, yet it is painted in the window's colour.
  EXPECT_EQ(shots[0].Attr(kTop + 5, kFirstTextColumn), 112);
}

TEST_F(ViewFileTest, ScrollingByLineAndByPage) {
  dir.Write("REPORT.TXT", Numbered(30));
  in.Extended(kDown).Extended(kDown).Extended(kUp).Extended(kHome);
  in.Extended(kPgDn).Extended(kPgUp).Extended(kPgDn).Extended(kPgDn).Extended(kUp).Esc();
  View();
  EXPECT_EQ(shots[0].Window(), Showing(1, 22));
  EXPECT_EQ(shots[1].Window(), Showing(2, 23));
  EXPECT_EQ(shots[2].Window(), Showing(3, 24));
  EXPECT_EQ(shots[3].Window(), Showing(2, 23));
  EXPECT_EQ(shots[4].Window(), Showing(1, 22));
  EXPECT_EQ(shots[5].Window(), Showing(9, 30)) << "the last page fills the window";
  EXPECT_EQ(shots[6].Window(), Showing(1, 22));
  EXPECT_EQ(shots[7].Window(), Showing(9, 30));
  EXPECT_EQ(shots[8].Window(), Showing(9, 30)) << "PgDn at the end does nothing";
  EXPECT_EQ(shots[9].Window(), Showing(8, 29));
}

TEST_F(ViewFileTest, EndIndexesTheRestFirstThenShowsTheLastPage) {
  dir.Write("REPORT.TXT", Numbered(1000));
  in.Extended(kEnd).Extended(kDown).Extended(kUp).Esc();
  View();
  // The last page of 1000 lines starts at 1000 - 22 + 1 = 979.
  EXPECT_EQ(shots[1].Window(), Showing(979, 1000));
  EXPECT_EQ(shots[2].Window(), Showing(979, 1000)) << "Down at the end does nothing";
  EXPECT_EQ(shots[3].Window(), Showing(978, 999));
  // The vertical thumb: (1001 - 22) x 20 div 1001 = 19 cells down the track.
  EXPECT_EQ(shots[1].Char(kTop + 2 + 19, kRightBorder), 4);
  // The thumb's old cell must be track again, or the bar would show two thumbs.
  EXPECT_EQ(shots[1].Char(kTop + 2, kRightBorder), 177);
}

TEST_F(ViewFileTest, AKeyAtTheMomentTheIndexReachesTheEndIsNotLost) {
  dir.Write("REPORT.TXT", Numbered(30));
  // Each poll indexes one line: the eighth reads line 30, the file's last.
  for (int i = 0; i < 7; ++i) in.WaitTicks(1);
  in.Extended(kDown).Extended(kDown).Esc();
  View();
  EXPECT_EQ(shots[8].Window(), Showing(2, 23));
  EXPECT_EQ(shots[9].Window(), Showing(3, 24));
}

TEST_F(ViewFileTest, LongLinesAreReadInPiecesAndScrolledSideways) {
  std::string longLine;
  // Twenty groups of ten characters, each closed by its own letter from A to T, make 200
  // characters in which a wrong start column shows at once.
  for (int i = 0; i < 20; ++i) longLine += "abcdefghi" + std::string(1, static_cast<char>('A' + i));
  dir.Write("REPORT.TXT", "short\r\n" + longLine + "\r\n" + Numbered(25, 3));
  in.Extended(kRightKey);
  for (int i = 0; i < 129; ++i) in.Extended(kRightKey);
  // The earlier 130 presses reached column 131. Of these 100, the first 70 reach column 201 and
  // the other 30 must do nothing.
  for (int i = 0; i < 100; ++i) in.Extended(kRightKey);  // stops at column 201
  in.Extended(kLeftKey).Extended(115).Extended(kPgDn).Esc();
  View();
  EXPECT_EQ(shots[0].WindowRow(2), longLine.substr(0, 74));
  EXPECT_EQ(shots[130].WindowRow(2), longLine.substr(130, 70)) << "from column 131";
  EXPECT_EQ(shots[230].WindowRow(2), "") << "one past the longest line";
  EXPECT_EQ(shots[231].WindowRow(2), "T") << "Left shows its last character";
  EXPECT_EQ(shots[232].WindowRow(2), longLine.substr(0, 74)) << "Ctrl-Left: back to column 1";
  EXPECT_EQ(shots[233].WindowRow(1), "Line 6");
  EXPECT_EQ(shots[233].WindowRow(22), "Line 27")
      << "the line offsets after the long line are right";
  // The horizontal thumb: 72 x 131 div 200 = 47 cells along.
  EXPECT_EQ(shots[130].Char(kBottom, kLeft + 2 + 47), 4);
  EXPECT_EQ(shots[130].Char(kBottom, kLeft + 2), 177);
}

TEST_F(ViewFileTest, ALineEndingInTheEndOfFileMarkKeepsTheNextLinesInPlace) {
  // Lines 2 and 30 end in 1Ah, and line 10's first piece of 82 bytes does: the line read
  // drops the mark, yet the lines after them must still start where they do in the file,
  // whichever way the window got to them.
  std::vector<std::string> lines = {"L1", "AB\x1a", "NEXT"};
  // Lines differ by their number, so a window that is off by even one line or byte does not match.
  for (int i = 4; i <= 60; ++i) lines.push_back(i == 30 ? "MARK\x1a" : "L" + std::to_string(i));
  lines[9] = std::string(81, 'x') + "\x1aTAIL";
  std::string file;
  for (const auto& line : lines) file += line + "\r\n";
  dir.Write("REPORT.TXT", file);
  const auto from = [&](int top) {
    std::vector<std::string> rows;
    for (int i = top; i < top + kRows; ++i) {
      std::string line = lines[static_cast<size_t>(i - 1)];
      std::erase(line, '\x1a');
      rows.push_back(line.substr(0, kWidth));
    }
    return rows;
  };
  in.Extended(kDown).Extended(kDown).Extended(kPgDn).Extended(kPgUp).Extended(kDown).Extended(kUp);
  in.Extended(kEnd).Extended(kHome).Extended(kPgDn).Extended(kUp).Esc();
  View();
  // The top line after each event. A page moves by 22 lines (3 to 25, 1 to 23), and End goes to 60
  // - 22 + 1 = 39.
  const int tops[] = {1, 2, 3, 25, 3, 4, 3, 39, 1, 23, 22};
  for (size_t i = 0; i < std::size(tops); ++i) EXPECT_EQ(shots[i].Window(), from(tops[i])) << "after event " << i;
}

TEST_F(ViewFileTest, TabsAndCleaningInTheWindow) {
  dir.Write("REPORT.TXT", "a\tb\r\nx\xC8y\x07z\r\n");
  clean = 1;
  in.Esc();
  View();
  // The tab fills up to column 8, so b stands in column 9. In the next line C8h becomes H and 07h
  // a blank.
  EXPECT_EQ(shots[0].WindowRow(1), "a       b");
  EXPECT_EQ(shots[0].WindowRow(2), "xHy z");
}

TEST_F(ViewFileTest, EscInModeOneKeepsTheWindowAndModeFiveClosesIt) {
  dir.Write("REPORT.TXT", Numbered(40));
  console::Locate(10, 10);
  console::Print("under the window");
  // Row 10 lies under the window and is kept as it was before the viewer opened, for comparison
  // after the closing call.
  std::string under = pc.RowText(10);
  mode = 1;
  in.Extended(kDown).Esc();
  View();
  EXPECT_EQ(mode, widgets::kCallPoll);
  EXPECT_TRUE(widgets::ViewFileHoldsScreen());
  // Read from the screen itself, because View takes no shot after the Esc that ends the script.
  EXPECT_EQ(Trim(pc.RowText(kTop + 1, kFirstTextColumn, kLastTextColumn)), "Line 2");

  // The caller draws over it; mode 2 draws the frame again and goes on where it was.
  console::Cls();
  in.Extended(kDown).Esc();
  mode = 2;
  View();
  EXPECT_EQ(shots[0].Window(), Showing(2, 23));
  EXPECT_EQ(shots[0].Char(kTop, kLeft), 201);
  EXPECT_EQ(shots[1].Window(), Showing(3, 24));
  EXPECT_EQ(mode, widgets::kCallPoll);

  mode = widgets::kCallClose;
  View();
  EXPECT_FALSE(widgets::ViewFileHoldsScreen());
  // The text comes back although Cls wiped the screen between the calls, so what is restored is
  // the screen saved at opening.
  EXPECT_EQ(pc.RowText(10), under) << "the screen as it was when the viewer opened";

  mode = widgets::kCallPoll;  // nothing kept: returns at once
  in.Esc();
  View();
  EXPECT_EQ(in.Pending(), 1u);
}

TEST_F(ViewFileTest, AFileThatCannotBeOpenedLeavesTheEmptyFrame) {
  console::Locate(5, 5);
  console::Print("kept");
  name = "missing.txt";
  in.Esc();
  View();
  EXPECT_EQ(prim::GetIoErrorNumber(), prim::kIoFileNotFound);
  // The Esc is still queued, which shows that the viewer returned without waiting for input.
  EXPECT_EQ(in.Pending(), 1u) << "no key read";
  EXPECT_EQ(pc.Char(kTop, kLeft), 201);
  EXPECT_EQ(Trim(pc.RowText(5, kFirstTextColumn, kLastTextColumn)), "");
  EXPECT_TRUE(widgets::ViewFileHoldsScreen());
  // The failed call leaves its frame up, so a closing call is still needed to bring back the text
  // beneath.
  mode = widgets::kCallClose;
  View();
  EXPECT_EQ(pc.RowText(5, 5, 8), "kept");
}

TEST_F(ViewFileTest, ALineTooLongForTheStringSpaceEndsTheViewer) {
  // The second line holds 3 x 1048576 characters. The failure is reported through the same error
  // number as a missing file, and here too the viewer leaves the queued Esc unread.
  dir.Write("REPORT.TXT", "first\r\n" + std::string(3u << 20, 'x') + "\r\nlast\r\n");
  in.Esc();
  View();
  EXPECT_EQ(prim::GetIoErrorNumber(), 14);
  EXPECT_EQ(in.Pending(), 1u);
  mode = widgets::kCallClose;
  View();
  EXPECT_FALSE(widgets::ViewFileHoldsScreen());
}

TEST_F(ViewFileTest, WindowsThatDoNotFitOrHaveNoRoomForBars) {
  dir.Write("REPORT.TXT", Numbered(30));
  View(kWidth, 24);  // the bottom border would be row 26: returns without reading a key
  EXPECT_EQ(pc.Char(kTop, kLeft), ' ');
  EXPECT_FALSE(widgets::ViewFileHoldsScreen());

  for (int16_t rows : {int16_t{1}, int16_t{2}}) {
    // End would send a thumb to the far end of its track, so the shot after it shows whether one
    // strays onto a border when there are no cells for it between the arrows.
    in.Extended(kEnd).Esc();
    View(10, rows);
    const Shot& s = shots[1];
    EXPECT_EQ(s.Char(kTop + 1, kLeft + 11), 186) << rows << " rows: a plain border";
    EXPECT_EQ(s.Char(kTop + rows + 1, kLeft), 200) << "the bottom border is left alone";
    EXPECT_EQ(s.Char(kTop, kLeft + 11), 187) << "no thumb on the top border";
  }
}

TEST_F(ViewFileTest, OpeningAgainOverAViewerStillHeldClosesItsFile) {
  dir.Write("A.TXT", Numbered(30));
  dir.Write("B.TXT", Numbered(5));
  // Files may already be open before the viewer runs, so the test compares with this count instead
  // of zero.
  int baseline = dos::Files().OpenFiles();
  name = "A.TXT";
  mode = 1;
  in.Esc();
  View();
  EXPECT_EQ(dos::Files().OpenFiles(), baseline + 1);
  name = "B.TXT";
  // Mode 0 opens afresh although A.TXT is still held from the mode 1 call. The viewer must close
  // that file first, and close B.TXT as well when Esc ends the call.
  mode = 0;
  in.Esc();
  View();
  EXPECT_EQ(shots[0].Window(), Showing(1, 5));
  EXPECT_EQ(dos::Files().OpenFiles(), baseline) << "neither file left open";
}

// --- Search ---------------------------------------------------------------------------------

struct ViewSearchTest : ViewFileTest {
  // The fixture's usual colour, 112, is also the match colour, so Highlight could not tell a match
  // from plain text.
  ViewSearchTest() { color = kBlue; }
  // F3, one event for each character, and Enter. When Find opens the script, shots[Events(text)]
  // is the screen right after the search.
  void Find(const std::string& text) { in.Extended(kF3).Text(text).Enter(); }
  // The event count of Find.
  static size_t Events(const std::string& text) { return text.size() + 2; }
  // Window columns painted in the match colour on window row r.
  static std::string Highlight(const Shot& s, int r) {
    // Only trailing blanks are trimmed, so the marks keep their window columns: "   ^^" is a match
    // in columns 4 and 5, and "" means none on this row.
    std::string marks;
    for (int c = kFirstTextColumn; c <= kLastTextColumn; ++c)
      marks += s.Attr(kTop + r, c) == 112 ? '^' : ' ';
    return Trim(marks);
  }
};

TEST_F(ViewSearchTest, AMatchMovesTheWindowAndIsHighlightedUntilTheNextKey) {
  std::string text = Numbered(39) + "Here is the REPORT\r\n" + Numbered(60, 41);
  dir.Write("REPORT.TXT", text);
  Find("report");
  in.Extended(kF1).Esc();
  View();
  const Shot& found = shots[Events("report")];
  EXPECT_EQ(found.WindowRow(1), "Line 39");
  EXPECT_EQ(found.WindowRow(2), "Here is the REPORT");
  EXPECT_EQ(found.WindowRow(22), "Line 60");
  EXPECT_EQ(Highlight(found, 2), "            ^^^^^^");
  EXPECT_EQ(Highlight(found, 1), "");
  EXPECT_EQ(Highlight(shots[Events("report") + 1], 2), "") << "the next key's repaint removes it";
}

TEST_F(ViewSearchTest, F3AgainFindsTheNextOccurrenceAndWrapsToLineOne) {
  dir.Write("REPORT.TXT", "xx ab ab\r\n" + Numbered(28, 2) + "tail ab\r\n");  // 30 lines
  Find("AB");
  // The search field still holds the last text, so F3 and Enter alone repeat the search. Each
  // repeat adds two events, hence the steps of two in the shot numbers below.
  in.Extended(kF3).Enter().Extended(kF3).Enter().Extended(kF3).Enter().Esc();
  View();
  size_t first = Events("AB");
  EXPECT_EQ(Highlight(shots[first], 1), "   ^^");
  EXPECT_EQ(Highlight(shots[first + 2], 1), "      ^^") << "further along the same line";
  const Shot& tail = shots[first + 4];
  EXPECT_EQ(tail.WindowRow(22), "tail ab") << "the file's last line on the last row";
  EXPECT_EQ(Highlight(tail, 22), "     ^^");
  EXPECT_EQ(Highlight(shots[first + 6], 1), "   ^^") << "on from line 1";
  EXPECT_EQ(shots[first + 6].WindowRow(1), "xx ab ab");
}

TEST_F(ViewSearchTest, ANewTextOrAMovedWindowStartsAtTheTopLine) {
  dir.Write("REPORT.TXT", "ab\r\n" + Numbered(28, 2) + "ab\r\n");
  Find("AB");                                // line 1
  in.Extended(kDown).Extended(kF3).Enter();  // window moved: from its top line 2 on
  in.Esc();
  View();
  size_t first = Events("AB");
  EXPECT_EQ(Highlight(shots[first], 1), "^^");
  const Shot& again = shots[first + 3];
  EXPECT_EQ(again.WindowRow(22), "ab");
  EXPECT_EQ(Highlight(again, 22), "^^");
}

TEST_F(ViewSearchTest, AMatchFarRightMovesTheStartColumn) {
  dir.Write("REPORT.TXT", std::string(99, '.') + "NEEDLE\r\nnext\r\n");
  Find("needle");
  in.Esc();
  View();
  const Shot& s = shots[Events("needle")];
  // The match begins in column 100. Starting at column 63 leaves 37 columns, half of the window's
  // 74, in front of it.
  EXPECT_EQ(s.WindowRow(1), std::string(37, '.') + "NEEDLE") << "start column 63";
  EXPECT_EQ(Highlight(s, 1), std::string(37, ' ') + "^^^^^^") << "from window column 38";
}

TEST_F(ViewSearchTest, EscOrABlankFieldChangesNothingAndTheBoxGoesAway) {
  dir.Write("REPORT.TXT", Numbered(40));
  // "Line" occurs in each line of the file, so a search run despite the Esc would show as a move
  // or a highlight. The next F3 finds the field blank, so Enter has nothing to search for.
  in.Extended(kPgDn).Extended(kF3).Text("Line").Esc();
  in.Extended(kF3).Enter().Esc();
  View();
  const Shot& box = shots[6];  // "Line" typed, Esc to come
  EXPECT_EQ(box.Row(6, 11, 30), " Enter Search Text: ");
  EXPECT_EQ(box.Row(6, 32, 35), "Line");
  EXPECT_EQ(box.Attr(6, 32), 112);
  EXPECT_EQ(box.Attr(9, 40), 8) << "the box's shadow";
  // Shot 7 follows the Esc in the box and shot 9 the Enter on the blank field. Both must match the
  // page shown before the box opened.
  for (size_t i : {size_t{7}, size_t{9}}) {
    EXPECT_EQ(shots[i].Window(), Showing(19, 40));
    EXPECT_EQ(shots[i].Row(6), shots[1].Row(6)) << "the rows under the box are back";
    EXPECT_EQ(Highlight(shots[i], 1), "");
  }
}

TEST_F(ViewSearchTest, NotFoundIsShownUntilAKeyAndTheWindowStays) {
  dir.Write("REPORT.TXT", Numbered(40));
  in.Extended(kPgDn);
  Find("zebra");
  in.Key('x').Extended(kDown).Esc();
  View();
  // One more than Events because PgDn comes before the search. The x then only takes the message
  // away.
  size_t shown = 1 + Events("zebra");
  EXPECT_EQ(shots[shown].Row(5, 32, 47), "Match not found!");
  EXPECT_EQ(shots[shown].Attr(7, 40), 8);
  EXPECT_EQ(shots[shown + 1].Window(), Showing(19, 40));
  EXPECT_EQ(shots[shown + 1].Row(5), shots[1].Row(5));
  EXPECT_EQ(shots[shown + 2].Window(), Showing(19, 40)) << "Down at the end still does nothing";
}

TEST_F(ViewSearchTest, ATextFoundOnceIsFoundAgainAfterAWholePass) {
  dir.Write("REPORT.TXT", Numbered(30) + "only here\r\n" + Numbered(30, 32));
  Find("ONLY");
  in.Extended(kF3).Enter().Esc();
  View();
  size_t first = Events("ONLY");
  for (size_t i : {first, first + 2}) {
    EXPECT_EQ(shots[i].WindowRow(2), "only here");
    EXPECT_EQ(Highlight(shots[i], 2), "^^^^");
  }
}

TEST_F(ViewSearchTest, AMatchInAFileTwoLinesShorterThanTheWindowIsOnItsOwnRow) {
  dir.Write("REPORT.TXT", Numbered(4) + "mark\r\n" + Numbered(15, 6));  // 20 lines
  Find("mark");
  in.Esc();
  View();
  const Shot& s = shots[Events("mark")];
  EXPECT_EQ(s.WindowRow(5), "mark");
  EXPECT_EQ(Highlight(s, 5), "^^^^");
  EXPECT_EQ(Highlight(s, 6), "");
}

}  // namespace
