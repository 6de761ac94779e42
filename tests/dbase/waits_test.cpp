// The library's waits for another program: each kind of wait, held up by a lock another
// file description holds, is told to the wait observer with what it waits for, ends when
// the observer stops it or its limit runs out, fails as the kind of wait fails, and leaves
// the file as it was.
#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "platform/dbase/block_file.h"
#include "platform/dbase/waits.h"
#include "tests/dbase/dbase_fixture.h"

namespace {

// Tells how a wait went, and stops it at the `stopAt`th call (0: never).
struct Recorder final : dbase::WaitObserver {
  int stopAt = 0;
  int calls = 0, overs = 0;
  dbase::Wait seen;
  bool Waiting(const dbase::Wait& wait, int) override {
    seen = wait;
    return ++calls != stopAt;
  }
  void WaitOver(const dbase::Wait&) override { ++overs; }
};

// A lock of another open file description, as another program would hold it.
struct RawLock {
  int fd = -1;
  RawLock(const std::string& path, uint64_t offset, uint64_t length) {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
  }
  ~RawLock() { ::close(fd); }
};

class WaitTest : public DbaseTest {
 protected:
  void SetUp() override {
    DbaseTest::SetUp();
    MakeHistory();
    dbase::SetWaitObserver(&recorder_);
  }
  void TearDown() override {
    dbase::SetWaitObserver(nullptr);
    dbase::SetJoinWait(30'000);
    dbase::SetRecordLockWait(5'000);
    dbase::BlockFile::DropKeptMarks();
    DbaseTest::TearDown();
  }
  double Count(int16_t dbf) {
    int16_t st = -1, i1, i2, fields, length;
    double count = -1;
    std::string text;
    dbase::StatusDBF(dbf, st, i1, i2, count, fields, length, text);
    return count;
  }
  Recorder recorder_;
};

struct WaitCase {
  const char* name;
  dbase::WaitFor what;
  int16_t failure;
  // Holds what the call waits for and makes the call on `dbf` (its pair `ndx`); `other` is a
  // second handle on the data file, so that no handle takes the file over.
  std::function<int16_t(WaitTest&, int16_t dbf, int16_t ndx, int16_t other)> call;
};

int16_t Append(int16_t dbf) {
  std::string buffer(233, ' ');
  int16_t st = -1;
  double rec = 0;
  dbase::PutREC(dbf, st, rec, buffer);
  return st;
}

const WaitCase kCases[] = {
    {"an append for the append lock", dbase::WaitFor::kAppend, dbase::kFileInUse,
     [](WaitTest& t, int16_t dbf, int16_t, int16_t) {
       RawLock held(t.Path("HISTFILE.DBF"), (uint64_t{1} << 62) - 1, 1);
       return Append(dbf);
     }},
    {"an operation for another's operation", dbase::WaitFor::kOperation, dbase::kFileInUse,
     [](WaitTest& t, int16_t, int16_t, int16_t other) {
       RawLock held(t.Path("HISTFILE.DBF"), 4, 4);  // the record count, as an append holds it
       return Append(other);
     }},
    {"a record lock for another's lock", dbase::WaitFor::kRecordLock, dbase::kRecordLocked,
     [](WaitTest&, int16_t dbf, int16_t, int16_t other) {
       int16_t st = -1;
       dbase::LockREC(other, st, 1, 1);
       EXPECT_EQ(st, 0);
       dbase::LockREC(dbf, st, 1, 1);
       int16_t ignored = 0;
       dbase::UnlockREC(other, ignored, 1, 1);
       return st;
     }},
};

TEST_F(WaitTest, EachWaitIsToldAndEndsWhenStoppedOrWhenItsLimitRunsOut) {
  for (const WaitCase& c : kCases) {
    for (bool stopped : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (stopped ? ", stopped" : ", run out"));
      int16_t dbf = 0, ndx = 0, other = 0, st = -1;
      OpenHistory(dbf, ndx);
      AddHistory(dbf, ndx, "VAN", "OIL", "20240101");
      dbase::OpenDBF(other, st, Path("HISTFILE.DBF"), 3, 0);
      ASSERT_EQ(st, 0);
      const double before = Count(dbf);
      recorder_ = Recorder{};
      recorder_.stopAt = stopped ? 3 : 0;
      dbase::SetJoinWait(stopped ? 30'000 : 60);
      dbase::SetRecordLockWait(stopped ? 30'000 : 60);
      EXPECT_EQ(c.call(*this, dbf, ndx, other), c.failure);
      EXPECT_EQ(recorder_.calls, stopped ? 3 : recorder_.calls);
      EXPECT_GE(recorder_.calls, 1);
      EXPECT_EQ(recorder_.overs, 1);
      EXPECT_EQ(recorder_.seen.what, c.what);
      EXPECT_EQ(recorder_.seen.file, "HISTFILE.DBF");
      EXPECT_EQ(recorder_.seen.limitMs, stopped ? 30'000 : 60);
      if (c.what == dbase::WaitFor::kRecordLock) {
        EXPECT_EQ(recorder_.seen.record, 1u);
      }
      EXPECT_EQ(Count(dbf), before) << "nothing was added";
      EXPECT_EQ(Walk(ndx).size(), static_cast<size_t>(before));
      dbase::CloseDBF(other, st, 0);
      CloseHistory(dbf, ndx);
    }
  }
}

// A call that gets what it asked for at once tells nobody.
TEST_F(WaitTest, NoWaitNoNotice) {
  int16_t dbf = 0, ndx = 0;
  OpenHistory(dbf, ndx);
  AddHistory(dbf, ndx, "VAN", "OIL", "20240101");
  int16_t st = -1;
  dbase::LockREC(dbf, st, 1, 1);
  EXPECT_EQ(st, 0);
  dbase::UnlockREC(dbf, st, 1, 1);
  CloseHistory(dbf, ndx);
  EXPECT_EQ(recorder_.calls, 0);
  EXPECT_EQ(recorder_.overs, 0);
}

}  // namespace
