// The keys the system's routines name, each in the three forms it meets them in: the scan
// code the keyboard BIOS gives an extended key, the key text of the console's key read (the
// character, or character 0 and the scan code) and the key number the field editor and the
// form editor hand back (the character code, or minus the scan code: PgDn -81). Any layer
// above the platform may use it; the platform keeps its own encodings.
#pragma once
#include <cstdint>
#include <string_view>

namespace prim {

class Key {
 public:
  // An ordinary key: its character is its key text and its key number.
  static constexpr Key Ordinary(char character) { return Key(character, 0); }
  // An extended key: key text character 0 then the scan code, key number minus the scan code.
  static constexpr Key Extended(uint8_t scan) { return Key('\0', scan); }

  // The scan code of an extended key; 0 for an ordinary key.
  constexpr uint8_t scan() const { return scan_; }
  // The character of an ordinary key; 0 for an extended key.
  constexpr char character() const { return text_[0]; }
  constexpr std::string_view text() const { return {text_, scan_ != 0 ? 2u : 1u}; }
  constexpr int16_t code() const {
    return static_cast<int16_t>(scan_ != 0 ? -scan_ : static_cast<uint8_t>(text_[0]));
  }

 private:
  constexpr Key(char character, uint8_t scan) : text_{character, static_cast<char>(scan)}, scan_(scan) {}
  char text_[2];
  uint8_t scan_;
};

// The key number of a key text: 0 for none, the character code of one character, minus the
// scan code (the second character) of an extended key.
constexpr int16_t KeyCodeOf(std::string_view keyText) {
  if (keyText.empty()) return 0;
  if (keyText.size() == 1) return static_cast<uint8_t>(keyText[0]);
  return static_cast<int16_t>(-static_cast<uint8_t>(keyText[1]));
}

namespace keys {

// One row a key: its character or scan code; the comment gives the key, its key text
// (character, or 0 and the scan code) and its key number.
inline constexpr Key kBackspace = Key::Ordinary(8);   // Backspace  chr(  8)       8
inline constexpr Key kTab = Key::Ordinary(9);         // Tab        chr(  9)       9
inline constexpr Key kEnter = Key::Ordinary(13);      // Enter      chr( 13)      13
inline constexpr Key kEsc = Key::Ordinary(27);        // Esc        chr( 27)      27
inline constexpr Key kSpace = Key::Ordinary(' ');     // space bar  chr( 32)      32
inline constexpr Key kShiftTab = Key::Extended(15);   // Shift-Tab  0,  15       -15
inline constexpr Key kAltR = Key::Extended(19);       // Alt-R      0,  19       -19
inline constexpr Key kAltC = Key::Extended(46);       // Alt-C      0,  46       -46
inline constexpr Key kF1 = Key::Extended(59);         // F1         0,  59       -59
inline constexpr Key kF3 = Key::Extended(61);         // F3         0,  61       -61
inline constexpr Key kF4 = Key::Extended(62);         // F4         0,  62       -62
inline constexpr Key kHome = Key::Extended(71);       // Home       0,  71       -71
inline constexpr Key kUp = Key::Extended(72);         // Up         0,  72       -72
inline constexpr Key kPgUp = Key::Extended(73);       // PgUp       0,  73       -73
inline constexpr Key kLeft = Key::Extended(75);       // Left       0,  75       -75
inline constexpr Key kRight = Key::Extended(77);      // Right      0,  77       -77
inline constexpr Key kEnd = Key::Extended(79);        // End        0,  79       -79
inline constexpr Key kDown = Key::Extended(80);       // Down       0,  80       -80
inline constexpr Key kPgDn = Key::Extended(81);       // PgDn       0,  81       -81
inline constexpr Key kIns = Key::Extended(82);        // Ins        0,  82       -82
inline constexpr Key kDel = Key::Extended(83);        // Del        0,  83       -83
inline constexpr Key kCtrlLeft = Key::Extended(115);  // Ctrl-Left  0, 115      -115
inline constexpr Key kCtrlEnd = Key::Extended(117);   // Ctrl-End   0, 117      -117
inline constexpr Key kCtrlHome = Key::Extended(119);  // Ctrl-Home  0, 119      -119

}  // namespace keys
}  // namespace prim
