// Texts at a place, the notice box and the empty-list notice.
#include "frame/notice.h"

#include "frame/startup.h"
#include "platform/console/console.h"
#include "primitives/keys.h"
#include "primitives/rect.h"
#include "primitives/video.h"

namespace frame {
namespace {

// 31 is 1 * 16 + 15: background 1, blue, in the high bits and foreground 15, bright white, in the
// low four.
constexpr int16_t kWhiteOnBlue = 31;

}  // namespace

void PrintAt(int row, int column, const std::string& text) {
  console::Locate(row, column);
  console::Print(text);
}

void PrintLineAt(int row, int column, const std::string& text) {
  console::Locate(row, column);
  console::PrintLine(text);
}

// The paint comes last and covers the whole rectangle, so callers print their text first and call
// this after it; text printed later would show in the current colours instead of the box's.
void NoticeBox(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  prim::DrawBoxOnPage(top, left, bottom, right, prim::kBoxDouble, prim::kKeepAttribute, prim::kActivePage);
  prim::PaintAttrRectOnPage(top, left, bottom, right, kWhiteOnBlue, prim::kActivePage);
}

std::string ShowSetUpNotice(const std::string& line, const std::string& pressKeyLine) {
  PrintLineAt(10, 7, line);
  PrintLineAt(11, 7, pressKeyLine);
  NoticeBox(8, 4, 13, 75);
  return WaitForKey();
}

void PrintLineAndWait(const std::string& text) {
  console::PrintLine(text);
  console::LineInput("");
}

// The key comes back in the case it was typed, so a caller has to test both "Y" and "y".
std::string WaitForYesNoOrEsc() {
  for (;;) {
    std::string key = WaitForKey();
    if (key == prim::keys::kEsc.text() || key == "Y" || key == "y" || key == "N" || key == "n") return key;
  }
}

bool AnswerYes() {
  for (;;) {
    // An empty read matches neither test, so the loop simply polls again.
    const std::string key = console::Inkey();
    if (key == "Y" || key == "y") return true;
    if (key == "N" || key == "n") return false;
  }
}

}  // namespace frame
