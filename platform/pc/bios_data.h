// The one map of the BIOS data area (segment 0040h) and of the interrupt vectors this
// system reads. Offsets are within segment 0040h unless named kIvt...
#pragma once
#include <cstdint>

namespace pc::bda {

constexpr uint16_t kSegment = 0x0040;

constexpr uint16_t kPrinterPorts = 0x08;     // word[3]: parallel port addresses
constexpr uint16_t kEquipment = 0x10;        // word: equipment list
constexpr uint16_t kKeyboardFlags = 0x17;    // byte: shift flags
constexpr uint16_t kKeyboardFlags2 = 0x18;   // byte: extended shift flags
constexpr uint16_t kKeyboardHead = 0x1A;     // word: offset of the next key to read
constexpr uint16_t kKeyboardTail = 0x1C;     // word: offset of the next free slot
constexpr uint16_t kKeyboardBuffer = 0x1E;   // word[16]: (scan << 8) | character
constexpr uint16_t kKeyboardBufferEnd = 0x3E;
constexpr uint16_t kVideoMode = 0x49;        // byte
constexpr uint16_t kColumns = 0x4A;          // word
constexpr uint16_t kPageSize = 0x4C;         // word: bytes per video page
constexpr uint16_t kPageStart = 0x4E;        // word: offset of the active page
constexpr uint16_t kCursorPos = 0x50;        // word[8]: low byte column, high byte row
constexpr uint16_t kCursorShape = 0x60;      // word: low byte end line, high byte start line
constexpr uint16_t kActivePage = 0x62;       // byte
constexpr uint16_t kCrtcPort = 0x63;         // word: 3B4h monochrome, 3D4h colour
constexpr uint16_t kTimerTicks = 0x6C;       // dword: ticks since midnight
constexpr uint16_t kTimerOverflow = 0x70;    // byte
constexpr uint16_t kRowsMinus1 = 0x84;       // byte (EGA and later)
constexpr uint16_t kCharHeight = 0x85;       // word (EGA and later)
constexpr uint16_t kEgaInfo = 0x87;          // byte
constexpr uint16_t kEgaSwitches = 0x88;      // byte

// Shift flag bits of kKeyboardFlags.
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;

// Interrupt vector of the mouse driver, 33h: offset word then segment word at 0000:00CC.
constexpr uint16_t kIvtMouseOffset = 0x33 * 4;
constexpr uint16_t kIvtMouseSegment = 0x33 * 4 + 2;

// Text-mode video memory.
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColorSegment = 0xB800;
constexpr uint32_t kVideoBytes = 0x8000;  // 32 KiB behind each segment

}  // namespace pc::bda
