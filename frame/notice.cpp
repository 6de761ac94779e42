// Texts at a place, the notice box and the empty-list notice.
#include "frame/notice.h"

#include <algorithm>

#include "frame/startup.h"
#include "platform/console/console.h"
#include "primitives/keys.h"
#include "primitives/rect.h"
#include "primitives/video.h"

namespace frame {
namespace {

constexpr int16_t kWhiteOnBlue = 31;
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

}  // namespace

void PrintAt(int row, int column, const std::string& text) {
  console::Locate(row, column);
  console::Print(text);
}

void PrintLineAt(int row, int column, const std::string& text) {
  console::Locate(row, column);
  console::PrintLine(text);
}

// Only the frame and the attributes are written here, so text already inside the rectangle stays
// and turns white on blue. Callers therefore print first and draw the box last.
void NoticeBox(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  prim::DrawBoxOnPage(top, left, bottom, right, prim::kBoxDouble, prim::kKeepAttribute, prim::kActivePage);
  prim::PaintAttrRectOnPage(top, left, bottom, right, kWhiteOnBlue, prim::kActivePage);
}

std::vector<std::string> BreakBetweenWords(const std::string& text, size_t width) {
  std::vector<std::string> pieces;
  // With a width of 0 the cut below would be 0, `at` would not move past a word, and the loop
  // would not end.
  if (width == 0) width = 1;
  size_t at = 0;
  while (at < text.size()) {
    std::string rest = text.substr(at);
    if (rest.size() <= width) {
      pieces.push_back(rest);
      break;
    }
    // The last blank that lets the piece end in a word; none (one long word): split it.
    size_t cut = rest.rfind(' ', width);
    // Only the first piece can start with blanks, as later ones start at a word. A cut inside
    // those blanks would give an empty piece, so the word is split instead: three blanks and
    // "ABCDEFGH" at width 5 give three blanks and "AB", then "CDEFG", then "H".
    const size_t lead = pieces.empty() ? rest.find_first_not_of(' ') : 0;
    if (cut == std::string::npos || cut <= lead) cut = width;
    std::string piece = rest.substr(0, cut);
    // A text of nothing but blanks, longer than `width`, ends up here as one empty piece.
    piece.erase(piece.find_last_not_of(' ') + 1);
    pieces.push_back(piece);
    at += cut;
    at = text.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
  }
  return pieces;
}

// All rows are worked out before anything is printed, because the final height decides how far the
// box moves up. Texts must come in row order. In the frame 8 to 13, a first text at row 10 that
// needs two rows takes 10 and 11, the next moves from 11 to 12, and the bottom becomes 14.
BoxFrame ShowBoxedTexts(BoxFrame frame, const std::vector<BoxText>& texts, bool blankInside) {
  struct Placed {
    int row, column;
    std::string text;
  };
  std::vector<Placed> placed;
  int added = 0, lastRow = 0;
  for (const BoxText& t : texts) {
    // The right border's column is left out: a text at column 7 with the frame's right side at 75
    // has 68 characters, columns 7 to 74.
    const size_t room = frame.right > t.column ? static_cast<size_t>(frame.right - t.column) : 1;
    std::string text = t.text;
    // Blanks that would only reach into the frame are not part of what it says.
    if (text.size() > room && text.find_last_not_of(' ') < room) text.resize(room);
    // `added` keeps the planned gaps between texts; `lastRow + 1` keeps two texts given the same
    // row from overwriting each other.
    int row = std::max(t.row + added, lastRow + 1);
    const int first = row;
    for (const std::string& piece : BreakBetweenWords(text, room)) placed.push_back({row++, t.column, piece});
    if (row == first) ++row;  // an empty text keeps its row
    added += row - first - 1;
    lastRow = row - 1;
  }
  frame.bottom = static_cast<int16_t>(frame.bottom + added);
  // The shift stops when the top reaches row 1. A frame from 8 to 28 moves up 3, to 5 and 25; if
  // it is still too tall, the bottom is cut to row 25 and texts below that are not printed.
  const int up = std::min(std::max(frame.bottom - kScreenRows, 0), frame.top - 1);
  frame.top = static_cast<int16_t>(frame.top - up);
  frame.bottom = static_cast<int16_t>(std::min<int>(frame.bottom - up, kScreenRows));
  if (blankInside && frame.right - frame.left > 1)
    for (int r = frame.top + 1; r < frame.bottom; ++r)
      PrintAt(r, frame.left + 1, std::string(static_cast<size_t>(frame.right - frame.left - 1), ' '));
  for (const Placed& p : placed)
    if (p.row - up <= kScreenRows) PrintAt(p.row - up, p.column, p.text);  // a box taller than the screen
  NoticeBox(frame.top, frame.left, frame.bottom, frame.right);
  return frame;
}

void PrintMessageLine(const std::string& text) {
  if (console::CursorColumn() != 1) console::PrintLine("");
  const std::vector<std::string> pieces = BreakBetweenWords(text, kScreenColumns);
  if (pieces.empty()) console::PrintLine("");
  for (const std::string& piece : pieces) console::PrintLine(piece);
}

namespace {

std::string NoticeAndKey(const std::string& line, const std::string& pressKeyLine, bool blankInside) {
  const BoxFrame box = ShowBoxedTexts({8, 4, 13, 75}, {{10, 7, line}, {11, 7, pressKeyLine}}, blankInside);
  console::Locate(box.bottom - 1, 1);  // as after the two lines, each ended
  return WaitForKey();
}

}  // namespace

std::string ShowNotice(const std::string& line, const std::string& pressKeyLine) {
  return NoticeAndKey(line, pressKeyLine, true);
}

std::string ShowSetUpNotice(const std::string& line, const std::string& pressKeyLine) {
  return NoticeAndKey(line, pressKeyLine, false);
}

void PrintLineAndWait(const std::string& text) {
  console::PrintLine(text);
  console::LineInput("");
}

std::string WaitForYesNoOrEsc() {
  for (;;) {
    std::string key = WaitForKey();
    if (key == prim::keys::kEsc.text() || key == "Y" || key == "y" || key == "N" || key == "n") return key;
  }
}

// There is no way out but Y or N, so a question that may be cancelled needs WaitForYesNoOrEsc,
// whose caller must then tell Esc and both cases apart.
bool AnswerYes() {
  for (;;) {
    const std::string key = console::Inkey();
    if (key == "Y" || key == "y") return true;
    if (key == "N" || key == "n") return false;
  }
}

}  // namespace frame
