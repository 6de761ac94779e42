// The lock indicators: the Caps Lock and Num Lock bits of the BIOS shift flags, drawn in the
// last row's right-hand corner when they change. The last states shown are the running
// program's: a new machine starts with both off again.
#include "widgets/capnum.h"

#include <cstdint>
#include <string>

#include "platform/console/console.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/per_machine.h"
#include "primitives/strings.h"
#include "primitives/video.h"

namespace widgets {
namespace {

constexpr int kIndicatorRow = 25;
constexpr int kCapsColumn = 69;
constexpr int kNumColumn = 75;
constexpr int16_t kOnAttribute = 112;
constexpr int16_t kOffAttribute = 7;
// 0040:0017 as a real-mode address from segment 0.
constexpr uint16_t kFlagsOffset = pc::bda::kSegment * 16 + pc::bda::kKeyboardFlags;

struct Shown {
  bool caps = false, num = false;
};

Shown& S() {
  static pc::PerMachine<Shown> shown;
  return shown.Get();
}

void Indicator(int column, const char* label, bool on) {
  console::Locate(kIndicatorRow, column);
  prim::PrintAtCursor(on ? std::string(label) : std::string(5, ' '),
                      on ? kOnAttribute : kOffAttribute);
}

}  // namespace

void CapNum() {
  Shown& s = S();
  int16_t flags = prim::PeekByte(0, kFlagsOffset);
  bool caps = (flags & pc::bda::kCapsLock) != 0;
  bool num = (flags & pc::bda::kNumLock) != 0;
  if (caps == s.caps && num == s.num) return;
  int row = console::CursorRow(), column = console::CursorColumn();
  if (caps != s.caps) {
    s.caps = caps;
    Indicator(kCapsColumn, " CAP ", caps);
  }
  if (num != s.num) {
    s.num = num;
    Indicator(kNumColumn, " NUM ", num);
  }
  console::Locate(row, column);
}

}  // namespace widgets
