// The text file viewer: set-up, frame and scroll bars, the line reads over one DOS handle
// with the line start table and the background indexing, the key loop and the close.
// The search of F3 is in viewsearch.cpp.
#include "widgets/viewfile.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/pc/per_machine.h"
#include "primitives/arrays.h"
#include "primitives/dosfile.h"
#include "primitives/keys.h"
#include "primitives/rect.h"
#include "primitives/strings.h"
#include "primitives/video.h"
#include "widgets/vertmenu.h"
#include "widgets/viewsearch.h"
#include "widgets/viewstate.h"

namespace widgets {
namespace view {

// Every entry point works on this one object, so the window, the file handle and the line start
// table outlive a call. That is what lets a later call in mode 2, 3, 4 or 5 go on from where the
// last one returned.
Viewer& State() {
  static pc::PerMachine<Viewer> viewer;
  return viewer.Get();
}

// `reading` is the size of the line being joined. The result is signed: lines holding more than
// the budget give a negative number, which still compares properly with the reserve.
int64_t FreeSpace(const Viewer& v, size_t reading) {
  int64_t held = static_cast<int64_t>(reading);
  for (const std::string& line : v.windowLines) held += static_cast<int64_t>(line.size());
  return kStringSpace - held;
}

bool SeekLine(Viewer& v, int32_t n) {
  if (n < 1 || n > kTableEntries || v.lineStart[static_cast<size_t>(n)] <= 0) return false;
  prim::SeekHandle(v.handle, v.lineStart[static_cast<size_t>(n)] - 1);
  return true;
}

bool AtEnd(const Viewer& v) { return prim::IsHandleAtEnd(v.handle) != 0; }

bool ReadLine(Viewer& v, std::string& text, bool testFirst) {
  text.clear();
  bool lostMark = false;
  for (bool first = true;; first = false) {
    // Reading stops once the lines hold more than 1048576 - 2048 = 1046528 bytes. KeyUp passes
    // false for `testFirst`, as it reads while all the window's rows are still held.
    if ((testFirst || !first) && FreeSpace(v, text.size()) < kStringSpaceReserve) {
      prim::SetIoErrorNumber(kLowStringSpace);
      return false;
    }
    const std::string piece = prim::ReadHandleLine(v.handle, v.readBuffer);
    text += piece;
    // The buffer holds the bytes read: a dropped end-of-file mark stood right behind the
    // piece. Only then does the line take more of the file than its text, and the handle
    // tells where the next line starts.
    lostMark = lostMark || (piece.size() < v.readBuffer.size() && v.readBuffer[piece.size()] == '\x1a');
    const int16_t error = prim::GetIoErrorNumber();
    // A bad length means that the line goes on past the buffer, so the next piece is joined to
    // this one. Any other error number ends the line and stays set, with true returned: callers
    // that care must test it themselves.
    if (error == prim::kIoBadLength) continue;
    // Cleared for each line, or SetNextEntry would take an earlier line's end for this one's.
    v.readEnd = 0;
    if (lostMark) {
      v.readEnd = prim::GetHandlePosition(v.handle) + 1;
      prim::SetIoErrorNumber(error);  // the read's own outcome, which the callers test
    }
    return true;
  }
}

// A line at 1 with 10 characters puts the next at 1 + 10 + 2 = 13; if the read ended at 14, the 14
// wins. `asRead` must be the text before Prepare, because tab expansion changes its length, and no
// other ReadLine may come in between, because readEnd belongs to the last one.
void SetNextEntry(Viewer& v, int32_t n, const std::string& asRead) {
  if (n < 1 || n >= kTableEntries) return;
  int64_t next = static_cast<int64_t>(v.lineStart[static_cast<size_t>(n)]) +
                 static_cast<int64_t>(asRead.size()) + 2;
  next = std::max<int64_t>(next, v.readEnd);
  v.lineStart[static_cast<size_t>(n + 1)] =
      static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
}

// The width is measured after tab expansion, in screen columns. Callers pass `widen` as false
// where they read lines again that have been measured before.
void Prepare(Viewer& v, std::string& text, bool widen) {
  CleanLine(text, v.cleanText);
  if (widen)
    v.widestLine =
        std::max(v.widestLine, static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));
}

// Callers rely on the side effect: when this returns false the handle stands at the start of line
// n, and they read at once without another seek.
bool EndsAtLine(Viewer& v, int32_t n) { return !SeekLine(v, n) || AtEnd(v); }

// Reads line indexLine and so finds the start of the one after it. When the indexing is done,
// indexLine is one past the last line: a file of 3 lines ends with 4.
bool IndexStep(Viewer& v, std::string* read) {
  if (read) read->clear();
  if (v.indexLine < kTableEntries && !EndsAtLine(v, v.indexLine)) {
    std::string line;
    if (!ReadLine(v, line, true)) return false;
    SetNextEntry(v, v.indexLine, line);
    // Handed over before Prepare, since the search changes the case and cleans the text itself.
    if (read) *read = line;
    Prepare(v, line, true);
    ++v.indexLine;
    return true;
  }
  v.indexDone = true;
  SeekLine(v, v.nextLine);
  return true;
}

// The line is joined in a local string and moved into the row only when complete, so its bytes are
// not counted twice by FreeSpace. When the space runs out the row stays empty.
bool ReadIntoRow(Viewer& v, int32_t n, int row, bool widen) {
  std::string& text = v.windowLines[static_cast<size_t>(row)];
  text.clear();  // the row's old text no longer counts against the space
  std::string line;
  if (!ReadLine(v, line, true)) return false;
  SetNextEntry(v, n, line);
  Prepare(v, line, widen);
  text = std::move(line);
  return true;
}

// The first pass reads on from nextLine. If the file ends there, the window is filled again from
// textRows lines back. With 10 rows, 25 lines and nextLine 21, the first pass reads 21 to 25 and
// leaves 26; the second starts at 16 and shows 16 to 25.
bool PageDown(Viewer& v) {
  for (int r = 1; r <= v.textRows; ++r) {
    // nextLine does not move here, so once the end is met the remaining rows are passed over too.
    if (v.nextLine >= kTableEntries || EndsAtLine(v, v.nextLine)) continue;
    if (!ReadIntoRow(v, v.nextLine, r, true)) return false;
    ++v.nextLine;
    // The background indexing must not fall behind the window, or it would read these lines a
    // second time.
    v.indexLine = std::max(v.indexLine, v.nextLine);
  }
  if (v.nextLine < kTableEntries && !EndsAtLine(v, v.nextLine)) return true;
  v.nextLine = std::max(v.nextLine - v.textRows, 1);
  for (int r = 1; r <= v.textRows; ++r, ++v.nextLine) {
    if (!SeekLine(v, v.nextLine)) {
      v.windowLines[static_cast<size_t>(r)].clear();
    } else if (!ReadIntoRow(v, v.nextLine, r, false)) {
      return false;
    }
  }
  return true;
}

// The rows are printed from the text cursor, so it is first put on the cell just inside the
// frame's top left corner.
void RepaintRows(const Viewer& v, int16_t attribute) {
  console::Locate(v.topRow + 1, v.leftColumn + 1);
  prim::PrintArrayRowsPage0(v.windowLines, 1, v.textRows, static_cast<int16_t>(v.startColumn),
                            v.textWidth, attribute);
}

}  // namespace view

