// The PC speaker behind timer channel 2: control port 43h, divisor port 42h (low byte then
// high byte after a control byte), gate and data bits 0 and 1 of port 61h. Every note that
// sounds is recorded with its divisor and the ticks it started and ended at, for tests.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

struct SpeakerNote {
  uint16_t divisor;
  uint32_t startTick;
  uint32_t endTick;  // 0 while it still sounds
};

class Speaker {
 public:
  static constexpr uint8_t kGateAndData = 0x03;

  void OutControl(uint8_t value);
  void OutDivisor(uint8_t value);
  void OutPortB(uint8_t value, uint32_t tick);
  uint8_t PortB() const { return portB_; }
  bool Sounding() const { return (portB_ & kGateAndData) == kGateAndData; }
  uint16_t Divisor() const { return divisor_; }

  const std::vector<SpeakerNote>& Notes() const { return notes_; }
  void ClearNotes() { notes_.clear(); }
  // Called when the speaker starts to sound after silence.
  std::function<void()> onSound;

 private:
  void StartNote(uint32_t tick);
  uint8_t portB_ = 0;
  uint16_t divisor_ = 0;
  bool highByteNext_ = false;
  std::vector<SpeakerNote> notes_;
};

}  // namespace pc
