// The screen helpers of the file maintenance utilities.
#include "programs/utilities/screen_text.h"

#include "platform/console/console.h"
#include "primitives/rect.h"
#include "primitives/video.h"

namespace utilities {

namespace {
// 31 is 1 * 16 + 15: background 1 in the high bits, foreground 15 in the low four.
constexpr int16_t kBoxAttribute = 31;  // white on blue
}  // namespace

void TextAt(int row, int column, const std::string& text) {
  console::Locate(row, column);
  console::ShowCursor(false);
  console::Print(text);
}

// The box is drawn in the existing colours first; the paint then covers frame and interior alike.
void PaintedBox(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  prim::DrawBoxOnPage(top, left, bottom, right, prim::kBoxDouble, prim::kKeepAttribute, prim::kActivePage);
  prim::PaintAttrRectOnPage(top, left, bottom, right, kBoxAttribute, prim::kActivePage);
}

bool AnswerYes() {
  for (;;) {
    // With no key waiting the string is empty and matches neither test, so the loop goes on.
    const std::string key = console::Inkey();
    if (key == "Y" || key == "y") return true;
    if (key == "N" || key == "n") return false;
  }
}

}  // namespace utilities
