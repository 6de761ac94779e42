// Records read ahead in blocks and rewrites gathered behind: the same records as plain
// reads across block boundaries, appends and own rewrites seen, gathered rewrites on the
// file at the cut or the close, and a failed gathered write told by the close.
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <numeric>
#include <random>

#include "platform/dbase/block_file.h"
#include "platform/dbase/dbf_table.h"
#include "platform/dbase/read_ahead.h"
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

namespace {

// The read-ahead itself over a file of 4,000 records of 270 bytes (four blocks and a part)
// whose texts squeeze well, badly or not at all: runs of blanks of every length (one
// beyond what a run holds), the byte that marks a run, bytes of every value.
class KeptBlocksTest : public DbaseTest {
 protected:
  void SetUp() override {
    DbaseTest::SetUp();
    // The table is used below the library's operations: it is held as they hold it, so that
    // the sharing watcher never sees the program's open files change under it.
    lock_ = dbase::LibraryLock();
    ASSERT_EQ(dbase::DbfTable::Create(Path("TEXTS.DBF"), {{"NAME", 'C', 15}, {"TEXT", 'C', 254}}), dbase::kOk);
    ASSERT_EQ(table_.Open(Path("TEXTS.DBF"), true), dbase::kOk);
    std::mt19937 rng(7);
    for (uint32_t n = 1; n <= kRecords; ++n) {
      std::string text;
      switch (n % 6) {
        case 0: break;                                                     // all blanks
        case 1: text = "A" + std::string(n % 7, ' ') + "\xFF\xFF" + "B"; break;  // short runs, marks
        case 2: text = std::string(n % 300, ' ') + "\xFF"; break;         // a long run, a mark last
        default:
          for (int i = 0; i < 254; ++i) text.push_back(static_cast<char>(rng() % 256));  // any byte
      }
      std::string record = " " + Fit("R " + std::to_string(n), 15) + Fit(text.substr(0, 254), 254);
      uint32_t number = 0;
      ASSERT_EQ(table_.Append(record, number), dbase::kOk);
    }
  }
  void TearDown() override {
    table_.Close();
    if (lock_.owns_lock()) lock_.unlock();
    DbaseTest::TearDown();
  }
  std::string Plain(uint32_t n) {
    std::string record;
    EXPECT_EQ(table_.Read(n, record), dbase::kOk);
    return record;
  }
  static constexpr uint32_t kRecords = 4000;
  std::unique_lock<std::mutex> lock_;
  dbase::DbfTable table_;
};

TEST_F(KeptBlocksTest, AWalkInNoOrderGetsThePlainRecordsWithinItsLimit) {
  std::vector<uint32_t> order(kRecords);
  std::iota(order.begin(), order.end(), 1u);
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  // Room for every block, for every block squeezed, and for less than that.
  for (const size_t limit : {size_t{2} << 20, size_t{1} << 20, size_t{300} << 10}) {
    SCOPED_TRACE(limit);
    dbase::RecordReadAhead ahead(false, limit);
    std::string record;
    for (int round = 0; round < 2; ++round) {
      for (uint32_t n : order) {
        ASSERT_EQ(ahead.Read(table_, n, record), dbase::kOk);
        ASSERT_EQ(record, Plain(n)) << "record " << n;
        ASSERT_LE(ahead.KeptBytes(), limit);
      }
    }
    EXPECT_EQ(ahead.ReadsAround() > 0, limit < (size_t{1} << 20)) << "around the blocks only when they do not fit";
    // A rewrite through the handle is seen, wherever the record is kept.
    std::string changed = Plain(order[5]);
    changed.replace(1, 3, "NEW");
    ASSERT_EQ(ahead.Rewrite(table_, order[5], changed), dbase::kOk);
    ASSERT_EQ(ahead.Read(table_, order[5], record), dbase::kOk);
    EXPECT_EQ(record, changed);
    EXPECT_EQ(Plain(order[5]), changed);
  }
}

TEST_F(KeptBlocksTest, APassInRecordOrderKeepsOneBlockAndReadsEachOnce) {
  dbase::RecordReadAhead ahead;
  std::string record;
  const uint64_t reads = dbase::BlockFile::ReadCount();
  for (uint32_t n = 1; n <= kRecords; ++n) {
    ASSERT_EQ(ahead.Read(table_, n, record), dbase::kOk);
    ASSERT_EQ(record, Plain(n));
    EXPECT_EQ(ahead.KeptBlocks(), 1u);
  }
  EXPECT_LE(dbase::BlockFile::ReadCount() - reads, kRecords + 10) << "the plain reads, and a block and its count a block";
}

TEST_F(KeptBlocksTest, AnotherProgramsWriteIsSeenOnlyWhereNoBlockKeepsTheRecord) {
  dbase::RecordReadAhead ahead(false, 300 << 10);
  std::string record;
  // Blocks 1 and 3 kept; the file (squeezed) is larger than the limit.
  for (uint32_t n : {10u, 2500u, 20u}) ASSERT_EQ(ahead.Read(table_, n, record), dbase::kOk);
  dbase::DbfTable other;
  ASSERT_EQ(other.Open(Path("TEXTS.DBF"), true), dbase::kOk);
  for (uint32_t n : {11u, 2501u}) {
    std::string changed = Plain(n);
    changed.replace(1, 5, "OTHER");
    ASSERT_EQ(other.Rewrite(n, changed), dbase::kOk);
  }
  ASSERT_EQ(ahead.Read(table_, 11, record), dbase::kOk);
  EXPECT_EQ(record.substr(1, 5), "R 11 ") << "kept as read";
  ASSERT_EQ(ahead.Forget(table_), dbase::kOk);
  ASSERT_EQ(ahead.Read(table_, 2501, record), dbase::kOk);
  EXPECT_EQ(record.substr(1, 5), "OTHER") << "read again after Forget";
  other.Close();
}

TEST_F(KeptBlocksTest, WriteBehindInNoOrderLeavesEveryRewriteOnTheFile) {
  std::vector<uint32_t> order(kRecords);
  std::iota(order.begin(), order.end(), 1u);
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  dbase::RecordReadAhead ahead(true, 300 << 10);
  std::string record;
  for (uint32_t n : order) {
    ASSERT_EQ(ahead.Read(table_, n, record), dbase::kOk);
    record[0] = '*';
    ASSERT_EQ(ahead.Rewrite(table_, n, record), dbase::kOk);
  }
  ASSERT_EQ(ahead.Flush(table_), dbase::kOk);
  for (uint32_t n = 1; n <= kRecords; ++n) ASSERT_EQ(Plain(n)[0], '*') << "record " << n;
}

}  // namespace
