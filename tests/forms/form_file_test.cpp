// Loading form definition files: names, buffer positions, help and formula sections,
// chained pages, LastFormField, and damaged files refused with an I/O error number before
// anything reaches the caller's arrays.
#include "forms/form_file.h"

#include <gtest/gtest.h>

#include "forms/form_hooks.h"
#include "primitives/dosfile.h"
#include "tests/forms/form_fixture.h"

namespace {

using form_test::Field;
using form_test::FormBytes;
using form_test::Load;
using form_test::Section;

// Name (15 wide), amount (10 wide, 8 stored), count (6 wide, 2 stored).
std::vector<Field> ThreeFields() {
  // Storage lengths 15, 8 and 2 add up to 25 buffer bytes; the expected positions and most damaged
  // cases below are derived from these three fields.
  return {Field(forms::TextField, 3, 10, 24, 15), Field(forms::DoubleRealField, 5, 10, 19, 8),
          Field(forms::IntegerField, 7, 10, 15, 2)};
}

class FormFileTest : public ::testing::Test {
 protected:
  // A new fixture object is built for each test, so form files written by one test go through that
  // test's own dir_ and pc_.
  host::HeadlessPc pc_;
  form_test::ScratchDir dir_;
};

TEST_F(FormFileTest, NameWithoutPointGetsFrmAndNameWithPointIsKept) {
  // The name is written with FRM in capitals but built as "VELMHIST.Frm", so the count of 3 also
  // relies on the open not being strict about case.
  dir_.Write("VELMHIST.FRM", FormBytes(ThreeFields()));
  dir_.Write("FORM.DEF", FormBytes({Field(forms::TextField, 1, 1, 5, 5)}));
  EXPECT_EQ(forms::FormFileName("VELMHIST"), "VELMHIST.Frm");
  EXPECT_EQ(forms::CountFormFields("VELMHIST"), 3);
  EXPECT_EQ(forms::CountFormFields("FORM.DEF"), 1);
  // Without a point the name becomes FORM.Frm, which was not written; FORM.DEF must not be picked
  // up instead.
  EXPECT_EQ(forms::CountFormFields("FORM"), 0);
  // Slot 0 holds the page header, so one field needs a table of 2, while the text has one row per
  // field.
  forms::FieldTable table(2);
  forms::FormText text(1, 2);
  forms::LoadFormFile("FORM", 0, table, text);
  EXPECT_EQ(prim::GetIoErrorNumber(), prim::kIoFileNotFound);
  EXPECT_EQ(table[1].FieldType, 0) << "a failed open changes nothing";
}

TEST_F(FormFileTest, ShortFilesCountNothing) {
  // The count is a two-byte signed number at the start of the file: here it is absent, half
  // present, and -1. All three must give 0, since callers such as Load size their arrays from the
  // result.
  dir_.Write("EMPTY.Frm", std::vector<uint8_t>{});
  dir_.Write("ONE.Frm", std::vector<uint8_t>{3});
  dir_.Write("NEG.Frm", std::vector<uint8_t>{0xFF, 0xFF});
  EXPECT_EQ(forms::CountFormFields("EMPTY"), 0);
  EXPECT_EQ(forms::CountFormFields("ONE"), 0);
  EXPECT_EQ(forms::CountFormFields("NEG"), 0);
}

TEST_F(FormFileTest, PositionsFollowStorageLengthsAndFileEndsBehindRecords) {
  dir_.Write("F3.Frm", FormBytes(ThreeFields()));
  auto form = Load("F3");
  ASSERT_EQ(form.ioError, 0);
  // Record leaves BufferPosition unset, so the loader has to work out positions itself: each is
  // the one before plus its storage length, counted from 1. That gives 1, 1 + 15 = 16 and 16 + 8 =
  // 24, and the last byte used is 24 + 2 - 1 = 25.
  EXPECT_EQ(form.table[1].BufferPosition, 1);
  EXPECT_EQ(form.table[2].BufferPosition, 16);
  EXPECT_EQ(form.table[3].BufferPosition, 24);
  EXPECT_EQ(forms::BufferLength(form.table), 25);
  EXPECT_EQ(forms::PageFieldCount(form.table[0]), 3);
  EXPECT_EQ(form.table[2].FirstColumn, 10);
  EXPECT_EQ(form.table[2].LastColumn, 19);
  // With no sections behind the records, both text columns must come back empty.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(form.text(i, 1), "");
    EXPECT_EQ(form.text(i, 2), "");
  }
}

