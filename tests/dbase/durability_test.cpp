// Programs that stop without closing, and programs that write one file at once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <thread>

#include "platform/dbase/dbf_table.h"
#include "platform/dbase/status.h"
#include "tests/dbase/dbase_fixture.h"
#include "tests/dbase/ndx_check.h"
#include "tests/support/dbview.h"

namespace {

std::string Date(int month, int day);

class DurabilityTest : public DbaseTest {
 protected:
  // The history pair with 30 records of TRUCK1's fuel, 01-01-1990 on, each keyed, kept as
  // BASE.DBF and BASE.NDX to start each run from.
  void MakeTruckBase() {
    int16_t dbf = 0, ndx = 0;
    OpenHistory(dbf, ndx);
    for (int i = 1; i <= 30; ++i) AddHistory(dbf, ndx, "TRUCK1", "FUEL", Date(1, i));
    CloseHistory(dbf, ndx);
    std::filesystem::copy_file(Path("HISTFILE.DBF"), Path("BASE.DBF"));
    std::filesystem::copy_file(Path("HISTINDX.NDX"), Path("BASE.NDX"));
  }
  void RestoreTruckBase() {
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(Path("BASE.DBF"), Path("HISTFILE.DBF"), overwrite);
    std::filesystem::copy_file(Path("BASE.NDX"), Path("HISTINDX.NDX"), overwrite);
  }
  void SetUp() override {
    DbaseTest::SetUp();
    MakeHistory();
  }
  // Opens the pair afresh and checks that the file and its index agree: every record 1 to
  // the count reads, and every key points at a record whose fields make that key.
  void CheckConsistent(double& count, size_t& keys) {
    int16_t dbf = 0, ndx = 0, st = -1;
    OpenHistory(dbf, ndx);
    int16_t i1, i2, fields, length;
    std::string text, buffer, v, c, d;
    dbase::StatusDBF(dbf, st, i1, i2, count, fields, length, text);
    ASSERT_EQ(st, 0);
    for (double r = 1; r <= count; ++r) {
      dbase::GetREC(dbf, st, r, buffer);
      ASSERT_EQ(st, 0) << r;
    }
    auto entries = Walk(ndx);
    for (const auto& [key, rec] : entries) {
      ASSERT_LE(rec, count);
      dbase::GetREC(dbf, st, rec, buffer);
      dbase::GetFLD(dbf, st, 1, "", v, buffer);
      dbase::GetFLD(dbf, st, 2, "", c, buffer);
      dbase::GetFLD(dbf, st, 3, "", d, buffer);
      ASSERT_EQ(v + c + d, key) << rec;
    }
    keys = entries.size();
    CloseHistory(dbf, ndx);
  }
};

// The child appends records with their keys and reports each finished pair through a pipe.
void AppendInChild(DbaseTest& t, int writeFd, int count, const std::string& tag) {
  int16_t dbf = 0, ndx = 0;
  t.OpenHistory(dbf, ndx);
  for (int i = 0; i < count; ++i) {
    DbaseTest::AddHistory(dbf, ndx, tag + std::to_string(i), "OIL", "20240101");
    char done = 1;
    if (writeFd >= 0 && write(writeFd, &done, 1) != 1) _exit(3);
  }
}

std::string Date(int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "1990%02d%02d", month, day);
  return text;
}

std::string TruckKey(const std::string& date) {
  return DbaseTest::Fit("TRUCK1", 15) + DbaseTest::Fit("FUEL", 15) + date;
}

// Waits for a child and gives its exit code; fails the test when it did not exit by itself.
void WaitForExit(pid_t child, int& code) {
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  code = WEXITSTATUS(status);
}

// The history pair opened in a child, where a failed assertion would go unseen.
bool OpenPairInChild(DbaseTest& t, int16_t& dbf, int16_t& ndx) {
  int16_t st = -1, nst = -1;
  dbase::OpenDBF(dbf, st, t.Path("HISTFILE.DBF"), 3, 0);
  dbase::OpenNDX(ndx, nst, t.Path("HISTINDX.NDX"), 3, 0, DbaseTest::kHistExpr, 38, 0, 0);
  return st == 0 && nst == 0;
}

