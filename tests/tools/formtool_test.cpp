// The form designer: the sample form's source made into NAME.Frm and NAME.SCR, those shown
// and read back by the form engine's own routines, the dump compiling to the same files, the
// packing of runs and bells, and the mistakes in a source it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "forms/form_file.h"
#include "forms/scrndisp.h"
#include "platform/host/headless_host.h"
#include "primitives/dosfile.h"
#include "tools/formtool/form_binary.h"
#include "tools/formtool/form_source.h"

namespace {

using formtool::FormDesign;

// The file is read in binary so its bytes reach the parser unchanged. A file that does not open
// yields an empty string, which has neither drawing nor fields, so it shows up as a parse failure
// in Sample().
std::string SampleSource() {
  std::ifstream in(std::string(VELM_SOURCE_DIR) + "/tests/tools/sample.form", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The check is an EXPECT because a function that returns a value cannot use ASSERT. After a failed
// parse the tests therefore still get whatever the form holds, with the parser's error already
// reported.
FormDesign Sample() {
  FormDesign form;
  std::string error;
  EXPECT_TRUE(formtool::ParseFormSource(SampleSource(), form, error)) << error;
  return form;
}

// Reads a little-endian word as signed: bytes FF FF give -1, the protection expected of field 3.
// There is no bounds check, so at + 1 must lie inside the vector.
int16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

// The sample as it stands, and with help and formula texts that begin and end in blanks,
// as a form file may hold them: the dump keeps every byte.
TEST(FormTool, DumpCompilesToTheSameFiles) {
  // The design's fields count from 0, so index 0 is field 1 and index 7 is field 8, the one with a
  // formula. The help of three blanks must stay distinct from no help at all.
  FormDesign blankEdged = Sample();
  blankEdged.fields[0].help = "  unit number  ";
  blankEdged.fields[1].help = "   ";
  blankEdged.fields[7].formula = "PRICE / MILES ";
  for (const FormDesign& form : {Sample(), blankEdged}) {
    const std::string dumped = formtool::FormSourceText(form, "sample");
    FormDesign again;
    std::string error;
    // Stops the test here on failure, since the comparisons below need a complete design in
    // `again`. The dumped text is printed to show which line was refused.
    ASSERT_TRUE(formtool::ParseFormSource(dumped, again, error)) << error << "\n" << dumped;
    EXPECT_EQ(formtool::FormFileBytes(again), formtool::FormFileBytes(form)) << dumped;
    EXPECT_EQ(formtool::ScreenFileBytes(again.screen), formtool::ScreenFileBytes(form.screen));

    // And the files read back give the same text.
    FormDesign read;
    // The fields and the drawing come back from separate files, so both must be read into `read`
    // before it can be dumped. The dump is given the same name as before, or the two texts could
    // differ for that reason alone.
    const std::vector<uint8_t> frm = formtool::FormFileBytes(form);
    const std::vector<uint8_t> scr = formtool::ScreenFileBytes(form.screen);
    ASSERT_TRUE(formtool::ReadFormFile(frm, read.fields, error)) << error;
    ASSERT_TRUE(formtool::ReadScreenFile(scr, read.screen, error)) << error;
    EXPECT_EQ(formtool::FormSourceText(read, "sample"), dumped);
  }
}

TEST(FormTool, FormFileLayout) {
  const std::vector<uint8_t> b = formtool::FormFileBytes(Sample());
  // 576 bytes are the header record and eight field records of 64 bytes each. The texts follow, so
  // the file must be longer, and the fixed offsets read below depend on this check.
  ASSERT_GT(b.size(), 9u * 64);
  EXPECT_EQ(Word(b, 0), 8);
  for (size_t i = 2; i < 64; ++i) EXPECT_EQ(b[i], 0) << "page header byte " << i;
  struct Case {
    int field;
    int16_t row, first, last, storage, type, decimals, protection, lastRow;
    double lower, upper;
  };
  // In field 7 the last column is a real row: the field runs from row 9 to row 10. In field 8, a
  // calculated one, the same slot holds 5, the type code its result is kept as, not a row. Its
  // limits are the two ends of the double range.
  const Case cases[] = {
      {1, 4, 28, 33, 6, 2, 0, 0, 0, 0, 0},
      {2, 5, 28, 31, 2, 3, 0, 0, 0, 1900, 2065},
      {3, 6, 28, 37, 2, 6, 0, -1, 0, -29219, 31368},
      {4, 7, 28, 39, 8, 10, 2, 0, 0, 0, 9999999.99},
      {5, 8, 28, 28, 1, 14, 0, 0, 0, 0, 0},
      {6, 8, 39, 52, 10, 7, 0, 1, 0, 0, 0},
      {7, 9, 28, 55, 0, 17, 0, 0, 10, 0, 0},
      {8, 11, 28, 35, 8, 11, 3, 0, 5, -1.7976931348623157e308, 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Record 0 is the header, so field numbers serve directly as record numbers: field 8 starts at
    // byte 512 and ends at 575, just before the texts.
    const size_t r = static_cast<size_t>(c.field) * 64;
    EXPECT_EQ(Word(b, r + 0), 0);  // the loader computes the positions
    EXPECT_EQ(Word(b, r + 2), c.row);
    EXPECT_EQ(Word(b, r + 4), c.first);
    EXPECT_EQ(Word(b, r + 6), c.last);
    EXPECT_EQ(Word(b, r + 8), c.storage);
    EXPECT_EQ(Word(b, r + 10), c.type);
    for (size_t i = 20; i < 32; ++i) EXPECT_EQ(b[r + i], 0) << "reserved byte " << i;
    EXPECT_EQ(Word(b, r + 32), c.decimals);
    EXPECT_EQ(Word(b, r + 34), 0);
    EXPECT_EQ(Word(b, r + 36), c.protection);
    EXPECT_EQ(Word(b, r + 38), c.lastRow);
    double lower = 0, upper = 0;
    // The limits are copied out byte by byte because they lie in a plain byte vector, where
    // reading through a double pointer would break the aliasing rules.
    std::memcpy(&lower, &b[r + 40], 8);
    std::memcpy(&upper, &b[r + 48], 8);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
  }
  // Type parameter and currency picture are eight bytes each, padded with blanks and not zeros.
  // Field 1 has no currency picture and still gets eight blanks.
  EXPECT_EQ(std::string(b.begin() + 5 * 64 + 12, b.begin() + 5 * 64 + 20), "Y/N     ");
  EXPECT_EQ(std::string(b.begin() + 4 * 64 + 56, b.begin() + 4 * 64 + 64), "DM      ");
  EXPECT_EQ(std::string(b.begin() + 1 * 64 + 56, b.begin() + 1 * 64 + 64), "        ");

  // The help section, one line per field (field 7 has none), then the formulas.
  const std::string sections(b.begin() + 9 * 64, b.end());
  // Each section is one letter followed by eight lines. A field without a text keeps its empty
  // line, because the line's place is all that ties a text to its field: seven empty lines put the
  // formula at field 8.
  EXPECT_EQ(sections,
            "HUnit number painted on the vehicle\r\nModel year, 1900 to 2065\r\n"
            "Entered when the vehicle is added\r\nPrice paid\r\nY if the vehicle is leased, else N\r\n"
            "Phone of the lessor\r\n\r\nCost per mile, worked out from the history\r\n"
            "F\r\n\r\n\r\n\r\n\r\n\r\n\r\nPRICE / MILES\r\n");
}

// The sample's two files in a scratch directory made current for the test.
class SampleFiles : public ::testing::Test {
 protected:
  // `form` is already parsed when this body runs, since members are initialised first. mkdtemp
  // fills in the pattern in place, and the old directory is noted before the new one is entered.
  // The tests name the form as plain "SAMPLE", so the files must be in the current directory.
  SampleFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velm-formtool-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    Write("SAMPLE.Frm", formtool::FormFileBytes(form));
    Write("SAMPLE.SCR", formtool::ScreenFileBytes(form.screen));
  }
  // The directory is left before it is removed; otherwise the process would stay in a deleted
  // directory and the next test's current_path() would throw.
  ~SampleFiles() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  // The stream is a temporary, closed at the end of the statement, so the bytes are on file before
  // a test opens it.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  const FormDesign form = Sample();
  host::HeadlessPc pc{7};

 private:
  std::filesystem::path dir_, previous_;
};

TEST_F(SampleFiles, FormEngineLoadsTheFieldTable) {
  ASSERT_EQ(forms::CountFormFields("SAMPLE"), 8);
  // Nine entries for eight fields: entry 0 takes the page header, whose count is checked below,
  // and field k sits at entry k.
  forms::FieldTable table(9);
  forms::FormText text(8, 2);
  forms::LoadFormFile("SAMPLE", 0, table, text);
  ASSERT_EQ(prim::GetIoErrorNumber(), 0);
  EXPECT_EQ(forms::PageFieldCount(table[0]), 8);
  EXPECT_EQ(forms::LastFormField(table), 8);
  EXPECT_EQ(forms::BufferLength(table), 37);
  // The file stores 0 for each position, and the loader adds up the storage lengths 6, 2, 2, 8, 1,
  // 10, 0 and 8 from position 1. Field 7 stores nothing, so fields 7 and 8 share position 30, and
  // the last byte is 30 + 8 - 1 = 37, the buffer length.
  const int16_t positions[] = {1, 7, 9, 11, 19, 20, 30, 30};
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const formtool::FieldDesign& f = form.fields[static_cast<size_t>(k - 1)];
    const forms::FieldRecord& r = table[static_cast<size_t>(k)];
    EXPECT_EQ(r.BufferPosition, positions[k - 1]);
    EXPECT_EQ(r.FieldRow, f.row);
    EXPECT_EQ(r.FirstColumn, f.firstColumn);
    EXPECT_EQ(r.LastColumn, f.lastColumn);
    EXPECT_EQ(r.StorageLength, f.storageLength);
    EXPECT_EQ(r.FieldType, f.fieldType);
    EXPECT_EQ(r.Protected, f.protection);
    EXPECT_EQ(r.LastRow, f.lastRow);
    EXPECT_EQ(r.LowerLimit, f.lowerLimit);
    EXPECT_EQ(text(k, forms::kHelpColumn), f.help);
    EXPECT_EQ(text(k, forms::kFormulaColumn), f.formula);
  }
  // The loop above compares the table with the parsed design, so a mistake in the parser would
  // pass it. These checks use the engine's own constants and literal values instead.
  EXPECT_EQ(table[3].FieldType, forms::DateField);
  EXPECT_EQ(table[3].Protected, forms::kProtected);
  EXPECT_EQ(table[8].LastRow, forms::DoubleRealField);
  EXPECT_EQ(table[2].UpperLimit, 2065);
  EXPECT_EQ(std::string(table[5].TypeParameter, 3), "Y/N");
  EXPECT_EQ(std::string(table[4].CurrencyPicture, 2), "DM");
  EXPECT_EQ(text(1, forms::kHelpColumn), "Unit number painted on the vehicle");
  EXPECT_EQ(text(8, forms::kFormulaColumn), "PRICE / MILES");
}

TEST_F(SampleFiles, ScreenFileShowsTheDrawing) {
  int16_t options = 0, error = 99;
  forms::ShowScreenFile("SAMPLE", 0, options, error);
  ASSERT_EQ(error, forms::kScreenShown);
  // The call must put 25 in the high byte and leave the low byte 0, which makes 6400.
  EXPECT_EQ(options, 25 << 8);

  // Every cell of the drawing at its place, runs across row ends included.
  for (int r = 0; r < form.screen.height; ++r) {
    // Cells are stored row by row, character in the low byte and attribute in the high one. The
    // drawing's first cell lands on screen row 3, column 10. ASSERT ends the test at the first
    // wrong cell instead of reporting each one after it.
    for (int c = 0; c < form.screen.width; ++c) {
      const uint16_t cell = form.screen.cells[static_cast<size_t>(r) * form.screen.width + c];
      ASSERT_EQ(pc.Char(3 + r, 10 + c), cell & 0xFF) << r << "," << c;
      ASSERT_EQ(pc.Attr(3 + r, 10 + c), cell >> 8) << r << "," << c;
    }
  }
  EXPECT_EQ(pc.Char(3, 10), 0xC9);  // the box corner
  EXPECT_EQ(pc.Attr(3, 10), 0x17);
  EXPECT_EQ(pc.RowText(3, 30, 36), "VEHICLE");
  EXPECT_EQ(pc.Attr(3, 30), 0x1E);
  // Character 7 also marks a run in the packed file, so this cell shows that a real bell survives
  // packing and display.
  EXPECT_EQ(pc.Char(4, 12), 0x07);   // the bullet is the bell character
  EXPECT_EQ(pc.Attr(4, 28), 0x70);
  EXPECT_EQ(pc.Attr(12, 39), 0xCF);
  EXPECT_EQ(pc.Attr(13, 12), 8);     // the drop shadow below
  EXPECT_EQ(pc.Attr(4, 58), 8);      // and to the right
}

TEST(FormTool, PackingOfRunsAndBells) {
  using Bytes = std::vector<uint8_t>;
  struct Case {
    const char* what;
    std::vector<uint16_t> cells;
    Bytes packed;
  };
  // The shift binds before the or, so `a` is 0x1761: attribute 17 above character 61, both
  // hexadecimal.
  const uint16_t a = 'a' | 0x17 << 8, b = 'b' | 0x17 << 8, bell = 7 | 0x70 << 8;
  // A run takes four bytes: the marker 7, the number of cells less one, the character and the
  // attribute. Two equal cells also take four bytes as literals, so folding starts at three. A
  // lone bell must be written as a run, or its 7 would be read as a marker.
  const std::vector<Case> cases = {
      {"single cells as they are", {a, b}, {'a', 0x17, 'b', 0x17}},
      {"two equal cells stay literal", {a, a}, {'a', 0x17, 'a', 0x17}},
      {"three fold into a run", {a, a, a, b}, {7, 2, 'a', 0x17, 'b', 0x17}},
      {"a bell is a run of count 0", {bell}, {7, 0, 7, 0x70}},
      {"bells in a row are one run", {bell, bell, a}, {7, 1, 7, 0x70, 'a', 0x17}},
      {"same character, other attribute", {a, 'a' | 0x18 << 8}, {'a', 0x17, 'a', 0x18}},
  };
  for (const Case& c : cases) EXPECT_EQ(formtool::PackCells(c.cells), c.packed) << c.what;
  // The count byte ends at 255, meaning 256 cells, so 300 cells split into 256 and 44, the latter
  // written as 43.
  const std::vector<uint16_t> many(300, a);
  EXPECT_EQ(formtool::PackCells(many), (Bytes{7, 255, 'a', 0x17, 7, 43, 'a', 0x17}))
      << "a run holds at most 256 cells";
}

std::string Drawing(const std::string& settings, const std::string& fields) {
  return settings + "\n|+--------+|\n|| Name   ||\n|+--------+|\n" + fields;
}

TEST(FormTool, RefusesSourceMistakes) {
  const std::string field = "field 1 row 2 column 3 width 4 type text\n";
  struct Case {
    const char* what;
    std::string source;
    const char* message;  // part of the error
  };
  // Bullets and letters alternate, so nothing folds: a bell takes four bytes and an x two, three
  // words a pair. The 2000 pairs on 50 rows of 80 cells need 6000 words, well over the limit.
  std::string bells = "rows 50\n";
  for (int r = 0; r < 50; ++r) {
    bells += "|";
    for (int c = 0; c < 40; ++c) bells += "\u2022x";
    bells += "|\n";
  }
  bells += field;
  // Several cases sit just past a limit: "at 24 1" puts three rows on 24 to 26, field 1 covers
  // columns 3 to 6 where field 2 begins, and the long help has 195 characters against 194. Some
  // sources also lack a drawing or fields, so the expected text fixes which mistake is reported
  // first.
  const std::vector<Case> cases = {
      {"a row of another width", "|abc|\n|abcd|\n" + field, "line 2: this row is 4"},
      {"an undefined colour key", "colour a = 17\n|abc|\n:azz:\n" + field, "colour key z is not defined"},
      {"a colour row alone", ":aaa:\n" + field, "line 1: a colour row follows"},
      {"fields out of order", Drawing("", "field 2 row 2 column 3 width 4 type text\n"), "fields are numbered"},
      {"overlapping fields", Drawing("", field + "field 2 row 2 column 6 width 2 type upper\n"),
       "field 2 overlaps field 1"},
      {"a field without width", Drawing("", "field 1 row 2 column 3 type text\n"), "needs its width"},
      {"a date of another width", Drawing("", "field 1 row 2 column 3 width 8 type date\n"), "10 columns wide"},
      {"an unknown type", Drawing("", "field 1 row 2 column 3 width 4 type memo\n"), "unknown field type"},
      {"rows not 25, 43, 50", Drawing("rows 30", field), "rows must be 25, 43 or 50"},
      {"a drawing below the rows", Drawing("at 24 1", field), "ends on row 26"},
      {"a drawing beyond column 80", Drawing("at 1 75", field), "beyond 80"},
      {"a field beyond column 80", Drawing("", "field 1 row 2 column 79 width 4 type text\n"), "column 80"},
      {"no fields", Drawing("", ""), "no fields"},
      {"no drawing", field, "no drawn rows"},
      {"letters without letters", Drawing("", "field 1 row 2 column 3 width 1 type letters\n"), "two letters"},
      {"a calculated field without as", Drawing("", "field 1 row 2 column 3 width 4 type calculated\n"),
       "kept as"},
      {"help before any field", "help me\n", "line 1: help belongs to a field"},
      {"a help line too long", Drawing("", field + "help " + std::string(195, 'x') + "\n"), "194"},
      {"a glyph the code page lacks", "|\u20AC|\n" + field, "line 1: a character"},
      {"a bad colour", "colour a = pink on blue\n", "line 1: unknown colour"},
      {"more than 4808 data words", bells, "more than 4808"},
  };
  // Each case gets a fresh form and error, and the checks are EXPECTs, so one failing case neither
  // affects nor hides the others.
  for (const Case& c : cases) {
    FormDesign form;
    std::string error;
    EXPECT_FALSE(formtool::ParseFormSource(c.source, form, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

// Fits only because runs carry on across row ends. At 256 cells a run, 4000 cells take 16 runs of
// two words, 36 words with the four others; a run for each row would need 50.
TEST(FormTool, AFullScreenOfOneRunFits) {
  std::string source = "rows 50\n";
  for (int r = 0; r < 50; ++r) source += "|" + std::string(80, ' ') + "|\n";
  // The field ends exactly at row 50, column 80, the last cell the parser may accept.
  source += "field 1 row 50 column 1 width 80 type text\n";
  FormDesign form;
  std::string error;
  ASSERT_TRUE(formtool::ParseFormSource(source, form, error)) << error;
  // 4000 blanks: sixteen runs of 250 or fewer cells.
  EXPECT_EQ(formtool::ScreenDataWords(form.screen), 4u + 16 * 2);
}

}  // namespace
