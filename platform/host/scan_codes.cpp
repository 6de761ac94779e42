// Scan codes of the PC keyboard for ordinary characters: the key a character is typed on.
#include <array>
#include <cctype>
#include <cstdint>

#include "platform/host/headless_host.h"

namespace host {
namespace {

// Letters a to z, in order.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

struct SymbolScan {
  char plain;
  char shifted;
  uint8_t scan;
};

constexpr std::array<SymbolScan, 21> kSymbols = {{
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06}, {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09},
    {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C}, {'=', '+', 0x0D},
    {'[', '{', 0x1A}, {']', '}', 0x1B}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
    {'/', '?', 0x35},
}};

}  // namespace

uint8_t ScanCodeForCharacter(uint8_t c) {
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  if (c >= 1 && c <= 26) {
    switch (c) {
      case 8: return 0x0E;   // Backspace
      case 9: return 0x0F;   // Tab
      case 13: return 0x1C;  // Enter
      default: return kLetterScan[c - 1];  // Ctrl and a letter
    }
  }
  if (c == 27) return 0x01;
  if (c == ' ') return 0x39;
  for (const auto& s : kSymbols)
    if (s.plain == static_cast<char>(c) || s.shifted == static_cast<char>(c)) return s.scan;
  return 0;
}

}  // namespace host