// `work` in a child with the history pair open and every write from the `killAt`th on lost
// (as when the program is killed there); `code` is its exit code, the number `work` gives
// (100 or more: it finished before the kill point). Fails the test when the pair does not
// open in the child or the child does not exit by itself.
void RunKilledAt(DbaseTest& t, int killAt, const std::function<int(int16_t dbf, int16_t ndx)>& work, int& code) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int16_t dbf = 0, ndx = 0;
    if (!OpenPairInChild(t, dbf, ndx)) _exit(200);
    dbase::BlockFile::FailWritesFrom(killAt, EIO);
    _exit(work(dbf, ndx));
  }
  ASSERT_NO_FATAL_FAILURE(WaitForExit(child, code));
  ASSERT_NE(code, 200);
}

struct KeyOp {
  bool add;
  std::string key;
  uint32_t record;
};

using KeySet = std::set<std::pair<std::string, uint32_t>>;

void Apply(KeySet& keys, const KeyOp& op) {
  if (op.add) {
    keys.insert({op.key, op.record});
  } else {
    keys.erase({op.key, op.record});
  }
}

// In a child: the index changes one by one, every write from the `killAt`th on lost (as
// when the program is killed there); the exit code counts the changes that returned.
[[noreturn]] void ChangeInChild(const std::string& path, const std::vector<KeyOp>& ops, int killAt) {
  int16_t h = 0, st = -1;
  dbase::OpenNDX(h, st, path, 3, 0, DbaseTest::kHistExpr, 38, 0, 0);
  if (st != 0) _exit(200);
  dbase::BlockFile::FailWritesFrom(killAt, EIO);
  int done = 0;
  for (const KeyOp& op : ops) {
    if (op.add) {
      dbase::AddKEY(h, st, op.key, op.record);
    } else {
      dbase::DeleteKEY(h, st, op.key, op.record);
    }
    if (st != 0) _exit(done);
    ++done;
  }
  _exit(100 + done);
}

