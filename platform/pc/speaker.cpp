// The PC speaker.
#include "platform/pc/speaker.h"

namespace pc {
namespace {
// Turns port writes into a list of notes. A channel 2 control byte makes the next divisor byte the
// low one, and the bytes then alternate. Notes open and close on port 61h writes alone, so a
// divisor loaded while sounding is recorded at the next such write.
constexpr size_t kMaxNotes = 4096;  // a long-running program keeps only the recent notes
}

void Speaker::OutControl(uint8_t value) {
  // Channel 2 (bits 7-6 = 10), low then high byte (bits 5-4 = 11).
  if ((value & 0xC0) == 0x80) highByteNext_ = false;
}

void Speaker::StartNote(uint32_t tick) {
  if (notes_.size() >= kMaxNotes) notes_.erase(notes_.begin(), notes_.begin() + kMaxNotes / 2);
  notes_.push_back({divisor_, tick, 0});
}

void Speaker::OutDivisor(uint8_t value) {
  if (!highByteNext_) {
    divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
  } else {
    divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
  }
  highByteNext_ = !highByteNext_;
}

void Speaker::OutPortB(uint8_t value, uint32_t tick) {
  bool was = Sounding();
  portB_ = value;
  bool now = Sounding();
  if (now) {
    // Rewriting the port with an unchanged divisor continues the open note; a new divisor closes
    // it and opens another at the same tick.
    if (!notes_.empty() && notes_.back().endTick == 0 && notes_.back().divisor == divisor_) return;
    if (!notes_.empty() && notes_.back().endTick == 0) notes_.back().endTick = tick;
    StartNote(tick);
    if (!was && onSound) onSound();
  } else if (was && !notes_.empty() && notes_.back().endTick == 0) {
    notes_.back().endTick = tick;
  }
}

}  // namespace pc
