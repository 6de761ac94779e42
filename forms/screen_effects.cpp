// The transitions of the screen painter. Each composes the final picture off screen once,
// then moves the display to it through rectangle copies (pitch 80) and scrolls of page 0,
// so that every step copies finished cells. Pacing is by calibrated delay units or timer
// ticks, as each transition's comment says.
#include "forms/screen_effects.h"

#include <algorithm>
#include <vector>

#include "primitives/dates.h"
#include "primitives/image.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"

namespace forms {
namespace {

constexpr int kColumns = 80;
constexpr int16_t kPage0 = 0;

TransitionWaits waits;

// Effects 2 and 9 measure the delay loop at their first use in a run and keep the value.
int32_t splitCalibration = 0;
int32_t wipeCalibration = 0;

int32_t KeptCalibration(int32_t& kept) {
  if (kept == 0) kept = prim::CalibrateDelay();
  return kept;
}

void WaitUnits(int units, int32_t calibration) {
  waits.units += units;
  ++waits.delays;
  prim::CalibratedDelay(static_cast<int16_t>(units), calibration);
}

void WaitOneTick() {
  ++waits.ticks;
  prim::WaitTicks(1);
}

// A picture of rows 1 to B, 80 cells a row, with one spare cell.
class Picture {
 public:
  explicit Picture(int bottom)
      : bottom_(bottom), cells_(static_cast<size_t>(kColumns) * bottom + 1, 0) {
    prim::SaveRect(1, 1, static_cast<int16_t>(bottom), kColumns, cells_);
  }
  int bottom() const { return bottom_; }
  std::span<uint16_t> cells() { return cells_; }

  // Copies rows top to bottom, columns left to right of the picture to the same rows of the
  // display, starting at column toLeft.
  void Copy(int top, int left, int bottom, int right, int toLeft) const {
    if (top > bottom || left > right) return;
    const size_t first = static_cast<size_t>(top - 1) * kColumns + static_cast<size_t>(left - 1);
    prim::RestoreRectPitch(static_cast<int16_t>(top), static_cast<int16_t>(toLeft),
                           static_cast<int16_t>(bottom),
                           static_cast<int16_t>(toLeft + right - left), kColumns,
                           std::span<const uint16_t>(cells_).subspan(first));
  }
  // Columns left to right of every row, put at columns toLeft on.
  void CopyColumns(int left, int right, int toLeft) const {
    Copy(1, left, bottom_, right, toLeft);
  }
  void CopyColumns(int left, int right) const { CopyColumns(left, right, left); }
  void CopyAll() const { CopyColumns(1, kColumns); }

