// Code page 437, the PC's character set in text mode: the glyph the screen shows for each
// byte of video memory, and the way back from a typed Unicode character. Bytes 0 to 31 and
// 127 are glyphs here too (smileys, card suits, arrows), never control codes.
#pragma once
#include <cstdint>

namespace pc {

// The Unicode character that shows byte `b` (byte 0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t b);

// The byte 128 to 255 of code page 437 that shows `c`, or the ASCII byte for 32 to 126;
// -1 when the code page has no such character. Glyphs of the control range are not
// mapped back: a typed smiley must not become Ctrl-A.
int UnicodeToCp437(char32_t c);

}  // namespace pc
