// Records and fields of a data file through the library operations.
#include <fstream>
#include <set>
#include <iterator>

#include "platform/dbase/status.h"
#include "tests/dbase/dbase_fixture.h"

namespace {

// Each test starts with a history file and its index newly made and open. The base class sets up
// first and tears down last, so the handles are opened and closed while its set-up still stands.
class TableTest : public DbaseTest {
 protected:
  void SetUp() override {
    DbaseTest::SetUp();
    MakeHistory();
    OpenHistory(dbf_, ndx_);
  }
  void TearDown() override {
    CloseHistory(dbf_, ndx_);
    DbaseTest::TearDown();
  }
  // Reads through a plain stream and not the library, so a test sees what is on the disk. A file
  // that cannot be opened gives an empty vector.
  std::vector<uint8_t> Bytes(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int16_t dbf_ = 0, ndx_ = 0;
};

TEST_F(TableTest, AppendRewriteAndReadBackByNumberAndName) {
  EXPECT_EQ(AddHistory(dbf_, ndx_, "TRUCK1", "OIL", "20240101", "ACME"), 1);
  EXPECT_EQ(AddHistory(dbf_, ndx_, "VAN", "TIRES", "20230202"), 2);
  std::string buffer, value;
  int16_t st = -1;
  dbase::GetREC(dbf_, st, 1, buffer);
  ASSERT_EQ(st, 0);
  // A buffer is the whole record: the flag byte at offset 0, then 232 bytes of fields.
  ASSERT_EQ(buffer.size(), 233u);
  dbase::GetFLD(dbf_, st, 1, "", value, buffer);
  EXPECT_EQ(value, Fit("TRUCK1", 15));
  // Field number 0 means that the name picks the field; with any other number used here the name
  // is left empty.
  dbase::GetFLD(dbf_, st, 0, "vendor", value, buffer);
  EXPECT_EQ(value, Fit("ACME", 15)) << "by name, without regard to case";
  dbase::GetFLD(dbf_, st, 0, "MILEAGE", value, buffer);
  EXPECT_EQ(value, "  1234.5") << "a numeric field keeps its leading blanks";

  // Rewrite in place: only the field put changes, and the count stays.
  dbase::PutFLD(dbf_, st, 0, "DELETE", "*", buffer);
  ASSERT_EQ(st, 0);
  double rec = 1;
  dbase::PutREC(dbf_, st, rec, buffer);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(rec, 1);
  std::string again;
  dbase::GetREC(dbf_, st, 1, again);
  // Comparing the whole buffer shows that the rewrite stored every byte as given, not just the
  // field that changed.
  EXPECT_EQ(again, buffer);
  dbase::GetFLD(dbf_, st, 1, "", value, again);
  EXPECT_EQ(value, Fit("TRUCK1", 15));
  dbase::GetFLD(dbf_, st, 0, "DELETE", value, again);
  EXPECT_EQ(value, "*");

  int16_t i1, i2, fields, length;
  double count = 0;
  std::string text;
  dbase::StatusDBF(dbf_, st, i1, i2, count, fields, length, text);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 2) << "a record marked deleted still counts";
  EXPECT_EQ(fields, 11);
  EXPECT_EQ(length, 233);
}

TEST_F(TableTest, ReadPastTheEndFailsAndLeavesTheBuffer) {
  AddHistory(dbf_, ndx_, "TRUCK1", "OIL", "20240101");
  std::string buffer = "unchanged";
  int16_t st = 0;
  // The file holds one record, so 2 is the first number past the end. The others are below the
  // first record, not whole, or far too large for an integer, which a conversion made before the
  // range check would get wrong.
  for (double bad : {0.0, 2.0, -1.0, 1.5, 1e300}) {
    dbase::GetREC(dbf_, st, bad, buffer);
    EXPECT_NE(st, 0) << bad;
    EXPECT_EQ(buffer, "unchanged") << bad;
  }
  std::string record(233, ' ');
  double rec = 5;
  dbase::PutREC(dbf_, st, rec, record);
  EXPECT_EQ(st, dbase::kRecordOutOfRange) << "rewrite beyond the end";
  // Record 0 is not turned down as out of range here, unlike 5 above; the answer is about the
  // length of the buffer.
  rec = 0;
  dbase::PutREC(dbf_, st, rec, "short");
  EXPECT_EQ(st, dbase::kBufferLength);
}

// Puts and gets work on the caller's buffer alone. The handle supplies only the layout of the
// fields, so the test needs no record in the file.
TEST_F(TableTest, FieldOperationsKeepToTheirField) {
  // Dots and not blanks, so that padding written outside a field would show.
  std::string buffer(233, '.');
  int16_t st = -1;
  dbase::PutFLD(dbf_, st, 0, "MILEAGE", "12.5", buffer);
  ASSERT_EQ(st, 0);
  dbase::PutFLD(dbf_, st, 1, "", "AB", buffer);
  ASSERT_EQ(st, 0);
  // VEHICLE is bytes 1-15, MILEAGE bytes 40-47; everything else is untouched.
  std::string expected(233, '.');
  expected.replace(1, 15, Fit("AB", 15));
  // Numbers are set right in their field and text is set left: "12.5" takes 4 of the 8 places and
  // gets 4 blanks before it.
  expected.replace(40, 8, "    12.5");
  EXPECT_EQ(buffer, expected);
  // Nine digits for a field of eight: the value is refused whole, not cut, and the buffer stays as
  // it was.
  dbase::PutFLD(dbf_, st, 0, "MILEAGE", "123456789", buffer);
  EXPECT_EQ(st, dbase::kValueTooLong);
  EXPECT_EQ(buffer, expected);
  // A read replaces the whole value, whatever it held; a failed one leaves it alone.
  std::string value(300, 'x');
  dbase::GetFLD(dbf_, st, 0, "MILEAGE", value, buffer);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(value, "    12.5");
  value = "a longer text than the field";
  dbase::GetFLD(dbf_, st, 1, "", value, buffer);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(value, Fit("AB", 15));
  // One byte short of a record. VEHICLE would still fit in 232 bytes, but the length of the whole
  // buffer is what counts.
  dbase::GetFLD(dbf_, st, 1, "", value, buffer.substr(1));
  EXPECT_EQ(st, dbase::kBufferLength);
  EXPECT_EQ(value, Fit("AB", 15));
  dbase::GetFLD(int16_t{99}, st, 1, "", value, buffer);
  EXPECT_EQ(st, dbase::kBadHandle);
  EXPECT_EQ(value, Fit("AB", 15));
  // The file has 11 fields, so 12 is the first number past them.
  dbase::GetFLD(dbf_, st, 12, "", value, buffer);
  EXPECT_EQ(st, dbase::kNoSuchField);
  dbase::GetFLD(dbf_, st, 0, "NOSUCH", value, buffer);
  EXPECT_EQ(st, dbase::kNoSuchField);

  std::string name, type;
  int16_t width = 0, decimals = 0;
  dbase::ReturnSTR(dbf_, st, 6, name, type, width, decimals);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(name, "COST");
  EXPECT_EQ(type, "N");
  EXPECT_EQ(width, 12);
  EXPECT_EQ(decimals, 2);
  // With number 0 the name is read as input, where above it was filled in as output.
  name = "DATE";
  dbase::ReturnSTR(dbf_, st, 0, name, type, width, decimals);
  EXPECT_EQ(type, "C");
  EXPECT_EQ(width, 8);
}

TEST_F(TableTest, SizeDbfCutsToACountWithHeaderAndEndMark) {
  for (int i = 0; i < 5; ++i) AddHistory(dbf_, ndx_, "V" + std::to_string(i), "OIL", "20240101");
  int16_t st = -1;
  dbase::SizeDBF(dbf_, st, 2);
  ASSERT_EQ(st, 0);
  // Three is less than the five records there once were, but more than the two left, and the
  // present count is the limit.
  dbase::SizeDBF(dbf_, st, 3);
  EXPECT_NE(st, 0) << "cannot grow";
  auto bytes = Bytes("HISTFILE.DBF");
  // The header is 32 bytes, 32 for each of the 11 fields and 1 that ends the list, 385 in all. Two
  // records of 233 and the end mark bring the file to 852 bytes.
  ASSERT_EQ(bytes.size(), 385u + 2 * 233 + 1);
  EXPECT_EQ(bytes.back(), 0x1A);
  // The record count starts at byte 4, low byte first, so a count below 256 shows in this byte
  // alone.
  EXPECT_EQ(bytes[4], 2);
  std::string buffer;
  dbase::GetREC(dbf_, st, 3, buffer);
  EXPECT_NE(st, 0);
  // The append takes the number right after the cut, so numbers of records cut off are given out
  // again.
  EXPECT_EQ(AddHistory(dbf_, ndx_, "NEXT", "OIL", "20240101"), 3);
}

TEST_F(TableTest, HandlesAreCheckedAndSeveralMayShareAFile) {
  int16_t second = 0, st = -1;
  dbase::OpenDBF(second, st, Path("histfile.dbf"), 3, 0);
  ASSERT_EQ(st, 0) << "the name is found without regard to case";
  AddHistory(dbf_, ndx_, "TRUCK1", "OIL", "20240101");
  std::string buffer;
  // The second handle was opened while the file was still empty, so it must not go by a record
  // count of its own from that time.
  dbase::GetREC(second, st, 1, buffer);
  EXPECT_EQ(st, 0) << "a record appended through another handle";
  dbase::CloseDBF(second, st, 0);
  EXPECT_EQ(st, 0);
  // The variable still holds the old number after the close, and that number must no longer reach
  // the file.
  dbase::GetREC(second, st, 1, buffer);
  EXPECT_EQ(st, dbase::kBadHandle);
  std::string key;
  double rec = 0;
  dbase::GetKEY(dbf_, st, key, rec, 3);
  EXPECT_EQ(st, dbase::kBadHandle) << "a data-file handle is no index";
  dbase::OpenDBF(second, st, Path("NOFILE.DBF"), 3, 0);
  EXPECT_EQ(st, dbase::kFileNotFound);
  dbase::OpenDBF(second, st, Path("HISTFILE.DBF"), 9, 0);
  EXPECT_EQ(st, dbase::kBadParameter);
}

TEST(ErrorMsg, EveryStatusHasItsOwnText) {
  std::set<std::string> texts;
  // The loop takes kFileInUse for the highest status. A status added above it is checked only if
  // this bound moves too.
  for (int16_t s = 0; s <= dbase::kFileInUse; ++s) {
    std::string text;
    dbase::ErrorMSG(s, text);
    EXPECT_FALSE(text.empty());
    // The insert reports false for a text already in the set, which catches two statuses sharing
    // one message.
    EXPECT_TRUE(texts.insert(text).second) << text;
  }
  std::string text;
  // An unknown status still gets a text, and the text must carry the number.
  dbase::ErrorMSG(999, text);
  EXPECT_NE(text.find("999"), std::string::npos);
}

}  // namespace