 private:
  int bottom_;
  std::vector<uint16_t> cells_;
};

void ScrollDown(int top, int bottom) { prim::ScrollRectDown(top, 1, bottom, kColumns, 1, kPage0); }
void ScrollUp(int top, int bottom) { prim::ScrollRectUp(top, 1, bottom, kColumns, 1, kPage0); }
void ScrollRight(int b, int left, int right, int n) {
  prim::ScrollRectRight(1, left, b, right, n, kPage0);
}
void ScrollLeft(int b, int left, int right, int n) {
  prim::ScrollRectLeft(1, left, b, right, n, kPage0);
}

// The old screen's halves slide outward; 40, 39 ... 2 units.
void SplitOutward(const Picture& n, const Picture& o) {
  const int32_t calibration = KeptCalibration(splitCalibration);
  for (int k = 40; k >= 2; --k) {
    WaitUnits(k, calibration);
    o.CopyColumns(42 - k, 40, 1);
    o.CopyColumns(41, 39 + k, 82 - k);
    n.CopyColumns(k, 81 - k);
  }
  n.CopyAll();
}

// Four diagonal passes over blocks of four rows; every cell once, no waits.
void Dissolve(const Picture& n) {
  for (int a = 3; a >= 0; --a) {
    for (int block = 1; block <= n.bottom(); block += 4) {
      for (int b = 3; b >= 0; --b) {
        const int row = block + b;
        if (row > n.bottom()) continue;
        for (int c = 1; c <= 77; c += 4) {
          int column = c + a + b;
          if (column > kColumns) column -= kColumns;
          n.Copy(row, column, row, column, column);
        }
      }
    }
  }
}

// The image's rectangle grows from its centre, the smaller of 150 div MidRow and 480 div
// MidCol units a step, measured anew at every call.
void GrowFromCentre(const Picture& n, int top, int left, int bottom, int right) {
  const int32_t calibration = prim::CalibrateDelay();
  const int midRow = (bottom - top) / 2 + top;
  const int midCol = (right - left) / 2 + left;
  const int units = std::min(150 / midRow, 480 / midCol);
  for (int c = midCol; c >= left; c -= 2) {
    const int r = std::max(c * midRow / midCol, top);
    n.Copy(r, c, 2 * midRow - r, 2 * midCol - c, c);
    WaitUnits(units, calibration);
  }
  n.Copy(top, left, bottom, right, left);
}

// Slides down one row a tick, pushing the old screen down.
void SlideDown(const Picture& n) {
  const int b = n.bottom();
  for (int i = 1; i <= b - 1; ++i) {
    ScrollDown(i, b);
    n.Copy(b - i + 1, 1, b, kColumns, 1);
    WaitOneTick();
  }
  n.CopyAll();
}

// In from the left two columns a step, the old screen pushed right one column a step.
void PushRight(const Picture& n) {
  for (int c = 1; c <= 79; c += 2) {
    ScrollRight(n.bottom(), c, kColumns, 1);
    n.CopyColumns(81 - c, kColumns, 1);
  }
  n.CopyAll();
}

// In from the right; the last step copies the whole picture.
void PushLeft(const Picture& n) {
  for (int c = 77; c >= 1; c -= 2) {
    ScrollLeft(n.bottom(), 1, c + 2, 1);
    n.CopyColumns(1, 81 - c, c);
  }
}

// Slides up one row a tick, pushing the old screen up.
void SlideUp(const Picture& n) {
  const int b = n.bottom();
  for (int i = b; i >= 2; --i) {
    ScrollUp(1, i);
    n.Copy(1, 1, b - i + 1, kColumns, i);
    WaitOneTick();
  }
  n.CopyAll();
}

// Wiped in from the right a column a step (9 units), up to ten old columns left of the edge
// shoved left. The new columns c and c + 1 are copied at every step, the first two columns
// included, so that the wipe ends on the whole picture.
void WipeLeft(const Picture& n, const Picture& o) {
  const int32_t calibration = KeptCalibration(wipeCalibration);
  for (int c = 79; c >= 1; --c) {
    o.CopyColumns(c + 1, c + 1, c);
    WaitUnits(9, calibration);
    if (c > 2) {
      const int w = std::clamp(81 - c, 1, 10);
      ScrollLeft(n.bottom(), std::max(1, c - w), c, 2);
    }
    n.CopyColumns(c, c + 1);
  }
}

// Vertical blinds, one tick a step.
void Blinds(const Picture& n) {
  for (int a = 0; a <= 9; ++a) {
    for (int c = 1; c <= 71; c += 10) n.CopyColumns(c, c + a);
    WaitOneTick();
  }
}

// Slides in from the left over the old screen, two columns a step.
void SlideOver(const Picture& n) {
  for (int c = 2; c <= kColumns; c += 2) n.CopyColumns(81 - c, kColumns, 1);
}

// The new screen's halves slide in from both edges towards the middle, k units a step.
void HalvesInward(const Picture& n) {
  const int32_t calibration = KeptCalibration(splitCalibration);
  for (int k = 1; k <= 39; ++k) {
    n.CopyColumns(41 - k, 40, 1);
    n.CopyColumns(41, 40 + k, 81 - k);
    WaitUnits(k, calibration);
  }
  n.CopyAll();
}

bool PointerHidden(Transition t) {
  return t >= Transition::kSlideDown && t <= Transition::kWipeLeft;
}

}  // namespace

const TransitionWaits& LastTransitionWaits() { return waits; }

void RunTransition(Transition transition, std::span<const uint8_t> image, int16_t colorMode) {
  waits = {};
  const int top = image[0], left = image[1], bottom = image[2], right = image[3];
  Picture n(bottom);
  prim::UnpackImageToBuffer(image, n.cells(), colorMode);
  const bool needOld = transition == Transition::kSplitOutward ||
                       transition == Transition::kWipeLeft;
  const Picture o(needOld ? bottom : 1);
  if (PointerHidden(transition)) prim::MouseHide();
  switch (transition) {
    case Transition::kSplitOutward: SplitOutward(n, o); break;
    case Transition::kDissolve: Dissolve(n); break;
    case Transition::kGrowFromCentre: GrowFromCentre(n, top, left, bottom, right); break;
    case Transition::kSlideDown: SlideDown(n); break;
    case Transition::kPushRight: PushRight(n); break;
    case Transition::kPushLeft: PushLeft(n); break;
    case Transition::kSlideUp: SlideUp(n); break;
    case Transition::kWipeLeft: WipeLeft(n, o); break;
    case Transition::kBlinds: Blinds(n); break;
    case Transition::kSlideOver: SlideOver(n); break;
    case Transition::kHalvesInward: HalvesInward(n); break;
  }
  if (PointerHidden(transition)) prim::MouseShow();
}

}  // namespace forms
