// Source text and screen bytes: UTF-8 characters as the code page 437 bytes the screen
// shows them with, and back. Byte 0 is written as U+2400 (the NUL symbol), since the blank
// stands for byte 32.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formtool {

// The characters of a UTF-8 text; false at a malformed sequence.
bool DecodeUtf8(std::string_view text, std::vector<char32_t>& out);
std::string EncodeUtf8(char32_t c);

// The byte that shows `c`, or -1 when the code page has no such glyph.
int ByteForGlyph(char32_t c);
char32_t GlyphForByte(uint8_t b);

// Code page 437 bytes of a UTF-8 text; false when a character has no byte.
bool TextToBytes(std::string_view text, std::string& bytes);
std::string BytesToText(std::string_view bytes);

}  // namespace formtool
