// Number pictures, the text helpers and PeekByte.
#include "primitives/strings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/headless_host.h"
#include "platform/pc/bios_data.h"

namespace {

using namespace prim;

// Checks the text and number helpers by feeding them fixed texts and comparing whole results.
// FormatByPicture takes a number already turned into text, with a leading blank or minus sign, and
// lays it out in a field as wide as the picture, or gives an empty text if either is malformed.
// Texts with embedded zero bytes are built with an explicit length, as they would otherwise end at
// the first one. Only PeekByte needs an emulated machine.
struct PictureRow {
  const char* number;
  const char* picture;
  const char* result;
};

TEST(FormatByPicture, LaysNumbersOutByPicture) {
  // Halves round away from zero, so -.5 becomes -1. A number too wide for its picture gets '%' in
  // the first position and loses its leading part: 9.995 rounds to 10.00, five characters, and in
  // "#.##" becomes "%.00".
  const PictureRow rows[] = {
      {" 1234.5", "######.#", "  1234.5"},
      {"-3.456", "#####.##", "   -3.46"},
      {" 9.995", "##.##", "10.00"},
      {" 9.995", "#.##", "%.00"},
      {" 12.5", "###", " 13"},
      {" 12.5", "#####", "   13"},
      {" .25", "###.##", "  0.25"},
      {" .25", ".##", ".25"},
      {"-.5", "##", "-1"},
      {" 0", "###", "  0"},
      {" 1234567.8", "##########,.##", "  1,234,567.80"},
      {" 1234", "##,##", "1,234"},
      {" 12.5", "$$###.##", "  $12.50"},
      {" 12.5", "**$###.##", "***$12.50"},
      {" 5", "**###", "****5"},
      {" 42", "+###", " +42"},
      {"-42", "###", "-42"},
      {"-42", "##", "%2"},
      {" 1.5D+10", "############", " 15000000000"},
      {" 1.2345E-02", "#.###", "0.012"},
      {" 9.6E-03", "#.##", "0.01"},
      {" 1", "##x#", ""},
      // The pictures the form engine builds: "#" with "," and "." before the decimals,
      // "$$" over the first two positions of a currency field.
      {" 1234.5", "######,.##", "  1,234.50"},
      {" 1234.5", "$$####,.##", " $1,234.50"},
      {"-5", "$$####,.##", "    -$5.00"},
      {" 1234567.5", "$$####,.##", "%34,567.50"},
      {" 12345", "#####,", "12,345"},
      {" 123", "#####,", "   123"},
  };
  for (const PictureRow& r : rows) {
    EXPECT_EQ(FormatByPicture(r.number, r.picture), r.result)
        << "\"" << r.number << "\" by \"" << r.picture << "\"";
  }
}

// A lone "$" or "*" is refused, but a doubled one counts as two positions. In "$$" the text "$12"
// needs three, so it overflows to "%2".
TEST(FormatByPicture, InvalidPicturesGiveAnEmptyText) {
  for (const char* picture : {"", "+", "$##", "*##", "**$$##", "##-", "# #", "$", "*"})
    EXPECT_EQ(FormatByPicture(" 12", picture), "") << picture;
  EXPECT_EQ(FormatByPicture(" 12", "$$"), "%2");  // valid, two wide
  EXPECT_EQ(FormatByPicture(" 7", "**"), "*7");
}

TEST(FormatByPicture, TextsOutsideTheConversionsFormsNeverReadPastTheirEnd) {
  // Empty, a lone sign, and exponents cut short or with no digits: empty results.
  for (const char* number : {"", "-", " ", " .", " 1.5E", " 1.5E+", " 1.5E+1", " 1.5E+x1", " 1..5"})
    EXPECT_EQ(FormatByPicture(number, "####.##"), "") << "\"" << number << "\"";
  // A positive exponent smaller than the decimals and an exponent of -1 still shift the
  // point correctly.
  EXPECT_EQ(FormatByPicture(" 1.2345E+02", "####.##"), " 123.45");
  EXPECT_EQ(FormatByPicture(" 12.5E-01", "##.##"), " 1.25");
  // Every result is exactly as wide as its picture.
  EXPECT_EQ(FormatByPicture(" 99999999999999999999", "#####").size(), 5u);
}

TEST(TextHelpers, StripTrimAndTest) {
  EXPECT_EQ(StripBlanksOutsideQuotes("a \"b c\" d"), "a\"b c\"d");
  // A quote that is never closed protects the blanks up to the end of the text.
  EXPECT_EQ(StripBlanksOutsideQuotes("  \"  "), "\"  ");
  EXPECT_EQ(TrimRightBlanks(std::string("ab c \0 ", 7)), "ab c");
  EXPECT_EQ(TrimRightBlanks(std::string(" \0\0 ", 4)), "");
  EXPECT_EQ(IsBlankString(std::string(" \0 ", 3)), -1);
  EXPECT_EQ(IsBlankString(""), -1);
  EXPECT_EQ(IsBlankString("0"), 0);
}

TEST(TextHelpers, InPlaceRoutinesKeepTheLength) {
  std::string t = "ford f-150 st.louis  big";
  // Only a blank starts a new word: the letter after the dot in "st.louis" stays small.
  CapitalizeWords(t);
  EXPECT_EQ(t, "Ford F-150 St.louis  Big");
  std::string h = "\xC1\x41\xFF";
  StripHighBits(h);
  EXPECT_EQ(h, "AA\x7F");
  std::string c = std::string("a\tb\0c\x1F", 6);
  // Only the first character of the replacement is used, and an empty one stands for a blank, so
  // the length can't change.
  ReplaceControlChars(c, "?!");
  EXPECT_EQ(c, "a?b?c?");
  std::string d = "x\ny";
  ReplaceControlChars(d, "");
  EXPECT_EQ(d, "x y");
}

// The search goes on after the end of each match, so "AAAA" holds "AA" twice and not three times.
// "?" matches any one character, and case matters.
TEST(TextHelpers, CountPatternMatchesIsNonOverlapping) {
  EXPECT_EQ(CountPatternMatches("AAAA", "AA"), 2);
  EXPECT_EQ(CountPatternMatches("AAAA", "?"), 4);
  EXPECT_EQ(CountPatternMatches("abcabd", "ab?"), 2);
  EXPECT_EQ(CountPatternMatches("ABab", "ab"), 1);
  EXPECT_EQ(CountPatternMatches("ab", "abc"), 0);
  EXPECT_EQ(CountPatternMatches("", "a"), 0);
  EXPECT_EQ(CountPatternMatches("a", ""), 0);
}

TEST(IntegerHelpers, CodesLengthsAndLimits) {
  // The byte 0xE9 must come back as 233 and not as a negative char, which leaves -1 free to mean
  // an empty text.
  EXPECT_EQ(FirstCharCode("\xE9x"), 233);
  EXPECT_EQ(FirstCharCode(""), -1);
  EXPECT_EQ(StringLength(std::string(300, 'x')), 300);
  EXPECT_EQ(LargerInt(-3, 2), 2);
  EXPECT_EQ(SmallerInt(-3, 2), -3);
  EXPECT_EQ(ClampInt(5, 7, 9), 7);
  EXPECT_EQ(ClampInt(12, 7, 9), 9);
  EXPECT_EQ(ClampInt(8, 7, 9), 8);
}

TEST(PeekByte, ReadsTheBiosDataAreaOfTheMachine) {
  host::HeadlessPc pc;
  pc.machine().memory().write8(pc::bda::kSegment, pc::bda::kKeyboardFlags, pc::bda::kAlt | pc::bda::kNumLock);
  EXPECT_EQ(PeekByte(0x40, 0x17), pc::bda::kAlt | pc::bda::kNumLock);
  pc.machine().memory().write8(0xB800, 0, 0xFE);
  // A real-mode address is segment * 16 + offset, and 0xB0000 + 0x8000 equals 0xB8000.
  EXPECT_EQ(PeekByte(0xB000, 0x8000), 0xFE);  // the same real-mode address
}

}  // namespace
