// The emulated PC's memory: the first megabyte of real-mode address space (plus the 64 KiB
// a segment can reach past it), addressed as segment:offset. The interrupt vector table, the
// BIOS data area and text-mode video memory live here at their real places. Every access is
// bounds-checked: a read outside gives 0, a write outside is dropped. Each byte is read and
// written as a relaxed atomic (a plain move on the machines we build for), so the terminal's
// presenter may copy the screen while the program draws it.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

class Memory {
 public:
  static constexpr uint32_t kSize = 0x110000;

  Memory();

  static constexpr uint32_t Linear(uint16_t seg, uint16_t off) {
    return (static_cast<uint32_t>(seg) << 4) + off;
  }

  uint8_t read8(uint16_t seg, uint16_t off) const { return readLinear8(Linear(seg, off)); }
  uint16_t read16(uint16_t seg, uint16_t off) const { return readLinear16(Linear(seg, off)); }
  uint32_t read32(uint16_t seg, uint16_t off) const;
  void write8(uint16_t seg, uint16_t off, uint8_t v) { writeLinear8(Linear(seg, off), v); }
  void write16(uint16_t seg, uint16_t off, uint16_t v) { writeLinear16(Linear(seg, off), v); }
  void write32(uint16_t seg, uint16_t off, uint32_t v);

  uint8_t readLinear8(uint32_t addr) const {
    return addr < kSize ? __atomic_load_n(&bytes_[addr], __ATOMIC_RELAXED) : 0;
  }
  uint16_t readLinear16(uint32_t addr) const {
    return static_cast<uint16_t>(readLinear8(addr) | (readLinear8(addr + 1) << 8));
  }
  void writeLinear8(uint32_t addr, uint8_t v) {
    if (addr < kSize) __atomic_store_n(&bytes_[addr], v, __ATOMIC_RELAXED);
  }
  void writeLinear16(uint32_t addr, uint16_t v) {
    writeLinear8(addr, static_cast<uint8_t>(v));
    writeLinear8(addr + 1, static_cast<uint8_t>(v >> 8));
  }

  // Copies `size` bytes from `addr` on, as single reads would (0 outside).
  void CopyOut(uint32_t addr, uint8_t* out, uint32_t size) const {
    for (uint32_t i = 0; i < size; ++i) out[i] = readLinear8(addr + i);
  }

  // Whole-memory access while no other thread looks (the hand-over across a chain).
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pc
