// The run-time's number form: number text, items, text to number and pictures.
#include <gtest/gtest.h>

#include "platform/console/console.h"

namespace {

// Tables of values and expected texts pin down how numbers are written, read back and laid out in
// pictures. NumberText puts a blank or a minus in front, NumberItem adds a blank behind, Val turns
// text back into a number, and PictureText fits a value into a field of fixed width. The
// argument's type matters: doubles show up to 15 digits and the exponent letter D, singles 7
// digits and E.
TEST(NumberText, DoublesAndSingles) {
  // Digits are rounded to 15 before the form is chosen, so 0.1 + 0.2 shows as .3. 123456789012345
  // still fits, while 1e15 would need 16 digits and takes the exponent form. Zero never shows a
  // minus, even for -0.0.
  struct Case {
    double value;
    const char* text;
  } doubles[] = {
      {0, " 0"},
      {-0.0, " 0"},
      {-0.5, "-.5"},
      {0.25, " .25"},
      {1234.5, " 1234.5"},
      {9.995, " 9.995"},
      {-3.456e-05, "-3.456D-05"},
      {1e20, " 1D+20"},
      {1.5e10, " 15000000000"},
      {123456789012345.0, " 123456789012345"},  // 15 digits: still fixed
      {1e15, " 1D+15"},
      {0.01, " .01"},
      {0.0096, " 9.6D-03"},  // below .01: exponent form
      {1.0 / 3, " .333333333333333"},
      {0.1 + 0.2, " .3"},
      {-42, "-42"},
      {2.5e-300, " 2.5D-300"},
  };
  for (const Case& c : doubles) EXPECT_EQ(console::NumberText(c.value), c.text) << c.value;

  // The field must be a float to select the single-precision text; as a double, 1.0f / 3 would
  // show 15 digits. At seven digits 1234567 stays fixed, but 12345678 is rounded to 1.234568E+07.
  struct SingleCase {
    float value;
    const char* text;
  } singles[] = {
      {1e20f, " 1E+20"},
      {9.995f, " 9.995"},
      {1.0f / 3, " .3333333"},
      {1234567.f, " 1234567"},
      {12345678.f, " 1.234568E+07"},
      {-0.5f, "-.5"},
  };
  for (const SingleCase& c : singles) EXPECT_EQ(console::NumberText(c.value), c.text) << c.value;

  EXPECT_EQ(console::NumberText(int32_t{0}), " 0");
  EXPECT_EQ(console::NumberText(int32_t{-32768}), "-32768");
  EXPECT_EQ(console::NumberText(int16_t{42}), " 42");
  // A value beyond the 32-bit signed range must neither wrap to a negative number nor switch to an
  // exponent.
  EXPECT_EQ(console::NumberText(size_t{4000000000u}), " 4000000000");
  EXPECT_EQ(console::NumberItem(int64_t{-5}), "-5 ");
}

TEST(NumberItem, HasTheTrailingBlank) {
  EXPECT_EQ(console::NumberItem(5), " 5 ");
  EXPECT_EQ(console::NumberItem(-0.5), "-.5 ");
  EXPECT_EQ(console::NumberItem(1e20f), " 1E+20 ");
}

// Val reads the longest number at the start and ignores the rest: "1.2.3" stops at the second
// point, "3-4" at the minus, and "1e" drops an exponent without digits. Leading blanks are
// skipped, D and E both mark an exponent, and text with no digits gives 0.
TEST(Val, ReadsSignDigitsPointAndExponent) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12.5", 12.5},   {"  -3e2", -300}, {" .5x", 0.5},   {" 1D+3", 1000},
      {"abc", 0},       {"", 0},          {"+7", 7},       {"1e", 1},
      {"-.5e-1", -0.05}, {"9.995", 9.995}, {"1.2.3", 1.2}, {"-", 0},
      {"3-4", 3},       {" -3.456D-05", -3.456e-05},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(console::Val(c.text), c.value) << c.text;
  // What the run-time writes, it reads back.
  for (double v : {9.995, -3.456e-05, 1e20, 0.25, 123456789012345.0})
    EXPECT_DOUBLE_EQ(console::Val(console::NumberText(v)), v);
}

// The field is as wide as its picture, commas and point included, and the sign uses a position.
// Halves round away from zero, so -7.5 gives -8. In "##", 99.5 becomes 100, three characters for
// two places, hence "%100". A value that rounds to zero loses its minus, as -0.001 does, and text
// around the field, like "PAGE ", is copied.
TEST(PictureText, ExactWidthRoundedAndGrouped) {
  struct Case {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"######.#", 1234.5, "  1234.5"},
      {"######.#", 12345.66, " 12345.7"},
      {"######.#", 0, "     0.0"},
      {"###,###.##", 1234.5, "  1,234.50"},
      {"###,###.##", 123456.789, "123,456.79"},
      {"###,###.##", 9.995, "     10.00"},  // rounds on the digits shown, not the binary value
      {"####.###", 0.1235, "   0.124"},
      {"####", 42, "  42"},
      {"####", -7.5, "  -8"},
      {"##", 99.5, "%100"},  // does not fit: "%" and the whole number
      {"#.##", -42, "%-42.00"},
      {".##", 0.25, ".25"},
      {"##.##", -0.001, " 0.00"},
      {"PAGE ####", 3, "PAGE    3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(console::PictureText(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

}  // namespace
