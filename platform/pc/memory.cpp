// The emulated PC's memory.
#include "platform/pc/memory.h"

namespace pc {

// Zeroes the whole address space and builds 32-bit accesses from two 16-bit ones, low word first,
// on linear addresses, so a value at offset FFFEh runs on past its segment without wrapping.
Memory::Memory() : bytes_(kSize, 0) {}

uint32_t Memory::read32(uint16_t seg, uint16_t off) const {
  uint32_t a = Linear(seg, off);
  return readLinear16(a) | (static_cast<uint32_t>(readLinear16(a + 2)) << 16);
}

void Memory::write32(uint16_t seg, uint16_t off, uint32_t v) {
  uint32_t a = Linear(seg, off);
  writeLinear16(a, static_cast<uint16_t>(v));
  writeLinear16(a + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace pc