// 40 history keys of one truck and category, 01-01-1990 on, fill the index's blocks; then
// adds between them and beside equal keys split blocks at every level, and deletes empty
// some. Killed at each write in turn, the index left behind is a sound tree that holds
// every change that returned and nothing else but the change under way, and takes a
// later add that is found.
TEST_F(DurabilityTest, KillAtEveryWriteOfIndexChangesLeavesASoundTree) {
  const std::string base = Path("BASE.NDX"), work = Path("HISTINDX.NDX");
  ASSERT_EQ(dbase::CreateNDX(base, kHistExpr, 38), 0);
  KeySet start;
  {
    int16_t h = 0, st = -1;
    dbase::OpenNDX(h, st, base, 3, 0, kHistExpr, 38, 0, 0);
    for (uint32_t i = 1; i <= 40; ++i) {
      const std::string key = TruckKey(Date(1 + (i - 1) / 28, 1 + (i - 1) % 28));
      dbase::AddKEY(h, st, key, i);
      ASSERT_EQ(st, 0);
      start.insert({key, i});
    }
    dbase::CloseNDX(h, st);
  }
  std::vector<KeyOp> ops;
  uint32_t record = 40;
  for (int day : {15, 3, 15, 27, 9, 15, 2, 21, 15, 5, 12, 15, 1, 28, 15, 7}) ops.push_back({true, TruckKey(Date(1, day)), ++record});
  for (int day = 1; day <= 12; ++day) ops.push_back({false, TruckKey(Date(1, day)), static_cast<uint32_t>(day)});
  ops.push_back({false, TruckKey(Date(1, 15)), 15});
  ops.push_back({false, TruckKey(Date(1, 15)), 41});
  const KeyOp later{true, TruckKey(Date(1, 31)), 999};
  std::vector<std::string> kept;
  std::vector<ndxcheck::Entries> expected;
  int killPoints = 0;
  for (int killAt = 1;; ++killAt) {
    std::filesystem::copy_file(base, work, std::filesystem::copy_options::overwrite_existing);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) ChangeInChild(work, ops, killAt);
    int code = 0;
    ASSERT_NO_FATAL_FAILURE(WaitForExit(child, code));
    ASSERT_NE(code, 200);
    if (code >= 100) break;  // every change done before the kill point
    ++killPoints;
    const size_t done = static_cast<size_t>(code);
    KeySet finished = start, withNext;
    for (size_t i = 0; i < done; ++i) Apply(finished, ops[i]);
    withNext = finished;
    Apply(withNext, ops[done]);
    SCOPED_TRACE("killed at write " + std::to_string(killAt) + ", after " + std::to_string(done) + " changes");
    ndxcheck::RawTree raw = ndxcheck::ReadRaw(work);
    ASSERT_EQ(raw.problem, "");
    KeySet found(raw.entries.begin(), raw.entries.end());
    ASSERT_EQ(found.size(), raw.entries.size()) << "an entry twice";
    ASSERT_TRUE(found == finished || found == withNext);
    // The next program opens it with the full check, walks it and adds to it.
    int16_t h = 0, st = -1;
    dbase::OpenNDX(h, st, work, 3, 1, kHistExpr, 38, 0, 0);
    ASSERT_EQ(st, 0);
    auto walked = Walk(h);
    ASSERT_TRUE(std::equal(walked.begin(), walked.end(), raw.entries.begin(), raw.entries.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }));
    dbase::AddKEY(h, st, later.key, later.record);
    ASSERT_EQ(st, 0);
    std::string probe = TruckKey(Date(1, 29));
    double rec = 0;
    dbase::GetKEY(h, st, probe, rec, 3);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(probe, later.key) << "the later add is listed in its date range";
    dbase::CloseNDX(h, st);
    found.insert({later.key, later.record});
    raw = ndxcheck::ReadRaw(work);
    ASSERT_EQ(raw.problem, "");
    ASSERT_TRUE(std::equal(raw.entries.begin(), raw.entries.end(), found.begin(), found.end()));
    kept.push_back(Path("KILL" + std::to_string(killAt) + ".NDX"));
    std::filesystem::copy_file(work, kept.back());
    expected.push_back(raw.entries);
  }
  EXPECT_GT(killPoints, 40);
  std::string error;
  auto read = ndxcheck::ReadWithXbase(kept, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], expected[i]) << kept[i] << " as Perl XBase reads it";
  std::cout << "kill points tried: " << killPoints << ", changes lost or hidden: 0\n";
}

