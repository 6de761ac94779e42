// Records read ahead in blocks and rewrites gathered behind: the same records as plain
// reads across block boundaries, appends and own rewrites seen, gathered rewrites on the
// file at the cut or the close, and a failed gathered write told by the close.
#include <cerrno>

#include "platform/dbase/block_file.h"
#include "tests/dbase/dbase_fixture.h"

namespace {

class ReadAheadTest : public DbaseTest {
 protected:
  // 2,500 records (more than two blocks of records read ahead), record n with vehicle "V n".
  void Fill(int16_t& dbf, int16_t& ndx) {
    MakeHistory();
    OpenHistory(dbf, ndx);
    for (int i = 1; i <= kRecords; ++i) AddHistory(dbf, ndx, "V " + std::to_string(i), "OIL", "20240101");
  }
  static std::string Vehicle(int16_t dbf, double record) {
    std::string buffer, value;
    int16_t st = -1;
    dbase::GetREC(dbf, st, record, buffer);
    if (st != 0) return "status " + std::to_string(st);
    dbase::GetFLD(dbf, st, 1, "", value, buffer);
    return value.substr(0, value.find_last_not_of(' ') + 1);
  }
  static void Rename(int16_t dbf, double record, const std::string& vehicle) {
    std::string buffer;
    int16_t st = -1;
    dbase::GetREC(dbf, st, record, buffer);
    dbase::PutFLD(dbf, st, 1, "", Fit(vehicle, 15), buffer);
    dbase::PutREC(dbf, st, record, buffer);
    ASSERT_EQ(st, 0);
  }
  static constexpr int kRecords = 2500;
};

TEST_F(ReadAheadTest, GivesTheRecordsOfPlainReadsAndSeesAppendsAndItsOwnRewrites) {
  int16_t dbf = 0, ndx = 0, st = -1;
  Fill(dbf, ndx);
  dbase::ReadAheadDBF(dbf, st);
  ASSERT_EQ(st, 0);
  for (double r : {1.0, 1125.0, 1126.0, 2500.0, 7.0}) EXPECT_EQ(Vehicle(dbf, r), "V " + std::to_string(int(r)));
  EXPECT_EQ(Vehicle(dbf, 2501), "status 4");
  const double added = AddHistory(dbf, ndx, "NEW", "OIL", "20240101");
  EXPECT_EQ(Vehicle(dbf, added), "NEW");
  Rename(dbf, 1126, "RENAMED");
  EXPECT_EQ(Vehicle(dbf, 1126), "RENAMED");
  const uint64_t reads = dbase::BlockFile::ReadCount();
  for (double r = 1; r <= kRecords; ++r) Vehicle(dbf, r);
  EXPECT_LT(dbase::BlockFile::ReadCount() - reads, 10u) << "a block a read, not a record";
  CloseHistory(dbf, ndx);
}

TEST_F(ReadAheadTest, GatheredRewritesReachTheFileAtTheCutAndAtTheClose) {
  int16_t dbf = 0, ndx = 0, st = -1;
  Fill(dbf, ndx);
  dbase::WriteBehindDBF(dbf, st);
  ASSERT_EQ(st, 0);
  for (double r = 1; r <= 1200; ++r) Rename(dbf, r, "MOVED " + std::to_string(int(r)));
  int16_t other = 0;
  dbase::OpenDBF(other, st, Path("HISTFILE.DBF"), 0, 0);
  EXPECT_EQ(Vehicle(other, 1200), "V 1200") << "not on the file yet";
  EXPECT_EQ(Vehicle(dbf, 1200), "MOVED 1200");
  dbase::SizeDBF(dbf, st, 2000);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Vehicle(other, 1200), "MOVED 1200");
  Rename(dbf, 1999, "LAST");
  CloseHistory(dbf, ndx);
  EXPECT_EQ(Vehicle(other, 1999), "LAST");
  dbase::CloseDBF(other, st, 0);
}

TEST_F(ReadAheadTest, AGatheredWriteThatFailsIsToldByTheClose) {
  int16_t dbf = 0, ndx = 0, st = -1;
  Fill(dbf, ndx);
  dbase::WriteBehindDBF(dbf, st);
  Rename(dbf, 3, "GATHERED");
  dbase::BlockFile::FailWritesFrom(1, EIO);
  dbase::CloseDBF(dbf, st, 0);
  dbase::BlockFile::FailWritesFrom(0, 0);
  EXPECT_NE(st, 0);
  dbase::CloseNDX(ndx, st);
}

}  // namespace
