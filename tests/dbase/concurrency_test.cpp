// Two programs working on one data file and its index at the same time.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>

#include "platform/dbase/block_file.h"
#include "tests/dbase/dbase_fixture.h"

namespace {

constexpr int kSeeded = 50;    // records there before the two start
constexpr int kAppends = 600;  // records the appender adds
constexpr int kRewrites = 400; // rewrites of seeded records by the other

std::string DateFor(int iteration) {
  std::string n = std::to_string(iteration);
  return "D" + std::string(7 - n.size(), '0') + n;
}

class ConcurrencyTest : public DbaseTest {
 protected:
  void SetUp() override {
    DbaseTest::SetUp();
    MakeHistory();
    int16_t dbf = 0, ndx = 0;
    OpenHistory(dbf, ndx);
    for (int i = 0; i < kSeeded; ++i) AddHistory(dbf, ndx, "R" + std::to_string(i), "OIL", DateFor(0));
    CloseHistory(dbf, ndx);
  }

  // Each key of the index against the record it names: 0 when all agree, else a reason.
  static int CheckIndex(int16_t dbf, int16_t ndx, int& seededKeys, size_t& keys) {
    int16_t st = -1, i1, i2, fields, length;
    std::string text, buffer, v, c, d, previous;
    double count = 0;
    seededKeys = 0;
    auto entries = Walk(ndx);
    dbase::StatusDBF(dbf, st, i1, i2, count, fields, length, text);
    if (st != 0) return 20;
    for (const auto& [key, rec] : entries) {
      if (key < previous) return 21;
      previous = key;
      if (rec < 1 || rec > count) return 22;
      dbase::GetREC(dbf, st, rec, buffer);
      if (st != 0) return 23;
      dbase::GetFLD(dbf, st, 1, "", v, buffer);
      dbase::GetFLD(dbf, st, 2, "", c, buffer);
      dbase::GetFLD(dbf, st, 3, "", d, buffer);
      if (v + c + d != key) return 24;
      if (rec <= kSeeded) ++seededKeys;
    }
    keys = entries.size();
    return 0;
  }

  int AppendAll() {
    alarm(60);
    int16_t dbf = 0, ndx = 0, st = -1;
    dbase::OpenDBF(dbf, st, Path("HISTFILE.DBF"), 3, 0);
    if (st != 0) return 10;
    dbase::OpenNDX(ndx, st, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 0);
    if (st != 0) return 11;
    std::string buffer(233, ' ');
    for (int i = 0; i < kAppends; ++i) {
      const std::string key = Fit("A" + std::to_string(i), 15) + Fit("OIL", 15) + DateFor(i);
      dbase::PutFLD(dbf, st, 1, "", key.substr(0, 15), buffer);
      dbase::PutFLD(dbf, st, 2, "", key.substr(15, 15), buffer);
      dbase::PutFLD(dbf, st, 3, "", key.substr(30), buffer);
      double rec = 0;
      dbase::PutREC(dbf, st, rec, buffer);
      if (st != 0) return 12;
      if (rec <= kSeeded) return 13;
      dbase::AddKEY(ndx, st, key, rec);
      if (st != 0) return 14;
    }
    dbase::CloseDBF(dbf, st, 0);
    if (st != 0) return 15;
    dbase::CloseNDX(ndx, st);
    return st == 0 ? 0 : 16;
  }