// Records appended with their keys, the program killed at each write in turn: the next
// program that opens the pair for writing finds every record with its key, and every
// pair that returned is there. Perl XBase and dbview read the files the same.
TEST_F(DurabilityTest, KillBetweenARecordAndItsKeyIsMendedAtTheNextOpen) {
  MakeTruckBase();
  constexpr int kAppends = 12;
  std::vector<std::string> indexes, dataFiles;
  std::vector<ndxcheck::Entries> walks;
  int killPoints = 0, mended = 0;
  for (int killAt = 1;; ++killAt) {
    RestoreTruckBase();
    int code = 0;
    ASSERT_NO_FATAL_FAILURE(RunKilledAt(*this, killAt, [](int16_t dbf, int16_t ndx) {
      int16_t st = -1;
      for (int i = 0; i < kAppends; ++i) {
        std::string buffer(233, ' ');
        dbase::PutFLD(dbf, st, 1, "", Fit("TRUCK1", 15), buffer);
        dbase::PutFLD(dbf, st, 2, "", Fit("FUEL", 15), buffer);
        dbase::PutFLD(dbf, st, 3, "", Date(1, 3 + 2 * i), buffer);  // beside and between the keys there
        double rec = 0;
        dbase::PutREC(dbf, st, rec, buffer);
        if (st != 0) return i;
        dbase::AddKEY(ndx, st, Fit("TRUCK1", 15) + Fit("FUEL", 15) + Date(1, 3 + 2 * i), rec);
        if (st != 0) return i;
      }
      return 100 + kAppends;
    }, code));
    if (code >= 100) break;
    ++killPoints;
    SCOPED_TRACE("killed at write " + std::to_string(killAt) + ", after " + std::to_string(code) + " appends");
    double count = 0;
    size_t keys = 0;
    CheckConsistent(count, keys);
    EXPECT_GE(count, 30 + code) << "a finished append lost";
    EXPECT_LE(count, 30 + code + 1);
    mended += count > 30 + code;
    EXPECT_EQ(keys, static_cast<size_t>(count)) << "a record without its key";
    ndxcheck::RawTree raw = ndxcheck::ReadRaw(Path("HISTINDX.NDX"));
    ASSERT_EQ(raw.problem, "");
    indexes.push_back(Path("KILL" + std::to_string(killAt) + ".NDX"));
    dataFiles.push_back(Path("KILL" + std::to_string(killAt) + ".DBF"));
    std::filesystem::copy_file(Path("HISTINDX.NDX"), indexes.back());
    std::filesystem::copy_file(Path("HISTFILE.DBF"), dataFiles.back());
    walks.push_back(raw.entries);
  }
  EXPECT_GT(killPoints, 3 * kAppends);
  EXPECT_GE(mended, kAppends) << "kills that left a record whose key was still to be added";
  std::string error;
  auto read = ndxcheck::ReadWithXbase(indexes, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(read.size(), walks.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i], walks[i]) << indexes[i] << " as Perl XBase reads it";
    // dbview lists one line a record: as many as the index has keys.
    int code = -1;
    const std::string listed = testsupport::DbviewRecords(dataFiles[i], &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(static_cast<size_t>(std::count(listed.begin(), listed.end(), '\n')), walks[i].size())
        << dataFiles[i] << " as dbview reads it";
  }
  std::cout << "kill points between records and keys tried: " << killPoints << ", " << mended
            << " left a record before its key, records lost or hidden: 0\n";
}

// A program that has the pair open already settles, at its own next append, the append
// another program left without its key.
TEST_F(DurabilityTest, AppendOfAKilledProgramIsSettledByTheOtherAtItsNextAppend) {
  int16_t dbf = 0, ndx = 0;
  OpenHistory(dbf, ndx);
  AddHistory(dbf, ndx, "VAN", "OIL", "19900101");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int16_t d = 0, n = 0, st = -1;
    if (!OpenPairInChild(*this, d, n)) _exit(1);
    std::string buffer(233, ' ');
    dbase::PutFLD(d, st, 1, "", Fit("TRUCK1", 15), buffer);
    dbase::BlockFile::FailWritesFrom(3, EIO);  // the record and the count reach the file
    double rec = 0;
    dbase::PutREC(d, st, rec, buffer);
    _exit(st == 0 && rec == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Walk(ndx).size(), 1u) << "the child's record has no key yet";
  AddHistory(dbf, ndx, "VAN", "OIL", "19900102");
  auto entries = Walk(ndx);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].second, 2) << "the child's record got its key";
  EXPECT_EQ(entries[0].first, Fit("TRUCK1", 38));
  CloseHistory(dbf, ndx);
}

