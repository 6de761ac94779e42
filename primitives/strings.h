// Small text and integer routines shared by the form engine, the viewer, the menus and the
// programs, and FormatByPicture, the number layout of fixed-width amount and mileage
// fields. Texts are byte strings in code page 437. Routines that return a text return a
// new one; routines that work in place change the characters, never the length.
//
// A number picture, left to right: an optional "+" (a plus sign for numbers not negative);
// an optional "$$" (a "$" just left of the first digit; one integer position); an optional
// "**" (fill with "*" instead of blanks; two integer positions, replacing the count of a
// "$$" before it), which may be followed by one "$" (the currency sign as "$$" asks it);
// then any "#" (digit positions, integer before the first ".", decimal after it), ","
// (thousands separators when it is the only one; one integer position) and "." (the
// decimal point). Anything else, a lone "$" or "*", an empty picture or a lone "+" is
// invalid. The picture's length is the result's width.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace prim {

// The number text (sign position, digits with at most one ".", optional exponent "D" or
// "E", sign, two digits, as the run-time's number-to-text conversion writes it) laid out
// right-aligned in the picture's width, rounded half up to its decimals. A number that
// does not fit starts with "%" and shows the rightmost characters that fitted. An invalid
// picture, a number text without digits or with a broken exponent give an empty text.
std::string FormatByPicture(std::string_view number, std::string_view picture);

// The text without the blanks that stand outside double-quoted stretches (each double
// quote toggles, and is kept).
std::string StripBlanksOutsideQuotes(std::string_view text);
// The text without its trailing blanks and NUL characters.
std::string TrimRightBlanks(std::string_view text);
// -1 when the text is empty or holds only blanks and NULs, else 0.
int16_t IsBlankString(std::string_view text);
// In place: a to z that is the first character or follows a blank becomes A to Z.
void CapitalizeWords(std::string& text);
// In place: bit 7 of every character cleared.
void StripHighBits(std::string& text);
// In place: every character below 32 becomes the replacement's first character, or a
// blank when the replacement is empty.
void ReplaceControlChars(std::string& text, std::string_view replacement);
// Non-overlapping occurrences from the left, "?" matching any one character, case
// counting; 0 when either is empty or the pattern is longer than the text.
int16_t CountPatternMatches(std::string_view text, std::string_view pattern);
int StringLength(std::string_view text);
// The code (0 to 255) of the first character; -1 for an empty text.
int16_t FirstCharCode(std::string_view text);

int16_t LargerInt(int16_t a, int16_t b);
int16_t SmallerInt(int16_t a, int16_t b);
// low when value < low, else high when value > high, else value.
int16_t ClampInt(int16_t value, int16_t low, int16_t high);

// The byte at segment:offset of the machine's real-mode memory (the BIOS data area at
// 0040h and the like).
int16_t PeekByte(uint16_t segment, uint16_t offset);

}  // namespace prim
