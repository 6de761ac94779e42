// The console's sounds: the beep and the two-note error tune, played through the speaker
// ports (timer channel 2 and port 61h) so that the host rings and tests can read the notes.
#include <cmath>

#include "platform/console/console.h"
#include "platform/pc/machine.h"

namespace console {
namespace {

constexpr uint16_t kPortTimerControl = 0x43;
constexpr uint16_t kPortTimer2 = 0x42;
constexpr uint16_t kPortB = 0x61;
constexpr uint8_t kChannel2SquareWave = 0xB6;
constexpr uint8_t kGateAndData = 0x03;
constexpr uint32_t kTimerHz = 1193182;

constexpr int kBeepHz = 800;
constexpr double kBeepSeconds = 0.25;
// E and C of octave 3 as the tune player counts octaves (middle C starts octave 2).
constexpr int kToneE3Hz = 659;
constexpr int kToneC3Hz = 523;
// A sixteenth note at the default tempo of 120 quarter notes a minute; a note sounds for
// seven eighths of its length, the rest is silence.
constexpr double kSixteenthSeconds = 0.125;
constexpr double kSoundingPart = 7.0 / 8.0;

// Lets `seconds` of clock time pass, idling the host meanwhile.
void Hold(double seconds) {
  pc::Machine& m = pc::M();
  double end = m.Now() + seconds;
  // Each round takes at least a millisecond unless input arrives; the bound keeps a host
  // that delivers input without letting time pass from holding us forever.
  int rounds = static_cast<int>(seconds * 1000) + 100;
  for (int i = 0; i < rounds && m.Now() < end; ++i) {
    int ms = static_cast<int>(std::ceil((end - m.Now()) * 1000));
    m.Idle(ms < 1 ? 1 : (ms > 5 ? 5 : ms));
  }
}

void Tone(int hz, double seconds) {
  pc::Machine& m = pc::M();
  uint16_t divisor = static_cast<uint16_t>(kTimerHz / static_cast<uint32_t>(hz));
  m.Out(kPortTimerControl, kChannel2SquareWave);
  m.Out(kPortTimer2, static_cast<uint8_t>(divisor));
  m.Out(kPortTimer2, static_cast<uint8_t>(divisor >> 8));
  m.Out(kPortB, static_cast<uint8_t>(m.In(kPortB) | kGateAndData));
  Hold(seconds);
  m.Out(kPortB, static_cast<uint8_t>(m.In(kPortB) & ~kGateAndData));
}

}  // namespace

void Beep() { Tone(kBeepHz, kBeepSeconds); }

void ErrorTune() {
  for (int hz : {kToneE3Hz, kToneC3Hz}) {
    Tone(hz, kSixteenthSeconds * kSoundingPart);
    Hold(kSixteenthSeconds * (1 - kSoundingPart));
  }
}

}  // namespace console