// Header bytes 16-27 as other writers leave them: a history add killed at its first index
// write is given its key by the next open all the same (the library's own mark is told
// apart from them by its signature and check, and written over them), and Perl XBase reads
// the index with every record in it.
TEST_F(DurabilityTest, ForeignHeaderBytesDoNotSwitchThePendingAppendMarkOff) {
  struct Variant {
    const char* what;
    std::string bytes;  // 12 bytes for 16-27
  };
  std::vector<Variant> variants = {
      {"5 in byte 16", std::string("\x05", 1) + std::string(11, '\0')},
      {"01 to 0C", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"},
      {"all FF", std::string(12, '\xff')},
      {"a record and a kind, no signature", std::string("\x01\0\0\0\x11\x22\x33\x44" "A\0\0\0", 12)},
      {"the signature with a wrong check", std::string("\x01\0\0\0\x11\x22\x33\x44" "A\xa7\x00\x00", 12)},
  };
  int tried = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    std::filesystem::remove(Path("HISTFILE.DBF"));
    std::filesystem::remove(Path("HISTINDX.NDX"));
    MakeHistory();
    {
      int16_t dbf = 0, ndx = 0;
      OpenHistory(dbf, ndx);
      AddHistory(dbf, ndx, "VAN", "OIL", "19900101");
      CloseHistory(dbf, ndx);
    }
    {
      std::fstream f(Path("HISTFILE.DBF"), std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(16);
      f.write(v.bytes.data(), 12);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int16_t dbf = 0, ndx = 0, st = -1;
      if (!OpenPairInChild(*this, dbf, ndx)) _exit(200);
      std::string buffer(233, ' ');
      dbase::PutFLD(dbf, st, 1, "", Fit("TRUCK1", 15), buffer);
      dbase::PutFLD(dbf, st, 2, "", Fit("FUEL", 15), buffer);
      dbase::PutFLD(dbf, st, 3, "", "19900202", buffer);
      double rec = 0;
      dbase::PutREC(dbf, st, rec, buffer);
      if (st != 0) _exit(201);
      dbase::BlockFile::FailWritesFrom(1, EIO);  // killed at the first write of the index
      dbase::AddKEY(ndx, st, TruckKey("19900202"), rec);
      _exit(st == 0 ? 202 : 0);
    }
    int code = 0;
    ASSERT_NO_FATAL_FAILURE(WaitForExit(child, code));
    ASSERT_EQ(code, 0);
    double count = 0;
    size_t keys = 0;
    CheckConsistent(count, keys);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(keys, 2u) << "the record added before the kill is listed";
    if (testsupport::HaveXbaseIndex()) {
      EXPECT_EQ(testsupport::XbaseIndexEntries(Path("HISTINDX.NDX"), true),
                "TRUCK1         FUEL           19900202|2\nVAN            OIL            19900101|1\n");
    }
    ++tried;
  }
  std::cout << "header variants tried: " << tried << ", records hidden: 0\n";
}

// A delete (the record rewritten with "*", then its key removed) killed at each write in
// turn: the next program that opens the pair finds the record and the index agreeing:
// either not deleted and keyed, or deleted and without its key. Master and history files
// alike; and a program that goes on without removing the key meant it to stay.
TEST_F(DurabilityTest, ADeleteKilledBetweenItsMarkAndItsKeyRemovalIsBroughtIntoAgreement) {
  MakeTruckBase();
  constexpr int kDeletes = 6;
  int killPoints = 0, between = 0;
  for (int killAt = 1;; ++killAt) {
    RestoreTruckBase();
    int code = 0;
    ASSERT_NO_FATAL_FAILURE(RunKilledAt(*this, killAt, [](int16_t dbf, int16_t ndx) {
      int16_t st = -1;
      for (int i = 0; i < kDeletes; ++i) {
        const double rec = 1 + 5 * i;
        std::string buffer;
        dbase::GetREC(dbf, st, rec, buffer);
        dbase::PutFLD(dbf, st, 0, "DELETE", "*", buffer);
        double at = rec;
        dbase::PutREC(dbf, st, at, buffer);
        if (st != 0) return i;
        dbase::DeleteKEY(ndx, st, TruckKey(Date(1, static_cast<int>(rec))), rec);
        if (st != 0) return 50 + i;
      }
      return 100 + kDeletes;
    }, code));
    if (code >= 100) break;
    ++killPoints;
    between += code >= 50;
    SCOPED_TRACE("killed at write " + std::to_string(killAt));
    int16_t dbf = 0, ndx = 0, st = -1;
    OpenHistory(dbf, ndx);
    std::set<double> keyed;
    for (const auto& [key, rec] : Walk(ndx)) keyed.insert(rec);
    for (double r = 1; r <= 30; ++r) {
      std::string buffer, mark;
      dbase::GetREC(dbf, st, r, buffer);
      dbase::GetFLD(dbf, st, 0, "DELETE", mark, buffer);
      EXPECT_NE(mark == "*", keyed.count(r) == 1) << "record " << r << " and its key disagree";
    }
    CloseHistory(dbf, ndx);
    // dbview lists the records, Perl XBase the keys: as many keys as live records.
    if (testsupport::HaveXbaseIndex()) {
      const std::string keys = testsupport::XbaseIndexEntries(Path("HISTINDX.NDX"), true);
      EXPECT_EQ(static_cast<size_t>(std::count(keys.begin(), keys.end(), '\n')), keyed.size());
    }
  }
  EXPECT_GE(between, kDeletes) << "kills between a record's mark and its key's removal";
  // A program that rewrites the record back (its key removal failed) keeps the key.
  RestoreTruckBase();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int16_t dbf = 0, ndx = 0, st = -1;
    if (!OpenPairInChild(*this, dbf, ndx)) _exit(200);
    std::string buffer;
    dbase::GetREC(dbf, st, 3, buffer);
    dbase::PutFLD(dbf, st, 0, "DELETE", "*", buffer);
    double at = 3;
    dbase::PutREC(dbf, st, at, buffer);
    dbase::PutFLD(dbf, st, 0, "DELETE", " ", buffer);
    dbase::PutREC(dbf, st, at, buffer);
    _exit(st == 0 ? 0 : 1);  // stopped without closing
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int16_t dbf = 0, ndx = 0;
  OpenHistory(dbf, ndx);
  EXPECT_EQ(Walk(ndx).size(), 30u) << "the record taken back keeps its key";
  CloseHistory(dbf, ndx);
  std::cout << "kill points of deletes tried: " << killPoints << ", " << between
            << " between the mark and the key removal, records and keys disagreeing: 0\n";
}

// An index opened after a failed open is no earlier file's pair: a data file opened, then
// another that fails, or an index open that fails, then an index for the other: an append
// to the first carries no mark naming that index (its header's bytes 16-27 stay as they
// were), and a program stopped after it leaves nothing for the next open to settle. Nor
// is an index whose key names fields the data file does not have.
TEST_F(DurabilityTest, AFailedOpenLeavesNoPairingBehind) {
  ASSERT_EQ(dbase::CreateNDX(Path("B.NDX"), kHistExpr, 38), 0);
  ASSERT_EQ(dbase::CreateNDX(Path("VEHICNDX.NDX"), "VEHINFO1", 38), 0);
  struct Case {
    const char* what;
    std::function<void()> between;  // the call between the data file's open and the index's
    const char* index;
    const char* expression;
  };
  const Case cases[] = {
      {"a data file that fails to open",
       [&] {
         int16_t h = 0, st = -1;
         dbase::OpenDBF(h, st, Path("B.DBF"), 3, 0);
         EXPECT_EQ(st, dbase::kFileNotFound);
       },
       "B.NDX", kHistExpr},
      {"an index that fails to open",
       [&] {
         int16_t h = 0, st = -1;
         dbase::OpenNDX(h, st, Path("C.NDX"), 3, 0, kHistExpr, 38, 0, 0);
         EXPECT_EQ(st, dbase::kFileNotFound);
       },
       "B.NDX", kHistExpr},
      {"nothing, but the index is of another file's fields", [] {}, "VEHICNDX.NDX", "VEHINFO1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int16_t dbf = 0, ndx = 0, st = -1;
    dbase::OpenDBF(dbf, st, Path("HISTFILE.DBF"), 3, 0);
    ASSERT_EQ(st, 0);
    c.between();
    dbase::OpenNDX(ndx, st, Path(c.index), 3, 0, c.expression, 38, 0, 0);
    ASSERT_EQ(st, 0);
    std::string buffer(233, ' ');
    double rec = 0;
    dbase::PutREC(dbf, st, rec, buffer);
    ASSERT_EQ(st, 0);
    std::ifstream in(Path("HISTFILE.DBF"), std::ios::binary);
    char head[32] = {};
    in.read(head, sizeof head);
    EXPECT_EQ(std::string(head + 16, 12), std::string(12, '\0')) << "no mark for " << c.index;
    CloseHistory(dbf, ndx);
  }
}

// A program whose key add failed and that then drops the record (marks it deleted) has
// settled it: the next open gives it no key, also when the mark's clearing did not reach
// the file.
TEST_F(DurabilityTest, ARecordDroppedAfterAFailedKeyAddGetsNoKey) {
  for (bool clearLost : {false, true}) {
    SCOPED_TRACE(clearLost ? "the mark's clearing lost" : "the mark cleared");
    MakeHistory();
    int16_t dbf = 0, ndx = 0, st = -1;
    OpenHistory(dbf, ndx);
    AddHistory(dbf, ndx, "VAN", "OIL", "19900101");
    std::string buffer(233, ' ');
    dbase::PutFLD(dbf, st, 1, "", Fit("TRUCK1", 15), buffer);
    double rec = 0;
    dbase::PutREC(dbf, st, rec, buffer);
    ASSERT_EQ(st, 0);
    dbase::BlockFile::FailWritesFrom(1, ENOSPC);
    dbase::AddKEY(ndx, st, Fit("TRUCK1", 38), rec);
    EXPECT_EQ(st, dbase::kDiskFull);
    dbase::BlockFile::FailWritesFrom(clearLost ? 2 : 0, EIO);
    dbase::PutFLD(dbf, st, 0, "DELETE", "*", buffer);
    dbase::PutREC(dbf, st, rec, buffer);
    EXPECT_EQ(st, clearLost ? dbase::kIoError : dbase::kOk);
    dbase::BlockFile::FailWritesFrom(0, 0);
    CloseHistory(dbf, ndx);
    OpenHistory(dbf, ndx);
    EXPECT_EQ(Walk(ndx).size(), 1u) << "the dropped record stays without a key";
    CloseHistory(dbf, ndx);
  }
}

TEST_F(DurabilityTest, KilledWithoutClosingKeepsCountAndKeys) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    AppendInChild(*this, pipeFds[1], 300, "T");
    pause();  // never closes: killed here
    _exit(0);
  }
  close(pipeFds[1]);
  int done = 0;
  char c;
  while (done < 300 && read(pipeFds[0], &c, 1) == 1) ++done;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(pipeFds[0]);
  ASSERT_EQ(done, 300);
  double count = 0;
  size_t keys = 0;
  CheckConsistent(count, keys);
  EXPECT_EQ(count, 300);
  EXPECT_EQ(keys, 300u);
}

