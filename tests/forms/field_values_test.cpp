// Field values: reading numbers from field texts, laying them out, completing dates, the
// checked store into the PackedRecord with its blank sentinels and saturation, and the
// texts made again from a PackedRecord.
#include "forms/field_values.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "platform/host/headless_host.h"
#include "primitives/dates.h"
#include "tests/forms/form_fixture.h"

namespace {

using form_test::Bytes;
using form_test::Field;

// A form built in memory as LoadFormFile would leave it, PackedRecord blank.
struct MemoryForm {
  // Record 0 is the form's header and fields count from 1, so the table has one entry more than
  // there are fields. Row 0 of text likewise belongs to the form: its column 0 is the
  // PackedRecord.
  forms::FieldTable table;
  forms::FormText text;
  explicit MemoryForm(const std::vector<Field>& fields) : table(fields.size() + 1), text(static_cast<int>(fields.size()), 2) {
    // The header's BufferPosition holds the number of fields, not a place in the record.
    table[0].BufferPosition = static_cast<int16_t>(fields.size());
    int16_t position = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
      table[i + 1] = form_test::Record(fields[i]);
      table[i + 1].BufferPosition = position;
      // Places are 1-based and follow one another without gaps: storage lengths 2 and 4 give
      // positions 1 and 3, and leave position at 7.
      position = static_cast<int16_t>(position + fields[i].storage);
    }
    // The header's FieldRow takes the record's total length, one less than the next free position:
    // 6 for lengths 2 and 4.
    table[0].FieldRow = static_cast<int16_t>(position - 1);
    text(0, 0) = std::string(static_cast<size_t>(position - 1), ' ');
  }
  // Packs field i holding `t`; returns RangeError.
  int16_t Pack(int i, const std::string& t) {
    text(i, 0) = t;
    // Neither 0 nor -1, so a call that left the error unset would fail the comparison in the
    // tests.
    int16_t error = 99;
    forms::PackFieldValue(static_cast<int16_t>(i), text, table, error);
    return error;
  }
  std::string Stored(int i) const {
    const auto& f = table[static_cast<size_t>(i)];
    // BufferPosition counts from 1 and substr from 0, hence the subtraction.
    return text(0, 0).substr(static_cast<size_t>(f.BufferPosition - 1), static_cast<size_t>(f.StorageLength));
  }
};

template <class T>
std::string Image(T v) {
  // The value's bytes as they lie in memory, for comparison with what Stored cuts out of the
  // record.
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return s;
}

// The third column is the overflow flag: -1 when the number cannot be held, and the value is then
// 0. Letters that start no exponent are skipped, so 12a3 reads as 123, while a second point ends
// the number, so 1.2.3 reads as 1.2. 25E307 is 2.5E308 and overflows, although its exponent alone
// would fit.
TEST(ParseNumberText, Table) {
  struct Case {
    const char* text;
    double value;
    int16_t bad;
  } const cases[] = {
      {"1,234.50", 1234.5, 0},     {"12a3", 123, 0},          {"1E999", 0, -1},
      {"1.5E308", 1.5e308, 0},     {"1.8E308", 0, -1},        {"25E307", 0, -1},
      {"  -42  ", -42, 0},         {"", 0, 0},                {"3.5D2", 350, 0},
      {"1.2.3", 1.2, 0},           {"+-+5", 0, 0},            {"E5", 5, 0},
      {"-1,000,000", -1e6, 0},     {"12e-400", 0, -1},
  };
  for (const Case& c : cases) {
    // Preset to a value that is neither result, so the parser has to set the flag itself.
    int16_t bad = 7;
    double v = forms::ParseNumberText(c.text, bad);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(bad, c.bad) << c.text;
  }
  // The limit on digits has to hold for plain digits too, where no exponent announces the size.
  std::string huge(400, '9');
  int16_t bad = 0;
  EXPECT_EQ(forms::ParseNumberText(huge + ".5", bad), 0);
  EXPECT_EQ(bad, -1) << "more than 308 digits before the point";
}

class FieldValueTest : public ::testing::Test {
 protected:
  host::HeadlessPc pc_;
};