TEST_F(FormFileTest, SectionsFillHelpAndFormulas) {
  // Only the difference is checked, because the counter may already hold calls from earlier loads.
  const int before = forms::PrepareFormulaHookCalls();
  // An H section fills text column 1 and an F section column 2, one line per field in field order.
  // An empty line still uses up its field's turn, which is why "third help" and "C" belong to
  // field 3.
  dir_.Write("S.Frm", FormBytes(ThreeFields(), {{'H', {"first help", "", "third help"}},
                                                {'F', {"A+B", "", "C\x1A"}},
                                                {'H', {"new 1", "new 2", "new 3"}}}));
  auto form = Load("S");
  ASSERT_EQ(form.ioError, 0);
  EXPECT_EQ(form.text(1, 1), "new 1") << "the later help section replaces the earlier";
  EXPECT_EQ(form.text(3, 1), "new 3");
  EXPECT_EQ(form.text(1, 2), "A+B");
  EXPECT_EQ(form.text(2, 2), "") << "an empty formula line";
  EXPECT_EQ(form.text(3, 2), "C") << "a final end-of-file mark is dropped";
  EXPECT_EQ(forms::PrepareFormulaHookCalls() - before, 2) << "not called for the empty formula";
}

TEST_F(FormFileTest, SectionCutShortKeepsWhatWasRead) {
  auto bytes = FormBytes(ThreeFields(), {{'H', {"one", "two"}}});
  form_test::Append(bytes, "thr");  // last line without its end
  dir_.Write("CUT.Frm", bytes);
  auto form = Load("CUT");
  EXPECT_EQ(form.ioError, 0);
  EXPECT_EQ(form.text(2, 1), "two");
  EXPECT_EQ(form.text(3, 1), "thr");
}

TEST_F(FormFileTest, OverlongLineEndsItsSection) {
  // The 200 characters split into 194 kept as help, one taken as the marker, and 5 left over for
  // the next section. It is the third help line, so no other help text is lost. The file then ends
  // after one formula, which is not an error.
  std::string longLine(200, 'x');
  longLine[194] = 'F';  // character 195: taken as the next section's marker
  dir_.Write("LONG.Frm", FormBytes(ThreeFields(), {{'H', {"a", "b", longLine}}}));
  auto form = Load("LONG");
  EXPECT_EQ(form.ioError, 0);
  EXPECT_EQ(form.text(3, 1), std::string(194, 'x'));
  EXPECT_EQ(form.text(1, 2), "xxxxx") << "the rest of the line is the first formula";
}

TEST_F(FormFileTest, SecondPageChainsBehindTheFirst) {
  dir_.Write("P1.Frm", FormBytes(ThreeFields()));
  dir_.Write("P2.Frm", FormBytes({Field(forms::TextField, 3, 10, 19, 10), Field(forms::IntegerField, 5, 10, 15, 2)},
                                 {{'H', {"p2 a", "p2 b"}}}));
  // Both pages share one table: header 0 with fields 1 to 3, then header 4 with fields 5 and 6.
  // Text rows use the same field numbers, so row 4 belongs to no field.
  forms::FieldTable table(7);
  forms::FormText text(6, 2);
  forms::LoadFormFile("P1", 0, table, text);
  ASSERT_EQ(prim::GetIoErrorNumber(), 0);
  forms::LoadFormFile("P2", 4, table, text);
  ASSERT_EQ(prim::GetIoErrorNumber(), 0);
  EXPECT_EQ(forms::PageFieldCount(table[4]), 2);
  // Positions run on from the first page, which ends at byte 25: 26, then 26 + 10 = 36, and a
  // total of 36 + 2 - 1 = 37.
  EXPECT_EQ(table[5].BufferPosition, 26);
  EXPECT_EQ(table[6].BufferPosition, 36);
  EXPECT_EQ(forms::BufferLength(table), 37);
  EXPECT_EQ(text(5, 1), "p2 a");
  // The chain goes from header 0 over 3 fields to header 4, and over 2 more to slot 7, which is
  // outside the table, so 6 is the last field.
  EXPECT_EQ(forms::LastFormField(table), 6);

  table.resize(8);  // a slot 7 with a count of 0 ends the chain as well
  EXPECT_EQ(forms::LastFormField(table), 6);
  // Now slot 4 is gone, so the walk has to stop after the first page without reading past the
  // table.
  table.resize(4);
  EXPECT_EQ(forms::LastFormField(table), 3);
}

TEST_F(FormFileTest, FormTextWithoutHelpColumnsStillLoads) {
  dir_.Write("C0.Frm", FormBytes(ThreeFields(), {{'H', {"a", "b", "c"}}, {'F', {"x", "y", "z"}}}));
  // Zero text columns leave nowhere to store the help and formula lines, yet the sections must not
  // make the load fail.
  auto form = Load("C0", 0);
  EXPECT_EQ(form.ioError, 0);
  EXPECT_EQ(form.table[3].BufferPosition, 24);
}