TEST_F(DurabilityTest, KilledMidWriteLeavesEverythingFinishedBefore) {
  std::pair<double, size_t> before{0, 0};
  for (int round = 0; round < 5; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      AppendInChild(*this, pipeFds[1], 100000, "R" + std::to_string(round) + "-");
      _exit(0);
    }
    close(pipeFds[1]);
    // Let it run a while, then kill it wherever it is.
    int done = 0;
    char c;
    const int target = 200 + round * 37;
    while (done < target && read(pipeFds[0], &c, 1) == 1) ++done;
    std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
    kill(child, SIGKILL);
    while (read(pipeFds[0], &c, 1) == 1) ++done;
    waitpid(child, nullptr, 0);
    close(pipeFds[0]);
    double count = 0;
    size_t keys = 0;
    CheckConsistent(count, keys);
    // Every pair reported finished is there; a record whose key was still being added
    // may be there without its key.
    EXPECT_GE(count, before.first + done) << "round " << round;
    EXPECT_GE(keys, before.second + static_cast<size_t>(done)) << "round " << round;
    before = {count, keys};
  }
}

TEST_F(DurabilityTest, TwoProgramsAppendingAtOnceLoseNothing) {
  pid_t children[2];
  for (int k = 0; k < 2; ++k) {
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      AppendInChild(*this, -1, 1000, k == 0 ? "A" : "B");
      int16_t st = -1;
      // Close everything this child opened.
      for (int16_t h = 1; h <= 2; ++h) {
        dbase::CloseDBF(h, st, 0);
        dbase::CloseNDX(h, st);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  double count = 0;
  size_t keys = 0;
  CheckConsistent(count, keys);
  EXPECT_EQ(count, 2000);
  EXPECT_EQ(keys, 2000u);
}

TEST_F(DurabilityTest, RecordLockKeepsOtherProgramsOut) {
  int16_t dbf = 0, ndx = 0, st = -1;
  OpenHistory(dbf, ndx);
  AddHistory(dbf, ndx, "TRUCK1", "OIL", "20240101");
  AddHistory(dbf, ndx, "TRUCK2", "OIL", "20240101");
  dbase::LockREC(dbf, st, 1, 1);
  ASSERT_EQ(st, 0);
  dbase::SetRecordLockWait(100);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int16_t h = 0, s = -1, s2 = -1, s3 = -1;
    dbase::OpenDBF(h, s, Path("HISTFILE.DBF"), 3, 0);
    dbase::LockREC(h, s, 1, 1);   // held by the parent
    dbase::LockREC(h, s2, 2, 1);  // free
    dbase::UnlockREC(h, s3, 2, 1);
    _exit(s == dbase::kRecordLocked && s2 == 0 && s3 == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A second handle in this program is kept out too, and gets the lock once it goes.
  int16_t other = 0;
  dbase::OpenDBF(other, st, Path("HISTFILE.DBF"), 3, 0);
  dbase::LockREC(other, st, 1, 1);
  EXPECT_EQ(st, dbase::kRecordLocked);
  dbase::UnlockREC(dbf, st, 1, 1);
  EXPECT_EQ(st, 0);
  dbase::LockREC(other, st, 1, 1);
  EXPECT_EQ(st, 0);
  dbase::UnlockREC(other, st, 1, 1);
  dbase::CloseDBF(other, st, 0);
  dbase::SetRecordLockWait(5000);
  CloseHistory(dbf, ndx);
}

}  // namespace

namespace {

// A program working alone on an index has taken it over; another program that opens it
// meanwhile gets in at the first's next operation, and each then sees the other's keys.
TEST_F(DurabilityTest, ProgramJoiningAFileTakenOverSeesAndIsSeen) {
  int16_t dbf = 0, ndx = 0, st = -1;
  OpenHistory(dbf, ndx);
  for (int i = 0; i < 50; ++i) AddHistory(dbf, ndx, "P" + std::to_string(i), "OIL", "20240101");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int16_t d = 0, n = 0;
    OpenHistory(d, n);
    if (Walk(n).size() < 50) _exit(2);
    for (int i = 0; i < 20; ++i) AddHistory(d, n, "C" + std::to_string(i), "OIL", "20240101");
    _exit(0);
  }
  // Keep working until the child is through: its open waits for one of these.
  int status = 0, i = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    std::string key = Fit("P" + std::to_string(i++ % 50), 15);
    double rec = 0;
    dbase::GetKEY(ndx, st, key, rec, 0);
    ASSERT_EQ(st, 0);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Walk(ndx).size(), 70u);
  EXPECT_EQ(AddHistory(dbf, ndx, "P50", "OIL", "20240101"), 71) << "the count after the other's appends";
  CloseHistory(dbf, ndx);
}

}  // namespace

namespace {

// The first program sits idle with its files open (a message on the screen, say): the
// second still gets in.
TEST_F(DurabilityTest, IdleProgramGivesItsFilesBack) {
  int16_t dbf = 0, ndx = 0;
  OpenHistory(dbf, ndx);
  for (int i = 0; i < 40; ++i) AddHistory(dbf, ndx, "P" + std::to_string(i), "OIL", "20240101");
  const auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int16_t d = 0, n = 0;
    OpenHistory(d, n);
    AddHistory(d, n, "CHILD", "OIL", "20240101");
    _exit(Walk(n).size() == 41 ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(Walk(ndx).size(), 41u);
  EXPECT_EQ(AddHistory(dbf, ndx, "P40", "OIL", "20240101"), 42);
  CloseHistory(dbf, ndx);
}

}  // namespace