// Field takes type, row, first column, last column and storage length. The width of the text comes
// from the two columns, so 1 to 10 gives ten characters. A number too wide for its field shows a
// percent sign and its last digits: 12345 in three columns becomes %45.
TEST_F(FieldValueTest, NumberLayoutByPicture) {
  struct Case {
    const char* name;
    Field field;
    double value;
    const char* text;
  } const cases[] = {
      {"two decimals", Field(forms::DoubleRealField, 1, 1, 10, 8).Decimals(2), 1234.5, "  1,234.50"},
      {"currency dollar", Field(forms::CurrencyField, 1, 1, 10, 8).Decimals(2), 1234.5, " $1,234.50"},
      {"currency DM", Field(forms::CurrencyField, 1, 1, 10, 8).Decimals(2).Currency("DM"), 12.5, "    DM 12.50"},
      {"currency holding $", Field(forms::CurrencyField, 1, 1, 10, 8).Decimals(2).Currency("US$"), 12.5, "    $12.50"},
      {"one-letter symbol", Field(forms::CurrencyField, 1, 1, 10, 8).Decimals(2).Currency("L"), 12.5, "    L12.50"},
      {"no picture", Field(forms::SingleRealField, 1, 1, 8, 4).Decimals(-1), 3.5, "     3.5"},
      {"integer picture", Field(forms::IntegerField, 1, 1, 6, 2), 50, "    50"},
      {"too wide for the field", Field(forms::IntegerField, 1, 1, 3, 2), 12345, "%45"},
  };
  for (const Case& c : cases) {
    // FormatNumberField gets a text that already has the field's width, and the result is compared
    // at that width.
    std::string t(static_cast<size_t>(c.field.last - c.field.first + 1), ' ');
    forms::FormatNumberField(c.value, form_test::Record(c.field), t);
    std::string expected = c.text;
    expected.resize(t.size(), ' ');
    // The DM row is compared at the field's ten columns: two blanks, the symbol, a blank and the
    // five characters of 12.50.
    if (std::string(c.name) == "currency DM") expected = "  DM 12.50";
    EXPECT_EQ(t, expected) << c.name;
  }
}

