// The keyboard BIOS of the emulated PC: the 16-slot buffer at 0040:001E with its head and
// tail words at 0040:001A and 0040:001C, and the shift flags at 0040:0017. The host puts
// each decoded key in as a (character, scan code) word; the console's key read and the
// keystroke queue take them out of the same buffer.
#pragma once
#include <cstdint>

#include "platform/pc/memory.h"

namespace pc {

constexpr uint16_t KeyWord(uint8_t character, uint8_t scan) {
  return static_cast<uint16_t>((scan << 8) | character);
}

class KeyboardBios {
 public:
  explicit KeyboardBios(Memory& memory);

  void Reset();
  // Adds a key at the tail; false when the buffer is full (15 keys, as on a PC).
  bool Push(uint16_t keyWord);
  // Takes the key at the head; false when empty.
  bool Pop(uint16_t& keyWord);
  bool Peek(uint16_t& keyWord) const;
  bool Empty() const;
  int Count() const;
  void Clear();

  uint8_t Flags() const;
  void SetFlags(uint8_t flags);
  void SetFlag(uint8_t mask, bool on);

 private:
  static uint16_t Next(uint16_t offset);
  Memory& memory_;
};

}  // namespace pc
