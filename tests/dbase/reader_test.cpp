// The shipped templates and files this library writes, read back by an independent
// dBASE III reader (dbview, when installed) and checked against the template table.
#include <stdio.h>

#include <filesystem>

#include "tests/dbase/dbase_fixture.h"
#include "tests/support/dbview.h"

namespace {

// Each of the 11 fields ends in a bar in the expected text, so a run of bars stands for empty
// fields and the 1234.5 is field 5. It stands without the leading blanks the library returns for a
// numeric field.
TEST_F(DbaseTest, DbviewReadsRecordsAsWritten) {
  if (!testsupport::HaveDbview()) GTEST_SKIP() << "dbview is not installed";
  MakeHistory();
  int16_t dbf = 0, ndx = 0;
  OpenHistory(dbf, ndx);
  AddHistory(dbf, ndx, "TRUCK 1", "OIL CHANGE", "20240315", "ACME GARAGE");
  AddHistory(dbf, ndx, "VAN", "TIRES", "20231201");
  CloseHistory(dbf, ndx);
  int code = 0;
  const std::string out = testsupport::DbviewRecords(Path("HISTFILE.DBF"), &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out,
            "TRUCK 1|OIL CHANGE|20240315||1234.5|||ACME GARAGE||||\n"
            "VAN|TIRES|20231201||1234.5|||||||\n");
}

TEST_F(DbaseTest, TemplatesHoldTheFieldsAndKeysOfTheTable) {
  const std::string data = VELM_DATA_DIR;
  // One template stands for the whole set: if HISTFILE.DDF is there, a missing other one fails the
  // test instead of skipping it.
  if (!std::filesystem::exists(data + "/HISTFILE.DDF")) GTEST_SKIP() << "templates not built";
  for (const auto& t : mktemplates::kDataTemplates) {
    int16_t h = 0, st = -1;
    dbase::OpenDBF(h, st, data + "/" + t.file, 0, 0);
    ASSERT_EQ(st, 0) << t.file;
    int16_t i1, i2, fields, length;
    // Starts at -1 so that a status call that left it alone could not pass for an empty file.
    double count = -1;
    std::string text;
    dbase::StatusDBF(h, st, i1, i2, count, fields, length, text);
    EXPECT_EQ(count, 0) << t.file;
    // This must stop the test, since the loop below indexes t.fields by the count the file gave.
    ASSERT_EQ(fields, t.fieldCount) << t.file;
    std::string expected = "Field Name\tType\tLength\tDecimal Pos\n";
    // The library numbers fields from 1, the table from 0, hence k - 1.
    for (int k = 1; k <= fields; ++k) {
      std::string name, type;
      int16_t width = 0, decimals = 0;
      dbase::ReturnSTR(h, st, static_cast<int16_t>(k), name, type, width, decimals);
      const auto& f = t.fields[k - 1];
      EXPECT_EQ(name, f.name);
      EXPECT_EQ(type, std::string(1, f.type));
      EXPECT_EQ(width, f.width);
      EXPECT_EQ(decimals, f.decimals);
      char line[64];
      // One line of dbview's structure listing: the name padded to 10, width and decimals set
      // right in 5. A numeric COST of width 12 with 2 decimals ends in "N", a tab, "   12", a tab
      // and "    2".
      std::snprintf(line, sizeof line, "%-10s\t  %c\t%5d\t%5d\n", f.name, f.type, f.width, f.decimals);
      expected += line;
    }
    dbase::CloseDBF(h, st, 0);
    if (testsupport::HaveDbview()) {
      int code = 0;
      EXPECT_EQ(testsupport::RunCommand(std::string("dbview -r -e -o ") + data + "/" + t.file, &code), expected) << t.file;
      EXPECT_EQ(code, 0);
    }
  }
  for (const auto& t : mktemplates::kIndexTemplates) {
    int16_t h = 0, st = -1;
    dbase::OpenNDX(h, st, data + "/" + t.file, 0, 1, t.expression, static_cast<int16_t>(t.keyLength), 0, 0);
    ASSERT_EQ(st, 0) << t.file;
    std::string key;
    double rec = 0;
    dbase::GetKEY(h, st, key, rec, 3);
    // An index gives no count here, so its emptiness shows only as a failed lookup.
    EXPECT_NE(st, 0) << t.file << " is empty";
    dbase::CloseNDX(h, st);
  }
}

}  // namespace