// Damaged files: the load fails with an error number and the arrays stay as they were.
TEST_F(FormFileTest, MalformedFilesAreRefused) {
  // Each call changes a fresh copy of the three good fields, so a case differs from a loadable
  // file only by its own change.
  auto with = [](auto change) {
    auto fields = ThreeFields();
    change(fields);
    return FormBytes(fields);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int16_t error;
  };
  auto cutBlock = FormBytes(ThreeFields());
  // Records are 64 bytes, so this keeps the header, two whole fields and 10 bytes of the third.
  cutBlock.resize(64 * 3 + 10);
  // Missing bytes give kIoEndOfData, while complete but unacceptable values give kIoBadFormFile.
  // In the last case the third field would start at 1 + 32000 + 1000 = 33001, more than a 16-bit
  // position can hold.
  const Case cases[] = {
      {"count 0", FormBytes(ThreeFields(), {}, int16_t{0}), forms::kIoBadFormFile},
      {"negative count", FormBytes(ThreeFields(), {}, int16_t{-2}), forms::kIoBadFormFile},
      {"count beyond the arrays", FormBytes({ThreeFields()[0], ThreeFields()[1], ThreeFields()[2],
                                             ThreeFields()[0]}), forms::kIoBadFormFile},
      {"record block cut short", cutBlock, prim::kIoEndOfData},
      {"header only", {3, 0}, prim::kIoEndOfData},
      {"row 0", with([](auto& f) { f[1].row = 0; }), forms::kIoBadFormFile},
      {"row 51", with([](auto& f) { f[1].row = 51; }), forms::kIoBadFormFile},
      {"column 81", with([](auto& f) { f[0].last = 81; }), forms::kIoBadFormFile},
      {"last column before first", with([](auto& f) { f[2].last = 9; }), forms::kIoBadFormFile},
      {"negative storage", with([](auto& f) { f[1].storage = -8; }), forms::kIoBadFormFile},
      {"unknown type 12", with([](auto& f) { f[1].type = 12; }), forms::kIoBadFormFile},
      {"type 0 among the fields", with([](auto& f) { f[1].type = 0; }), forms::kIoBadFormFile},
      {"calculated by an unknown type", with([](auto& f) { f[1].type = 11; f[1].lastRow = 99; }),
       forms::kIoBadFormFile},
      {"date field 8 wide", with([](auto& f) { f[1] = Field(forms::DateField, 5, 10, 17, 2); }),
       forms::kIoBadFormFile},
      {"phone field 10 wide", with([](auto& f) { f[1] = Field(forms::PhoneField, 5, 10, 19, 10); }),
       forms::kIoBadFormFile},
      {"notes field 1 wide", with([](auto& f) { f[1] = Field(forms::NotesField, 5, 10, 10, 0).Rows(8); }),
       forms::kIoBadFormFile},
      {"notes area ending above its row", with([](auto& f) { f[1] = Field(forms::NotesField, 5, 10, 30, 0).Rows(4); }),
       forms::kIoBadFormFile},
      {"positions beyond 32767", with([](auto& f) { f[0].storage = 32000; f[1].storage = 1000; }),
       forms::kIoBadFormFile},
  };
  for (const Case& c : cases) {
    dir_.Write("BAD.Frm", c.bytes);
    forms::FieldTable table(4);
    // The 99 and "kept" are marks that a partial load would overwrite. A fault in a late record
    // must therefore be found before earlier ones are stored.
    table[2].FieldRow = 99;
    forms::FormText text(3, 2);
    text(1, 1) = "kept";
    forms::LoadFormFile("BAD", 0, table, text);
    EXPECT_EQ(prim::GetIoErrorNumber(), c.error) << c.name;
    EXPECT_EQ(table[2].FieldRow, 99) << c.name;
    EXPECT_EQ(table[0].BufferPosition, 0) << c.name;
    EXPECT_EQ(text(1, 1), "kept") << c.name;
  }
}

TEST_F(FormFileTest, ChainedPageBeyondTheArraysIsRefused) {
  dir_.Write("P.Frm", FormBytes(ThreeFields()));
  // The file itself is good, but a header in slot 4 needs fields in 5 to 7 and the table ends at
  // 5. A start slot of -1 is refused in the same way.
  forms::FieldTable table(6);
  forms::FormText text(5, 2);
  forms::LoadFormFile("P", 4, table, text);
  EXPECT_EQ(prim::GetIoErrorNumber(), forms::kIoBadFormFile);
  forms::LoadFormFile("P", -1, table, text);
  EXPECT_EQ(prim::GetIoErrorNumber(), forms::kIoBadFormFile);
}

TEST_F(FormFileTest, RecordBytesRoundTrip) {
  Field f = Field(forms::CurrencyField, 12, 20, 31, 8)
                .Protect(-1).Limits(0.5, 99999.75).Decimals(2).Param("Y N").Currency("DM");
  auto record = form_test::Record(f);
  auto bytes = forms::FieldRecordBytes(record);
  // Fixed offsets pin the layout on disk; a round trip alone would still pass if both directions
  // shared the same wrong offset. Protected is -1, so its low byte at 36 is 0xFF.
  EXPECT_EQ(bytes[2], 12);
  EXPECT_EQ(bytes[10], forms::CurrencyField);
  EXPECT_EQ(bytes[12], 'Y');
  EXPECT_EQ(bytes[36], 0xFF);
  EXPECT_EQ(bytes[56], 'D');
  auto back = forms::FieldRecordFromBytes(bytes);
  // 99999.75 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(back.UpperLimit, 99999.75);
  EXPECT_EQ(back.DecimalPlaces, 2);
  EXPECT_EQ(forms::FieldRecordBytes(back), bytes);
}

}  // namespace
