// What a terminal (xterm's forms) sends for the PC keys, for end-to-end tests to type.
// An Esc typed on its own must be followed by a pause of more than the host's lone-Esc
// wait (PtySession::Drain(100)) before the next key, or the two read as Alt and that key.
#pragma once
#include <string>

namespace e2e::keys {

inline constexpr const char* kEnter = "\r";
inline constexpr const char* kEsc = "\x1b";
inline constexpr const char* kTab = "\t";
inline constexpr const char* kShiftTab = "\x1b[Z";
inline constexpr const char* kBackspace = "\x7f";
inline constexpr const char* kUp = "\x1b[A";
inline constexpr const char* kDown = "\x1b[B";
inline constexpr const char* kRight = "\x1b[C";
inline constexpr const char* kLeft = "\x1b[D";
inline constexpr const char* kHome = "\x1b[H";
inline constexpr const char* kEnd = "\x1b[F";
inline constexpr const char* kPgUp = "\x1b[5~";
inline constexpr const char* kPgDn = "\x1b[6~";
inline constexpr const char* kIns = "\x1b[2~";
inline constexpr const char* kDel = "\x1b[3~";
inline constexpr const char* kCtrlLeft = "\x1b[1;5D";
inline constexpr const char* kCtrlRight = "\x1b[1;5C";
inline constexpr const char* kCtrlHome = "\x1b[1;5H";
inline constexpr const char* kCtrlEnd = "\x1b[1;5F";

// F1 to F10.
inline std::string F(int n) {
  static const char* const kF[] = {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~",
                                   "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
  return n >= 1 && n <= 10 ? kF[n - 1] : "";
}
// Alt and a letter or digit, as terminals send it: Esc first.
inline std::string Alt(char c) { return std::string("\x1b") + c; }
// Ctrl and a letter.
inline std::string Ctrl(char c) { return std::string(1, static_cast<char>((c | 0x20) - 'a' + 1)); }
// A mouse press (or release) at a 1-based cell, SGR form: button 0 left, 1 middle, 2 right.
inline std::string Mouse(int row, int column, bool press, int button = 0) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) +
         (press ? "M" : "m");
}

}  // namespace e2e::keys
