// The transitions of the screen painter: from the picture now on the display to the final
// picture (the present screen with the image laid over it), over rows 1 to the image's
// bottom row and all 80 columns. Internal to SCRNDISP; tests reach the transition that no
// EffectCode selects and the record of the waits through here.
#pragma once
#include <cstdint>
#include <span>

namespace forms {

// One per EffectCode 2 to 11, and the two halves sliding in towards the middle, which no
// EffectCode selects.
enum class Transition : int16_t {
  kSplitOutward = 2,   // the old screen's halves slide outward from the centre
  kDissolve = 3,       // four diagonal passes of single cells
  kGrowFromCentre = 4, // the image's rectangle grows from its centre
  kSlideDown = 5,      // the new screen slides down, pushing the old one
  kPushRight = 6,      // in from the left, the old screen pushed right
  kPushLeft = 7,       // in from the right, the old screen pushed left
  kSlideUp = 8,        // the new screen slides up, pushing the old one
  kWipeLeft = 9,       // wiped in from the right, old columns shoved left
  kBlinds = 10,        // eight bands of ten columns open from their left edges
  kSlideOver = 11,     // slides in from the left over the old screen
  kHalvesInward = 12,  // the new screen's halves slide in from both edges
};

// The waits of the last transition run: calibrated-delay units in all, the number of
// delays, and the timer ticks waited for.
struct TransitionWaits {
  int32_t units = 0;
  int32_t delays = 0;
  int32_t ticks = 0;
};
const TransitionWaits& LastTransitionWaits();

// Runs a transition for a packed image (its bytes from the rectangle on) whose rectangle has
// been checked: rows 1 to 255, columns 1 to 80, top not below bottom, left not right of
// right.
void RunTransition(Transition transition, std::span<const uint8_t> image, int16_t colorMode);

}  // namespace forms