// One-digit parts get a leading zero, slashes become dashes, and a two-digit year gets 19 in
// front, so 89 becomes 1989. A year of just 19 or 20 is left alone because it may be a century
// still being typed.
TEST_F(FieldValueTest, DateTextsAreCompleted) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"5 - 7-89  ", "05-07-1989"}, {"12-25-1990", "12-25-1990"}, {"  -  -19  ", "  -  -19  "},
      {"1 /2 /5   ", "01-02-195 "}, {"12-05-89  ", "12-05-1989"}, {"03-04-20  ", "03-04-20  "},
  };
  for (const Case& c : cases) {
    // NormalizeDateText changes its argument in place, so it works on a copy of the case's text.
    std::string t = c.in;
    forms::NormalizeDateText(t);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

// The limits 1 to 9 leave out 0 on purpose: a blank treated as the number 0 would be refused, so
// an error of 0 shows that blanks pass by the range check.
TEST_F(FieldValueTest, BlankNumberFieldsStoreTheirSentinels) {
  MemoryForm form({Field(forms::IntegerField, 1, 1, 6, 2).Limits(1, 9),
                   Field(forms::LongIntegerField, 2, 1, 10, 4).Limits(1, 9),
                   Field(forms::SingleRealField, 3, 1, 10, 4).Limits(1, 9),
                   Field(forms::DoubleRealField, 4, 1, 10, 8).Limits(1, 9),
                   Field(forms::CurrencyField, 5, 1, 10, 8).Limits(1, 9),
                   Field(forms::DateField, 6, 1, 10, 2).Limits(1, 9)});
  // Three blanks and a zero byte, shorter than the fields, still count as blank.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(form.Pack(i, std::string(3, ' ') + std::string(1, '\0')), 0) << i;
  EXPECT_EQ(form.Pack(6, "  -  -20  "), 0) << "a blank date started in this century is blank too";
  // Low byte first this is -32767, which differs from the -32768 that a saturated integer stores.
  EXPECT_EQ(form.Stored(6), Bytes({0x01, 0x80}));
  EXPECT_EQ(form.Pack(6, "  -  -19  "), 0) << "a blank date is accepted as blank";
  EXPECT_EQ(form.Stored(1), Bytes({0x01, 0x80}));
  EXPECT_EQ(form.Stored(2), Bytes({0x01, 0x00, 0x00, 0x80}));
  EXPECT_EQ(form.Stored(3), Bytes({0xFD, 0xFF, 0x7F, 0xFF}));
  EXPECT_EQ(form.Stored(4), Bytes({0xE2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF}));
  EXPECT_EQ(form.Stored(5), form.Stored(4));
  EXPECT_EQ(form.Stored(6), Bytes({0x01, 0x80}));

  // A last of 0 asks for the fields up to the end of the form, and the call reports the number it
  // used, here 6.
  int16_t first = 1, last = 0;
  // Leftover text makes sure that the blanks checked below come from the record.
  for (int i = 1; i <= 6; ++i) form.text(i, 0) = "junk";
  forms::UnpackFormBuffer(first, last, form.text, form.table);
  EXPECT_EQ(last, 6);
  EXPECT_EQ(form.text(1, 0), "      ");
  EXPECT_EQ(form.text(4, 0), std::string(10, ' '));
  // The sentinel does not keep the century that was typed, so a blank date comes back with 19.
  EXPECT_EQ(form.text(6, 0), "  -  -19  ");
}

// A refused value leaves both sides alone: the text stays as typed, left-aligned, and the record
// keeps its old bytes. An accepted one is laid out again, so 50 moves to the right edge.
TEST_F(FieldValueTest, RangeCheckRefusesAndKeepsTheText) {
  MemoryForm form({Field(forms::IntegerField, 1, 1, 6, 2).Limits(0, 100)});
  EXPECT_EQ(form.Pack(1, "150   "), -1);
  EXPECT_EQ(form.text(1, 0), "150   ");
  EXPECT_EQ(form.Stored(1), "  ") << "nothing stored";
  EXPECT_EQ(form.Pack(1, "50    "), 0);
  EXPECT_EQ(form.text(1, 0), "    50");
  EXPECT_EQ(form.Stored(1), Bytes({50, 0}));
  EXPECT_EQ(form.Pack(1, "abc   "), 0) << "an unreadable number counts as 0";
  EXPECT_EQ(form.Stored(1), Bytes({0, 0}));
}

TEST_F(FieldValueTest, NarrowingSaturates) {
  // Limits that allow more than each stored type holds.
  MemoryForm form({Field(forms::IntegerField, 1, 1, 8, 2).Limits(-1e308, 1e308),
                   Field(forms::LongIntegerField, 2, 1, 14, 4).Limits(-1e308, 1e308),
                   Field(forms::SingleRealField, 3, 1, 20, 4).Decimals(-1).Limits(-1e308, 1e308)});
  // 99999 passes the wide limits but not an int16. Cutting off the high bits would give -31073,
  // while the store is expected to stop at 32767.
  form.Pack(1, "99999");
  EXPECT_EQ(form.Stored(1), Image<int16_t>(32767));
  form.Pack(1, "-99999");
  EXPECT_EQ(form.Stored(1), Image<int16_t>(-32768));
  form.Pack(2, "9999999999");
  EXPECT_EQ(form.Stored(2), Image<int32_t>(2147483647));
  form.Pack(2, "-9999999999");
  EXPECT_EQ(form.Stored(2), Image<int32_t>(INT32_MIN));
  // 1E300 fits a double but is far above the largest float, so the float's own limit is stored
  // instead of an infinity.
  form.Pack(3, "1E300");
  EXPECT_EQ(form.Stored(3), Image<float>(FLT_MAX));
  form.Pack(3, "-1E300");
  EXPECT_EQ(form.Stored(3), Image<float>(-FLT_MAX));
}

// The fields take positions 1 to 3, 4 to 5 and 6 to 15, but the record is cut to 7 characters.
// Field 1 keeps ABC, field 2 the first two bytes of its eight-byte image, and field 3 finds room
// for just the digits 12.
TEST_F(FieldValueTest, StoresStayInsideTheirPlace) {
  // Storage shorter than the type's image and than the text, and a PackedRecord cut short.
  MemoryForm form({Field(forms::TextField, 1, 1, 10, 3), Field(forms::DoubleRealField, 2, 1, 10, 2),
                   Field(forms::PhoneField, 3, 1, 14, 10)});
  form.text(0, 0) = std::string(5, '.') + "|";  // ends inside field 3... and before it
  form.text(0, 0).resize(7, '#');
  form.Pack(1, "ABCDEFGHIJ");
  form.Pack(2, "      2.25");
  form.Pack(3, "(123) 456-7890");
  // The expected part is cut from the full image, because the field's storage length is 2.
  const std::string two = Image<double>(2.25).substr(0, 2);
  EXPECT_EQ(form.text(0, 0), "ABC" + two + "12") << "each store cut at its length and the record's end";
}

TEST_F(FieldValueTest, DatesAreCheckedAgainstTheirText) {
  // The limits are built around this day number: ten days each way lets 12-05-1989 in and keeps
  // 12-30-1989, 25 days later, out.
  const int16_t day = prim::DateToDayNumber("12-05-1989");
  MemoryForm form({Field(forms::DateField, 1, 1, 10, 2).Limits(day - 10, day + 10),
                   Field(forms::DayFirstDateField, 2, 1, 10, 2).Limits(-30000, 30000)});
  EXPECT_EQ(form.Pack(1, "02-31-1990"), -1) << "an impossible day";
  EXPECT_EQ(form.Pack(1, "12-05-89  "), 0);
  EXPECT_EQ(form.text(1, 0), "12-05-1989");
  EXPECT_EQ(form.Stored(1), Image<int16_t>(day));
  EXPECT_EQ(form.Pack(1, "12-30-1989"), -1) << "beyond the upper limit";
  EXPECT_EQ(form.Pack(1, "ab-cd-1989"), -1) << "unreadable";
  EXPECT_EQ(form.Pack(2, "5 -12-1989"), 0);
  EXPECT_EQ(form.text(2, 0), "05-12-1989");
  // Field 2 reads the day first, so 05-12-1989 is the same 5 December and must give the same
  // number as field 1.
  EXPECT_EQ(form.Stored(2), Image<int16_t>(day));
}

TEST_F(FieldValueTest, TemplatedAndTextTypesRoundTrip) {
  MemoryForm form({Field(forms::PhoneField, 1, 1, 14, 10), Field(forms::SocialSecurityField, 2, 1, 11, 9),
                   Field(forms::ZipCodeField, 3, 1, 10, 9), Field(forms::CapitalizedField, 4, 1, 12, 12),
                   Field(forms::UpperCaseField, 5, 1, 5, 5), Field(forms::LetterChoiceField, 6, 1, 1, 1),
                   Field(forms::CalculatedField, 7, 1, 6, 2).Rows(forms::IntegerField)});
  // The punctuation stays out of the record: 14 characters on the screen become 10 stored ones.
  form.Pack(1, "(12 ) 456-78 0");
  EXPECT_EQ(form.Stored(1), "12 45678 0") << "blanks kept where no digit was typed";
  form.Pack(2, "123-45-6789");
  form.Pack(3, "12345-6789");
  form.Pack(4, "ann de boer ");
  EXPECT_EQ(form.text(4, 0), "Ann De Boer ");
  form.Pack(5, "abc12");
  EXPECT_EQ(form.Stored(5), "ABC12");
  form.Pack(6, "Y");
  // Rows fills LastRow, which for a calculated field names the type it is stored as, here a
  // two-byte integer.
  form.Pack(7, "  7");
  EXPECT_EQ(form.Stored(7), Bytes({7, 0})) << "stored by the type in LastRow";

  // Entry 0 is a filler, so the index is the field number.
  const std::vector<std::string> shown = {"", "(12 ) 456-78 0", "123-45-6789", "12345-6789",
                                          "Ann De Boer ", "ABC12", "Y", "     7"};
  for (int i = 1; i <= 7; ++i) form.text(i, 0).clear();
  // A first of 0 is raised to 1, since row 0 is the record and not a field.
  int16_t first = 0, last = 7;
  forms::UnpackFormBuffer(first, last, form.text, form.table);
  EXPECT_EQ(first, 1);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(form.text(i, 0), shown[static_cast<size_t>(i)]) << i;
}

// The template is laid over the text and does not push it along: in 0102  89 the third and sixth
// characters give way to dashes. The zip code loses its 6 the same way, and the phone number its
// 4. Longer text is cut at the field's width.
TEST_F(FieldValueTest, FittingPutsInTheTemplate) {
  struct Case {
    Field field;
    const char* in;
    const char* out;
  } const cases[] = {
      {Field(forms::DateField, 1, 1, 10, 2), "", "  -  -19  "},
      {Field(forms::DateField, 1, 1, 10, 2), "0102  89", "01-2 -89  "},
      {Field(forms::PhoneField, 1, 1, 14, 10), "x1234567890123456", "(123)5678-0123"},
      {Field(forms::SocialSecurityField, 1, 1, 11, 9), "", "   -  -    "},
      {Field(forms::ZipCodeField, 1, 1, 10, 9), "1234567890", "12345-7890"},
      {Field(forms::TextField, 1, 1, 5, 5), "ABCDEFG", "ABCDE"},
  };
  for (const Case& c : cases) {
    std::string t = c.in;
    forms::FitFieldText(t, form_test::Record(c.field));
    EXPECT_EQ(t, c.out) << c.in;
  }
}

}  // namespace