namespace {

using view::Viewer;
namespace keys = prim::keys;

// The frame: a double box.
constexpr prim::BoxChars kFrame = prim::BoxCharsOf(prim::kBoxDouble);
// Codes of the PC's own character set (code page 437), where values below 32 also have a glyph:
// arrows, a shaded block for the track and a diamond for the thumb.
constexpr char kUpArrow = 24;
constexpr char kDownArrow = 25;
constexpr char kLeftArrow = 27;
constexpr char kRightArrow = 26;
constexpr char kTrack = static_cast<char>(177);
constexpr char kThumb = 4;
constexpr int16_t kScreenColumns = 80;
constexpr int16_t kTabWidth = 8;

int16_t BottomRow(const Viewer& v) { return static_cast<int16_t>(v.topRow + v.textRows + 1); }
int16_t RightColumn(const Viewer& v) {
  return static_cast<int16_t>(v.leftColumn + v.textWidth + 1);
}
// The two arrows take a row each, so a thumb needs at least a third.
bool HasVerticalBar(const Viewer& v) { return v.textRows > 2; }

// MID$-style: characters of `text` written over `target` from 1-based `position`, never
// past its end.
void Overwrite(std::string& target, size_t position, const std::string& text) {
  for (size_t i = 0; i < text.size() && position - 1 + i < target.size(); ++i)
    target[position - 1 + i] = text[i];
}

// The name with its brackets takes 4 characters more than its length and is centred: a border of
// 80 and a name of 12 put it at column (80 - 12 - 4) / 2 = 32. On a narrow frame the search hint
// is left out first, then the name.
std::string TopBorder(const std::string& name, int16_t textWidth) {
  std::string border =
      kFrame.topLeft + std::string(static_cast<size_t>(textWidth), kFrame.horizontal) + kFrame.topRight;
  size_t length = border.size();
  if (name.size() + 6 < length)
    Overwrite(border, (length - name.size() - 4) / 2, "[ " + name + " ]");
  if (name.size() + 17 < length) Overwrite(border, 3, "[F3-Search]");
  return border;
}

std::string TrimmedUpper(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  std::string s = first == std::string::npos
                      ? std::string()
                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void DrawFrame(Viewer& v) {
  prim::PrintAtRowColPage0(v.topBorder, v.topRow, v.leftColumn, v.textColor);
  int16_t right = RightColumn(v);
  for (int i = 1; i <= v.textRows; ++i) {
    int16_t row = static_cast<int16_t>(v.topRow + i);
    prim::PrintAtRowColPage0(std::string(1, kFrame.vertical), row, v.leftColumn, v.textColor);
    if (!HasVerticalBar(v)) {
      prim::PrintAtRowColPage0(std::string(1, kFrame.vertical), row, right, v.textColor);
      continue;
    }
    // Between the arrows lie textRows - 2 track cells. The thumb in row 2 is cell 0, which matches
    // the reset of verticalThumb below.
    char cell = i == 1 ? kUpArrow : i == v.textRows ? kDownArrow : i == 2 ? kThumb : kTrack;
    prim::PrintAtRowColPage0(std::string(1, cell), row, right, v.reverseColor);
  }
  // Three characters on the left, textWidth - 3 of track and two on the right make textWidth + 2,
  // the frame's full width. SetUp refuses widths below 3, which would make the count negative.
  std::string bottom = std::string{kFrame.bottomLeft, kLeftArrow, kThumb} +
                       std::string(static_cast<size_t>(v.textWidth - 3), kTrack) + kRightArrow +
                       kFrame.bottomRight;
  prim::PrintAtRowColPage0(bottom, BottomRow(v), v.leftColumn, v.textColor);
  prim::PaintAttrRectPage0(BottomRow(v), static_cast<int16_t>(v.leftColumn + 1), BottomRow(v),
                           static_cast<int16_t>(v.leftColumn + v.textWidth), v.reverseColor);
  // The thumbs stand at their first cells again.
  v.verticalThumb = 0;
  v.horizontalThumb = 0;
}

void ThumbCell(int16_t row, int16_t column, char c, int16_t attribute) {
  prim::PrintAtRowColPage0(std::string(1, c), row, column, attribute);
}

// Each thumb moves only when its cell changes. The old cell is turned back to track before the new
// one is drawn, so a thumb that lands on its old cell stays visible.
void UpdateThumbs(Viewer& v) {
  if (v.startColumn != v.thumbStartColumn) {
    if (v.widestLine > v.startColumn) {
      // With 78 columns, startColumn 50 and a widest line of 200 this gives 76 * 50 / 200 = cell
      // 19. The test above keeps the result below textWidth - 2 and the divisor above 0.
      int32_t p = static_cast<int32_t>(static_cast<int64_t>(v.textWidth - 2) * v.startColumn /
                                       v.widestLine);
      ThumbCell(BottomRow(v), static_cast<int16_t>(v.leftColumn + 2 + v.horizontalThumb), kTrack,
                v.reverseColor);
      ThumbCell(BottomRow(v), static_cast<int16_t>(v.leftColumn + 2 + p), kThumb, v.reverseColor);
      v.horizontalThumb = p;
    }
    v.thumbStartColumn = v.startColumn;
  }
  // Until the indexing is done, indexLine is not the file's length and the thumb would jump about.
  if (!HasVerticalBar(v) || v.nextLine <= v.textRows || !v.indexDone || v.indexLine < 1) return;
  // nextLine - textRows is the top line shown. With 20 rows, nextLine 121 and indexLine 201 the
  // thumb goes to 101 * 18 / 201 = cell 9 of 0 to 17.
  int64_t p = static_cast<int64_t>(v.nextLine - v.textRows) * (v.textRows - 2) / v.indexLine;
  p = std::clamp<int64_t>(p, 0, v.textRows - 3);
  if (p == v.verticalThumb) return;
  ThumbCell(static_cast<int16_t>(v.topRow + 2 + v.verticalThumb), RightColumn(v), kTrack,
            v.reverseColor);
  ThumbCell(static_cast<int16_t>(v.topRow + 2 + p), RightColumn(v), kThumb, v.reverseColor);
  v.verticalThumb = static_cast<int32_t>(p);
}

// The rectangle is worked out from the viewer's geometry, so the screen goes back before the reset
// wipes it. A second close does nothing, as `saved` is then empty and no file is open.
void CloseViewer(Viewer& v) {
  if (!v.saved.empty())
    prim::RestoreRect(v.topRow, v.leftColumn, BottomRow(v), RightColumn(v), v.saved);
  if (v.fileOpen) prim::CloseHandle(v.handle);
  v = Viewer{};
}

// Modes 0 and 1: tables, geometry, saved screen and a blank frame rectangle. False when
// the frame would not fit on the screen from the cursor: nothing is done.
bool SetUp(Viewer& v, std::string& name, int16_t textWidth, int16_t textRows, int16_t textColor,
           int16_t cleanText) {
  int16_t mode = 0, page = 0, pageSize = 0, rows = 0, columns = 0;
  prim::GetVideoInfo(mode, page, pageSize, rows, columns);
  int top = console::CursorRow(), left = console::CursorColumn();
  // Tested before anything is changed. From row 1 and column 1 of a 25 by 80 screen, the largest
  // text area is 23 rows by 78 columns.
  if (textWidth < 3 || textRows < 1 || top + textRows + 1 > rows ||
      left + textWidth + 1 > kScreenColumns)
    return false;
  if (v.fileOpen) prim::CloseHandle(v.handle);  // a viewer still held is given up
  v = Viewer{};
  v.tablesHeld = true;
  v.windowLines.assign(static_cast<size_t>(textRows) + 1, std::string());
  v.lineStart.assign(static_cast<size_t>(view::kTableEntries) + 1, 0);
  v.topRow = static_cast<int16_t>(top);
  v.leftColumn = static_cast<int16_t>(left);
  v.textWidth = textWidth;
  v.textRows = textRows;
  v.textColor = textColor;
  v.repaintAttribute = textColor;
  v.cleanText = cleanText;
  console::ShowCursor(false);
  int16_t fg = 0, bg = 0;
  prim::ColorsFromAttr(textColor, fg, bg);
  v.reverseColor = prim::AttrFromColors(bg, fg);
  v.saved.assign(prim::RectCellCount(v.topRow, v.leftColumn, BottomRow(v), RightColumn(v)), 0);
  // Must come before the rectangle is cleared, or the blank window would be saved.
  prim::SaveRect(v.topRow, v.leftColumn, BottomRow(v), RightColumn(v), v.saved);
  prim::ClearRectPage0(v.topRow, v.leftColumn, BottomRow(v), RightColumn(v), textColor);
  // `name` is the caller's own string, and the file is opened under this trimmed form.
  name = TrimmedUpper(name);
  v.topBorder = TopBorder(name, textWidth);
  v.readBuffer.assign(view::kReadPiece, ' ');
  return true;
}

// The file opened and the first page read. False on a failure (IoErrorNumber set).
bool OpenAndFirstPage(Viewer& v, const std::string& name) {
  prim::OpenHandle(name, v.handle);
  if (prim::IsIoError()) return false;
  // Set only after a successful open, so that CloseViewer does not close a handle that was never
  // opened.
  v.fileOpen = true;
  view::ForgetMatch();
  v.widestLine = 0;
  // The table's seed: the starts of all other lines are worked out from this one.
  v.lineStart[1] = 1;
  int32_t i = 1;
  // An error number left by a read ends the loop, but that line is already stored and counted by
  // then.
  for (; !prim::IsIoError() && i <= v.textRows; ++i) {
    std::string& text = v.windowLines[static_cast<size_t>(i)];
    if (!view::ReadLine(v, text, true)) return false;
    view::SetNextEntry(v, i, text);
    view::Prepare(v, text, true);
  }
  v.nextLine = i;
  v.indexLine = i;
  return true;
}

// Rows 1 to TextRows read in turn from line `top`, stopping where the file ends.
bool ReadPageFrom(Viewer& v, int32_t top, bool widen) {
  // One seek is enough, since each read leaves the handle at the next line. The table is not
  // written, as these lines have been read before.
  if (!view::SeekLine(v, top)) return true;
  for (int r = 1; r <= v.textRows; ++r) {
    if (view::AtEnd(v)) break;
    std::string& text = v.windowLines[static_cast<size_t>(r)];
    text.clear();
    std::string line;
    if (!view::ReadLine(v, line, true)) return false;
    view::Prepare(v, line, widen);
    text = std::move(line);
  }
  return true;
}

// The end is tested before row 1 is dropped, so at the end of the file the window stays as it is.
bool KeyDown(Viewer& v) {
  if (v.nextLine >= view::kTableEntries || view::EndsAtLine(v, v.nextLine)) return true;
  prim::DeleteStringElement(v.windowLines, 1, v.textRows - 1);
  if (!view::ReadIntoRow(v, v.nextLine, v.textRows, true)) return false;
  ++v.nextLine;
  v.indexLine = std::max(v.indexLine, v.nextLine);
  return true;
}

bool KeyUp(Viewer& v) {
  int32_t above = v.nextLine - v.textRows - 1;
  if (above < 1 || !view::SeekLine(v, above)) return true;
  std::string line;
  if (!view::ReadLine(v, line, false)) return false;
  view::Prepare(v, line, true);
  --v.nextLine;
  prim::InsertStringElement(v.windowLines, 1, line, v.textRows - 1);
  return true;
}

bool KeyPgUp(Viewer& v) {
  v.nextLine = std::max(v.nextLine - v.textRows, v.textRows + 1);
  return ReadPageFrom(v, v.nextLine - v.textRows, true);
}

bool KeyHome(Viewer& v) {
  v.nextLine = v.textRows + 1;
  v.startColumn = 1;
  return ReadPageFrom(v, 1, false);
}

// The last line is known only when the whole file is indexed, so the rest is indexed here without
// looking at the keyboard. For 100 lines and 20 rows, indexLine is 101 and the page starts at 81.
bool KeyEnd(Viewer& v) {
  while (!v.indexDone)
    if (!view::IndexStep(v)) return false;
  v.nextLine = std::max(v.indexLine - v.textRows, 1);
  for (int r = 1; r <= v.textRows; ++r, ++v.nextLine) {
    std::string& text = v.windowLines[static_cast<size_t>(r)];
    text.clear();
    if (!view::SeekLine(v, v.nextLine)) continue;
    std::string line;
    if (!view::ReadLine(v, line, true)) return false;
    view::Prepare(v, line, false);
    text = std::move(line);
  }
  return true;
}

// One key, by the code of its last character. False when the viewer must return at once.
bool Dispatch(Viewer& v, uint8_t scan) {
  switch (scan) {
    case keys::kDown.scan(): return KeyDown(v);
    case keys::kUp.scan(): return KeyUp(v);
    case keys::kPgDn.scan(): return view::EndsAtLine(v, v.nextLine) || view::PageDown(v);
    case keys::kPgUp.scan(): return KeyPgUp(v);
    case keys::kHome.scan(): return KeyHome(v);
    case keys::kEnd.scan(): return KeyEnd(v);
    case keys::kLeft.scan():
      if (v.startColumn > 1) --v.startColumn;
      return true;
    case keys::kRight.scan():
      // The text can be moved until the widest line has just left the window. The upper limit is
      // there because RepaintRows passes the column on as 16 bits.
      if (v.startColumn <= v.widestLine && v.startColumn < INT16_MAX) ++v.startColumn;
      return true;
    case keys::kCtrlLeft.scan(): v.startColumn = 1; return true;
    case keys::kF3.scan(): return view::Search(v);
    default: return true;
  }
}

// The key loop until Esc. False when the viewer must return at once.
bool Run(Viewer& v) {
  for (;;) {
    view::RepaintRows(v, v.repaintAttribute);
    // A search that found a match asks for one repaint that keeps the attributes on the screen;
    // the highlight therefore lasts until the next key.
    v.repaintAttribute = v.textColor;
    std::string key;
    // Only Esc or a key of two characters ends the wait; other single characters are dropped. One
    // line is indexed before each poll, so a key waits for one line at most.
    while (key.empty() || (key.size() == 1 && key[0] != keys::kEsc.character())) {
      if (!v.indexDone && !view::IndexStep(v)) return false;
      key = console::Inkey();
    }
    bool escape = key.size() == 1;
    if (!escape && !Dispatch(v, static_cast<uint8_t>(key[1]))) return false;
    UpdateThumbs(v);
    if (escape) return true;
  }
}

}  // namespace

void ViewFile(std::string& ViewedFile, int16_t TextWidth, int16_t TextRows, int16_t TextColor,
              int16_t CleanText, int16_t& CallMode) {
  Viewer& v = view::State();
  if (CallMode == kCallClose) {
    CloseViewer(v);
    return;
  }
  if (CallMode == kCallEnded) CallMode = kCallPoll;
  bool setUp = CallMode == kCallModal || CallMode == kCallOpen;
  if (setUp) {
    if (!SetUp(v, ViewedFile, TextWidth, TextRows, TextColor, CleanText)) return;
  } else if (!v.fileOpen) {
    return;  // nothing kept to go on with
  }
  if (setUp || CallMode == kCallRedraw) {
    DrawFrame(v);
    // startColumn is at least 1, so 0 makes UpdateThumbs place the horizontal thumb afresh on the
    // new frame.
    v.thumbStartColumn = 0;
  }
  if (setUp && !OpenAndFirstPage(v, ViewedFile)) return;
  if (CallMode == kCallRedraw) UpdateThumbs(v);
  // Changed before the key loop, so that the caller can continue with mode 3 even when Run returns
  // early.
  if (CallMode != kCallModal) CallMode = kCallPoll;
  // After a failure even mode 0 keeps its window and file, and a call with mode 5 is needed to
  // release them.
  if (!Run(v)) return;
  if (CallMode == kCallModal) CloseViewer(v);
}

std::string ExpandTabs(std::string_view TabText, int16_t TabWidth) {
  if (TabText.find('\t') == std::string_view::npos) return std::string(TabText);
  size_t width = TabWidth < 1 ? 1 : static_cast<size_t>(TabWidth);
  std::string out;
  for (char c : TabText) {
    if (c == '\0') break;
    // The blanks depend on the length so far: with width 8, "ab" and a tab get 6 blanks, while a
    // tab that already stands on a stop gets 8.
    if (c == '\t')
      out.append(width - out.size() % width, ' ');
    else
      out.push_back(c);
  }
  return out;
}

// The order matters. Tabs are expanded first, or they would shrink to one blank each; high bits go
// before the control characters, because clearing bit 7 can make a new one, as 8Ah becomes 0Ah.
void CleanLine(std::string& LineText, int16_t CleanText) {
  if (LineText.empty()) return;
  LineText = ExpandTabs(LineText, kTabWidth);
  if (CleanText == 0) return;
  prim::StripHighBits(LineText);
  prim::ReplaceControlChars(LineText, "");
}

bool ViewFileHoldsScreen() { return !view::State().saved.empty(); }

}  // namespace widgets