  // Moves seeded records to a new date under a record lock, key and record together, and
  // walks the whole index now and then.
  int RewriteAll() {
    alarm(60);
    int16_t dbf = 0, ndx = 0, st = -1;
    dbase::OpenDBF(dbf, st, Path("HISTFILE.DBF"), 3, 0);
    if (st != 0) return 30;
    dbase::OpenNDX(ndx, st, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 0);
    if (st != 0) return 31;
    std::string buffer, v, c, d;
    for (int i = 1; i <= kRewrites; ++i) {
      double rec = 1 + (i % kSeeded);
      dbase::LockREC(dbf, st, rec, 1);
      if (st != 0) return 32;
      dbase::GetREC(dbf, st, rec, buffer);
      if (st != 0) return 33;
      dbase::GetFLD(dbf, st, 1, "", v, buffer);
      dbase::GetFLD(dbf, st, 2, "", c, buffer);
      dbase::GetFLD(dbf, st, 3, "", d, buffer);
      dbase::DeleteKEY(ndx, st, v + c + d, rec);
      if (st != 0) return 34;
      dbase::PutFLD(dbf, st, 3, "", DateFor(i), buffer);
      dbase::PutREC(dbf, st, rec, buffer);
      if (st != 0) return 35;
      dbase::AddKEY(ndx, st, v + c + DateFor(i), rec);
      if (st != 0) return 36;
      dbase::UnlockREC(dbf, st, rec, 1);
      if (st != 0) return 37;
      if (i % 25 == 0) {
        int seeded = 0;
        size_t keys = 0;
        if (int bad = CheckIndex(dbf, ndx, seeded, keys); bad != 0) return bad;
        if (seeded != kSeeded) return 38;
      }
    }
    dbase::CloseDBF(dbf, st, 0);
    if (st != 0) return 39;
    dbase::CloseNDX(ndx, st);
    return st == 0 ? 0 : 40;
  }
};

TEST_F(ConcurrencyTest, AppenderAndRewriterKeepFileAndIndexInStep) {
  // Both start together: each waits for the parent to close the pipe.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  auto waitForStart = [&] {
    close(start[1]);
    char c;
    while (read(start[0], &c, 1) > 0) {
    }
  };
  pid_t appender = fork();
  ASSERT_GE(appender, 0);
  if (appender == 0) {
    waitForStart();
    _exit(AppendAll());
  }
  pid_t rewriter = fork();
  ASSERT_GE(rewriter, 0);
  if (rewriter == 0) {
    waitForStart();
    _exit(RewriteAll());
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : {appender, rewriter}) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << (child == appender ? "appender" : "rewriter") << " killed";
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << (child == appender ? "appender" : "rewriter");
    }
  }
  int16_t dbf = 0, ndx = 0, st = -1, i1, i2, fields, length;
  OpenHistory(dbf, ndx);
  double count = 0;
  std::string text, buffer, date;
  dbase::StatusDBF(dbf, st, i1, i2, count, fields, length, text);
  EXPECT_EQ(count, kSeeded + kAppends);
  int seeded = 0;
  size_t keys = 0;
  EXPECT_EQ(CheckIndex(dbf, ndx, seeded, keys), 0);
  EXPECT_EQ(seeded, kSeeded);
  EXPECT_EQ(keys, static_cast<size_t>(kSeeded + kAppends));
  // Each seeded record carries the date of the last rewrite that chose it.
  std::map<int, int> last;
  for (int i = 1; i <= kRewrites; ++i) last[1 + i % kSeeded] = i;
  for (const auto& [rec, i] : last) {
    dbase::GetREC(dbf, st, rec, buffer);
    dbase::GetFLD(dbf, st, 3, "", date, buffer);
    EXPECT_EQ(date, DateFor(i)) << rec;
  }
  CloseHistory(dbf, ndx);
}

