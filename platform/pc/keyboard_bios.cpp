// The keyboard BIOS buffer and shift flags.
#include "platform/pc/keyboard_bios.h"

#include "platform/pc/bios_data.h"

namespace pc {

// Keeps typed keys in a ring of 16 words inside emulated memory, so a program that reads the BIOS
// data area directly sees the same keys as a caller of this class. The tail marks where Push
// writes and the head where Pop reads, and both advance through Next. Equal offsets mean an empty
// buffer, so one slot always stays free. Both offsets pass through Sane whenever they are read,
// because a program can overwrite them.
KeyboardBios::KeyboardBios(Memory& memory) : memory_(memory) { Reset(); }

void KeyboardBios::Reset() {
  Clear();
  memory_.write8(bda::kSegment, bda::kKeyboardFlags, 0);
  memory_.write8(bda::kSegment, bda::kKeyboardFlags2, 0);
}

void KeyboardBios::Clear() {
  memory_.write16(bda::kSegment, bda::kKeyboardHead, bda::kKeyboardBuffer);
  memory_.write16(bda::kSegment, bda::kKeyboardTail, bda::kKeyboardBuffer);
}

uint16_t KeyboardBios::Next(uint16_t offset) {
  offset = static_cast<uint16_t>(offset + 2);
  // The last slot is at 3Ch: the step from it gives 3Eh, the end, and wraps to 1Eh.
  return offset >= bda::kKeyboardBufferEnd ? bda::kKeyboardBuffer : offset;
}

namespace {
// A head or tail word damaged by a program is brought back into the buffer.
uint16_t Sane(uint16_t offset) {
  // An odd offset would straddle two slots, so it counts as damaged too.
  if (offset < bda::kKeyboardBuffer || offset >= bda::kKeyboardBufferEnd || (offset & 1) != 0)
    return bda::kKeyboardBuffer;
  return offset;
}
}  // namespace

bool KeyboardBios::Push(uint16_t keyWord) {
  uint16_t tail = Sane(memory_.read16(bda::kSegment, bda::kKeyboardTail));
  uint16_t head = Sane(memory_.read16(bda::kSegment, bda::kKeyboardHead));
  uint16_t next = Next(tail);
  // A full buffer refuses the new key and leaves memory untouched.
  if (next == head) return false;
  memory_.write16(bda::kSegment, tail, keyWord);
  memory_.write16(bda::kSegment, bda::kKeyboardTail, next);
  return true;
}

bool KeyboardBios::Peek(uint16_t& keyWord) const {
  uint16_t tail = Sane(memory_.read16(bda::kSegment, bda::kKeyboardTail));
  uint16_t head = Sane(memory_.read16(bda::kSegment, bda::kKeyboardHead));
  if (head == tail) return false;
  keyWord = memory_.read16(bda::kSegment, head);
  return true;
}

bool KeyboardBios::Pop(uint16_t& keyWord) {
  if (!Peek(keyWord)) return false;
  uint16_t head = Sane(memory_.read16(bda::kSegment, bda::kKeyboardHead));
  memory_.write16(bda::kSegment, bda::kKeyboardHead, Next(head));
  return true;
}

bool KeyboardBios::Empty() const {
  uint16_t w;
  return !Peek(w);
}

int KeyboardBios::Count() const {
  uint16_t tail = Sane(memory_.read16(bda::kSegment, bda::kKeyboardTail));
  uint16_t head = Sane(memory_.read16(bda::kSegment, bda::kKeyboardHead));
  int n = (tail - head) / 2;
  // The tail may have wrapped below the head: head 3Ah and tail 20h give -13, and adding 16 gives
  // the 3 keys at 3Ah, 3Ch and 1Eh.
  return n < 0 ? n + 16 : n;
}

uint8_t KeyboardBios::Flags() const { return memory_.read8(bda::kSegment, bda::kKeyboardFlags); }

void KeyboardBios::SetFlags(uint8_t flags) { memory_.write8(bda::kSegment, bda::kKeyboardFlags, flags); }

void KeyboardBios::SetFlag(uint8_t mask, bool on) {
  uint8_t f = Flags();
  SetFlags(static_cast<uint8_t>(on ? (f | mask) : (f & ~mask)));
}

}  // namespace pc
