// Programs that stop without closing, and programs that write one file at once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/dbase/dbf_table.h"
#include "platform/dbase/status.h"
#include "tests/dbase/dbase_fixture.h"

namespace {

class DurabilityTest : public DbaseTest {
 protected:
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
    StatusDBF(dbf, st, i1, i2, count, fields, length, text);
    ASSERT_EQ(st, 0);
    for (double r = 1; r <= count; ++r) {
      GetREC(dbf, st, r, buffer);
      ASSERT_EQ(st, 0) << r;
    }
    auto entries = Walk(ndx);
    for (const auto& [key, rec] : entries) {
      ASSERT_LE(rec, count);
      GetREC(dbf, st, rec, buffer);
      GetFLD(dbf, st, 1, "", v, buffer);
      GetFLD(dbf, st, 2, "", c, buffer);
      GetFLD(dbf, st, 3, "", d, buffer);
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
        CloseDBF(h, st, 0);
        CloseNDX(h, st);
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
  LockREC(dbf, st, 1, 1);
  ASSERT_EQ(st, 0);
  dbase::SetRecordLockWait(100);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int16_t h = 0, s = -1, s2 = -1, s3 = -1;
    OpenDBF(h, s, Path("HISTFILE.DBF"), 3, 0);
    LockREC(h, s, 1, 1);   // held by the parent
    LockREC(h, s2, 2, 1);  // free
    UnlockREC(h, s3, 2, 1);
    _exit(s == dbase::kRecordLocked && s2 == 0 && s3 == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A second handle in this program is kept out too, and gets the lock once it goes.
  int16_t other = 0;
  OpenDBF(other, st, Path("HISTFILE.DBF"), 3, 0);
  LockREC(other, st, 1, 1);
  EXPECT_EQ(st, dbase::kRecordLocked);
  UnlockREC(dbf, st, 1, 1);
  EXPECT_EQ(st, 0);
  LockREC(other, st, 1, 1);
  EXPECT_EQ(st, 0);
  UnlockREC(other, st, 1, 1);
  CloseDBF(other, st, 0);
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
    GetKEY(ndx, st, key, rec, 0);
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