// A program that has the file to itself and then sits idle, and one that holds a record
// lock while idle: another program still opens, reads and adds to the file at once.
TEST_F(ConcurrencyTest, IdleHolderLetsAnotherProgramInQuickly) {
  for (bool holdLock : {false, true}) {
    int16_t dbf = 0, ndx = 0, st = -1;
    OpenHistory(dbf, ndx);
    std::string key;
    double rec = 0;
    for (int i = 0; i < 100; ++i) {
      key = Fit("R" + std::to_string(i % kSeeded), 15);
      dbase::GetKEY(ndx, st, key, rec, 0);
      ASSERT_EQ(st, 0);
    }
    if (holdLock) {
      dbase::LockREC(dbf, st, 1, 1);
      ASSERT_EQ(st, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(30);
      int16_t d = 0, n = 0, s = -1;
      dbase::OpenDBF(d, s, Path("HISTFILE.DBF"), 3, 0);
      if (s != 0) _exit(2);
      dbase::OpenNDX(n, s, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 0);
      if (s != 0) _exit(3);
      AddHistory(d, n, holdLock ? "LOCKED" : "IDLE", "OIL", "20240101");
      dbase::LockREC(d, s, 2, 1);
      if (s != 0) _exit(4);
      dbase::UnlockREC(d, s, 2, 1);
      _exit(Walk(n).size() == static_cast<size_t>(kSeeded + 1 + (holdLock ? 1 : 0)) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << holdLock << " " << status;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << holdLock;
    if (holdLock) {
      dbase::UnlockREC(dbf, st, 1, 1);
      EXPECT_EQ(st, 0);
    }
    EXPECT_EQ(Walk(ndx).size(), static_cast<size_t>(kSeeded + 1 + (holdLock ? 1 : 0)));
    CloseHistory(dbf, ndx);
  }
}

// A program that has the file to itself is inside the library when another program knocks:
// its watcher, woken then, does not wait in line for the library, yet gives the file back
// once the program sits idle.
TEST_F(ConcurrencyTest, AHolderBusyWhenAnotherKnocksGivesTheFileBackOnceIdle) {
  int16_t dbf = 0, ndx = 0, st = -1;
  OpenHistory(dbf, ndx);
  double rec = 0;
  for (int i = 0; i < 100; ++i) {
    std::string key = Fit("R" + std::to_string(i % kSeeded), 15);
    dbase::GetKEY(ndx, st, key, rec, 0);
    ASSERT_EQ(st, 0);
  }
  // The knock is an open and close that reads nothing: seen here as it happens.
  const int knocks = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(knocks, 0);
  ASSERT_GE(inotify_add_watch(knocks, Path("HISTFILE.DBF").c_str(), IN_CLOSE_NOWRITE), 0);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(2);
    int16_t d = 0, n = 0, s = -1;
    dbase::OpenDBF(d, s, Path("HISTFILE.DBF"), 3, 0);
    if (s != 0) _exit(3);
    dbase::OpenNDX(n, s, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 0);
    if (s != 0) _exit(4);
    AddHistory(d, n, "KNOCKED", "OIL", "20240101");
    _exit(Walk(n).size() == static_cast<size_t>(kSeeded + 1) ? 0 : 5);
  }
  const auto start = std::chrono::steady_clock::now();
  {
    const auto busy = dbase::LibraryLock();
    ASSERT_EQ(write(go[1], "g", 1), 1);
    pollfd knocked{knocks, POLLIN, 0};
    ASSERT_EQ(poll(&knocked, 1, 10000), 1) << "no knock (the other program failed before it)";
    alignas(inotify_event) char events[4096];
    ASSERT_GT(read(knocks, events, sizeof events), 0);  // it knocked while this program was busy
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Let in once idle, long before the other program's wait would run out (30 seconds).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(Walk(ndx).size(), static_cast<size_t>(kSeeded + 1));
  CloseHistory(dbf, ndx);
  for (int fd : {knocks, go[0], go[1]}) close(fd);
}

}  // namespace

namespace {

// Two programs, each with one file to itself, open each other's file at the same moment:
// each must give its own file back while it waits for the other's.
TEST_F(ConcurrencyTest, TwoHoldersOpeningEachOthersFileBothGetIn) {
  const std::vector<dbase::FieldSpec> fields = {{"NAME", 'C', 10, 0}};
  ASSERT_EQ(dbase::CreateDBF(Path("FIRST.DBF"), fields), 0);
  ASSERT_EQ(dbase::CreateDBF(Path("SECOND.DBF"), fields), 0);
  int ready[2][2];
  ASSERT_EQ(pipe(ready[0]), 0);
  ASSERT_EQ(pipe(ready[1]), 0);
  pid_t children[2];
  for (int k = 0; k < 2; ++k) {
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      alarm(60);
      const std::string mine = Path(k == 0 ? "FIRST.DBF" : "SECOND.DBF");
      const std::string theirs = Path(k == 0 ? "SECOND.DBF" : "FIRST.DBF");
      int16_t own = 0, other = 0, st = -1;
      dbase::OpenDBF(own, st, mine, 3, 0);
      if (st != 0) _exit(2);
      std::string buffer(11, ' ');
      for (int i = 0; i < 40; ++i) {
        double rec = 0;
        dbase::PutREC(own, st, rec, buffer);
        if (st != 0) _exit(3);
      }
      char c = 1;
      if (write(ready[k][1], &c, 1) != 1 || read(ready[1 - k][0], &c, 1) != 1) _exit(4);
      const auto start = std::chrono::steady_clock::now();
      dbase::OpenDBF(other, st, theirs, 3, 0);
      if (st != 0) _exit(5);
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(3)) _exit(6);
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

}  // namespace

namespace {

// One program waits for a record lock that another holds, while that other opens a file
// the first has to itself: the other gets in, lets the record go, and the first gets it.
TEST_F(ConcurrencyTest, ProgramWaitingForARecordLockStillGivesItsFileBack) {
  const std::vector<dbase::FieldSpec> fields = {{"NAME", 'C', 10, 0}};
  ASSERT_EQ(dbase::CreateDBF(Path("HELD.DBF"), fields), 0);
  ASSERT_EQ(dbase::CreateDBF(Path("LOCKED.DBF"), fields), 0);
  int16_t seed = 0, st = -1;
  dbase::OpenDBF(seed, st, Path("LOCKED.DBF"), 3, 0);
  std::string buffer(11, ' ');
  double rec = 0;
  dbase::PutREC(seed, st, rec, buffer);
  ASSERT_EQ(st, 0);
  dbase::CloseDBF(seed, st, 0);
  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  pid_t waiter = fork();
  ASSERT_GE(waiter, 0);
  if (waiter == 0) {
    alarm(60);
    int16_t held = 0, other = 0, s = -1;
    dbase::OpenDBF(held, s, Path("HELD.DBF"), 3, 0);
    if (s != 0) _exit(2);
    double r = 0;
    dbase::PutREC(held, s, r, buffer);  // now has the file to itself
    dbase::OpenDBF(other, s, Path("LOCKED.DBF"), 3, 0);
    if (s != 0) _exit(3);
    char c = 0;
    if (read(locked[0], &c, 1) != 1) _exit(4);
    dbase::LockREC(other, s, 1, 1);
    _exit(s == 0 ? 0 : 5);
  }
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    alarm(60);
    int16_t lockedFile = 0, held = 0, s = -1;
    dbase::OpenDBF(lockedFile, s, Path("LOCKED.DBF"), 3, 0);
    dbase::LockREC(lockedFile, s, 1, 1);
    if (s != 0) _exit(2);
    char c = 1;
    if (write(locked[1], &c, 1) != 1) _exit(3);
    usleep(100'000);  // the other is waiting for the record by now
    const auto start = std::chrono::steady_clock::now();
    dbase::OpenDBF(held, s, Path("HELD.DBF"), 3, 0);
    if (s != 0) _exit(4);
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) _exit(5);
    dbase::UnlockREC(lockedFile, s, 1, 1);
    _exit(s == 0 ? 0 : 6);
  }
  for (pid_t child : {waiter, holder}) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (child == waiter ? "waiter " : "holder ") << status;
  }
}

}  // namespace

namespace {

// One byte through a pipe: the two programs of a test meet at known points.
void Signal(int fd) {
  char c = 1;
  if (write(fd, &c, 1) != 1) _exit(80);
}
bool Await(int fd) {
  char c = 0;
  return read(fd, &c, 1) == 1;
}

// An exclusive open (the reorganiser's, for data file and index) is refused with "in use"
// while another program has the file open, and still after that program closed it while
// it runs on (it may hold record numbers it read); once that program has ended it succeeds.
TEST_F(ConcurrencyTest, AnExclusiveOpenIsRefusedWhileAnotherProgramUsesTheFile) {
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  dbase::BlockFile::DropKeptMarks();  // the files were made by another program
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30);
    int16_t dbf = 0, ndx = 0;
    OpenHistory(dbf, ndx);
    Signal(toParent[1]);  // open
    if (!Await(toChild[0])) _exit(2);
    CloseHistory(dbf, ndx);
    Signal(toParent[1]);  // closed, still running
    if (!Await(toChild[0])) _exit(3);
    _exit(0);
  }
  std::string inUse;
  dbase::ErrorMSG(dbase::kFileInUse, inUse);
  EXPECT_NE(inUse.find("in use"), std::string::npos) << inUse;
  for (const char* phase : {"open", "closed and still running"}) {
    SCOPED_TRACE(phase);
    ASSERT_TRUE(Await(toParent[0]));
    int16_t dbf = 0, ndx = 0, st = -1;
    dbase::OpenDBF(dbf, st, Path("HISTFILE.DBF"), 3, 4);
    EXPECT_EQ(st, dbase::kFileInUse);
    dbase::OpenNDX(ndx, st, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 4);
    EXPECT_EQ(st, dbase::kFileInUse);
    Signal(toChild[1]);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  int16_t dbf = 0, ndx = 0, st = -1;
  dbase::OpenDBF(dbf, st, Path("HISTFILE.DBF"), 3, 4);
  EXPECT_EQ(st, 0);
  dbase::OpenNDX(ndx, st, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 4);
  EXPECT_EQ(st, 0);
  CloseHistory(dbf, ndx);
}

// While a program holds the history file exclusively, another program's open waits: with
// a short wait it is refused with "in use"; with the usual one it waits, and when the held
// file has meanwhile been replaced it opens the new file, never the one replaced.
TEST_F(ConcurrencyTest, AnOpenWaitsForAnExclusiveHolderAndThenOpensTheFileThatReplacedIt) {
  // the replacement: the history with one record more
  std::filesystem::copy_file(Path("HISTFILE.DBF"), Path("NEWHIST.DBF"));
  {
    int16_t dbf = 0, st = -1;
    dbase::OpenDBF(dbf, st, Path("NEWHIST.DBF"), 3, 0);
    std::string buffer(233, ' ');
    double rec = 0;
    dbase::PutREC(dbf, st, rec, buffer);
    ASSERT_EQ(st, 0);
    dbase::CloseDBF(dbf, st, 0);
  }
  int held[2], opened[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(opened), 0);
  dbase::BlockFile::DropKeptMarks();
  static int openedFd = -1;
  openedFd = opened[1];
  pid_t child = fork();  // before the hold, so the child shares none of the holder's files
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30);
    if (!Await(held[0])) _exit(2);
    int16_t dbf = 0, st = -1;
    dbase::SetJoinWait(50);
    dbase::OpenDBF(dbf, st, Path("HISTFILE.DBF"), 3, 0);
    if (st != dbase::kFileInUse) _exit(3);
    dbase::SetJoinWait(30'000);
    dbase::BlockFile::SetOpenHook([](const std::string&) { Signal(openedFd); });
    dbase::OpenDBF(dbf, st, Path("HISTFILE.DBF"), 3, 0);
    if (st != 0) _exit(4);
    int16_t i1, i2, fields, length;
    double count = 0;
    std::string text;
    dbase::StatusDBF(dbf, st, i1, i2, count, fields, length, text);
    _exit(st == 0 && count == kSeeded + 1 ? 0 : 5);
  }
  int16_t dbf = 0, st = -1;
  dbase::OpenDBF(dbf, st, Path("HISTFILE.DBF"), 3, 4);
  ASSERT_EQ(st, 0);
  Signal(held[1]);
  ASSERT_TRUE(Await(opened[0]));  // the other has the old file open and waits for it
  ASSERT_EQ(rename(Path("NEWHIST.DBF").c_str(), Path("HISTFILE.DBF").c_str()), 0);
  dbase::CloseDBF(dbf, st, 0);
  EXPECT_EQ(st, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

namespace {

// The reorganiser holds an index it is about to replace without reading it, so a damaged
// one is held too; nothing but the close works on such a handle.
TEST_F(ConcurrencyTest, AnIndexHeldForReplacingIsNotReadAndOnlyCloses) {
  std::ofstream(Path("DAMAGED.NDX"), std::ios::binary) << std::string(700, '\xff');
  int16_t ndx = 0, st = -1;
  dbase::OpenNDX(ndx, st, Path("DAMAGED.NDX"), 3, 0, kHistExpr, 38, 0, 4);
  ASSERT_EQ(st, 0);
  std::string key;
  double rec = 0;
  dbase::GetKEY(ndx, st, key, rec, 3);
  EXPECT_EQ(st, dbase::kBadHandle);
  dbase::CloseDBF(ndx, st, 0);
  EXPECT_EQ(st, dbase::kBadHandle);
  dbase::CloseNDX(ndx, st);
  EXPECT_EQ(st, 0);
  dbase::OpenNDX(ndx, st, Path("HISTINDX.NDX"), 0, 0, kHistExpr, 38, 0, 4);
  EXPECT_EQ(st, dbase::kBadParameter) << "a hold is for writing";
}

}  // namespace
