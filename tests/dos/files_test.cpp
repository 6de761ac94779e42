// The DOS handle layer against a scratch directory: names, handles, errors, find-first.
#include "platform/dos/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/find_first.h"

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the tests that touch the disk. Files are made through scratch_ but then reached by
// bare name (chmod, fs::file_size, Open), so these tests rely on the scratch directory being the
// working directory while they run.
class ScratchDirectory : public ::testing::Test {
 protected:
  // dos::Files() is one table shared by the tests, so a hook or an open handle left behind would
  // reach the next one, and the first handle given out there would no longer be kStandardHandles.
  // The hook goes first, so that no injected error is in force during CloseAll.
  void TearDown() override {
    dos::Files().injectErrno = nullptr;
    dos::Files().CloseAll();
  }
  void Make(const std::string& name, const std::string& bytes) { scratch_.Write(name, bytes); }
  // The bytes go in before the mode drops to 0444; the other way round, an ordinary user's write
  // would be refused.
  void MakeReadOnly(const std::string& name, const std::string& bytes) {
    Make(name, bytes);
    ::chmod(name.c_str(), 0444);
  }
  testsupport::ScratchDir scratch_;
};

using FilesTest = ScratchDirectory;

// The same errno may become a different fault depending on the call that met it: EIO is a read
// fault on kRead, a write fault on kWrite and a general failure on kSeek.
TEST(FaultFromErrno, TranslatesHostErrorsToDosCodesAndCriticalErrors) {
  using dos::HostCall;
  // One errno and call with the fault expected. code and extended are checked apart because the
  // first can be coarser: EACCES and ETXTBSY both give kAccessDenied, and only extended tells the
  // sharing violation from the plain refusal.
  struct Row {
    int err;
    HostCall call;
    bool critical;
    int code;
    int extended;
  } rows[] = {
      {ENOENT, HostCall::kOpen, false, dos::kFileNotFound, 2},
      {ENOTDIR, HostCall::kOpen, false, dos::kPathNotFound, 3},
      {EMFILE, HostCall::kOpen, false, dos::kTooManyOpenFiles, 4},
      {EACCES, HostCall::kOpen, false, dos::kAccessDenied, 5},
      {EISDIR, HostCall::kOpen, false, dos::kAccessDenied, 5},
      {EBADF, HostCall::kRead, false, dos::kInvalidHandle, 6},
      {EXDEV, HostCall::kDelete, false, dos::kNotSameDevice, 17},
      {EINVAL, HostCall::kSeek, false, dos::kInvalidFunction, 1},
      {ETXTBSY, HostCall::kOpen, false, dos::kAccessDenied, dos::kExtendedSharingViolation},
      {EROFS, HostCall::kWrite, true, dos::kCriticalWriteProtected, 0x13},
      {ENXIO, HostCall::kFind, true, dos::kCriticalNotReady, 0x15},
      {EIO, HostCall::kRead, true, dos::kCriticalReadFault, 0x1E},
      {EIO, HostCall::kWrite, true, dos::kCriticalWriteFault, 0x1D},
      {EIO, HostCall::kSeek, true, dos::kCriticalGeneralFailure, 0x1F},
      {ENOSPC, HostCall::kWrite, true, dos::kCriticalWriteFault, 0x1D},
      {EAGAIN, HostCall::kRead, true, dos::kCriticalGeneralFailure, dos::kExtendedLockViolation},
  };
  for (const Row& r : rows) {
    dos::Fault f = dos::FaultFromErrno(r.err, r.call);
    SCOPED_TRACE(r.err);
    EXPECT_TRUE(f);
    EXPECT_EQ(f.critical(), r.critical);
    EXPECT_EQ(f.code, r.code);
    EXPECT_EQ(f.extended, r.extended);
  }
  // Errno 0 makes a Fault that tests false. That is the success value, which is why EXPECT_FALSE
  // around a call in these tests means that it worked.
  EXPECT_FALSE(dos::FaultFromErrno(0, HostCall::kRead));
}

TEST_F(FilesTest, CreateWriteSeekReadRoundTripFromHandleFive) {
  dos::FileTable& files = dos::Files();
  int h = -1;
  ASSERT_FALSE(files.Create("NOTES.TXT", h));
  EXPECT_EQ(h, dos::FileTable::kStandardHandles);
  const std::string text = "hello, disk";
  size_t put = 0;
  ASSERT_FALSE(files.Write(h, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, put));
  EXPECT_EQ(put, text.size());
  // Starts at a value no seek here gives, so a position that was never filled in would show.
  uint32_t pos = 99;
  // "hello, " is seven bytes of the eleven, so the read after this seek gets the four of "disk"
  // although the buffer has room for sixteen.
  ASSERT_FALSE(files.Seek(h, 7, dos::Origin::kStart, pos));
  EXPECT_EQ(pos, 7u);
  uint8_t buf[16] = {};
  size_t got = 0;
  ASSERT_FALSE(files.Read(h, buf, got));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), "disk");
  ASSERT_FALSE(files.Read(h, buf, got));
  EXPECT_EQ(got, 0u);  // end of file is no error
  ASSERT_FALSE(files.Seek(h, 0, dos::Origin::kEnd, pos));
  EXPECT_EQ(pos, text.size());
  // A target before the start of the file is refused as an invalid function, the code that EINVAL
  // on a seek translates to.
  dos::Fault before = files.Seek(h, -1, dos::Origin::kStart, pos);
  EXPECT_EQ(before.code, dos::kInvalidFunction);
  EXPECT_FALSE(files.Close(h));
  // The first Close gave the handle up, so a second one finds nothing open under that number.
  EXPECT_EQ(files.Close(h).code, dos::kInvalidHandle);
}

TEST_F(FilesTest, NamesResolveWithoutCaseAndNeverLeaveTheDirectory) {
  Make("VELMHIST.FRM", "x");
  fs::create_directory("SUB");
  Make("SUB/INNER.DAT", "y");
  dos::FileTable& files = dos::Files();
  int h = -1;
  EXPECT_FALSE(files.Open("velmhist.Frm", dos::Access::kRead, h));
  EXPECT_GE(h, 5);
  // SUB/INNER.DAT does exist, and so does VELMHIST.FRM behind the C: prefix. Their kPathNotFound
  // therefore comes from the form of the name, not from a missing file, which gives kFileNotFound.
  struct Row {
    const char* name;
    int code;
  } refused[] = {
      {"MISSING.DAT", dos::kFileNotFound},
      {"SUB/INNER.DAT", dos::kPathNotFound},
      {"SUB\\INNER.DAT", dos::kPathNotFound},
      {"../VELMHIST.FRM", dos::kPathNotFound},
      {"..", dos::kPathNotFound},
      {"C:VELMHIST.FRM", dos::kPathNotFound},
      {"SUB", dos::kAccessDenied},  // a directory is no file
  };
  for (const Row& r : refused) {
    SCOPED_TRACE(r.name);
    // Preset to a plausible handle, so that the -1 below proves a refused Open overwrites it.
    int bad = 7;
    dos::Fault f = files.Open(r.name, dos::Access::kRead, bad);
    EXPECT_FALSE(f.critical());
    EXPECT_EQ(f.code, r.code);
    EXPECT_EQ(bad, -1);
    // Delete must answer with the same code as Open for each name, the directory included.
    EXPECT_EQ(files.Delete(r.name).code, r.code == dos::kAccessDenied ? dos::kAccessDenied : r.code);
  }
  // The Delete calls above were given this file's name with both kinds of slash; it must have
  // survived them.
  EXPECT_TRUE(fs::exists("SUB/INNER.DAT"));
}

TEST_F(FilesTest, ReadOnlyFileOpensForReadingOnlyAndCannotBeDeletedOrCreatedOver) {
  MakeReadOnly("LOCKED.DAT", "keep");
  dos::FileTable& files = dos::Files();
  int h = -1;
  EXPECT_EQ(files.Open("LOCKED.DAT", dos::Access::kReadWrite, h).code, dos::kAccessDenied);
  EXPECT_EQ(files.Open("LOCKED.DAT", dos::Access::kWrite, h).code, dos::kAccessDenied);
  // The other case is deliberate: Create has to find LOCKED.DAT under this name. On a
  // case-sensitive host it would otherwise make a second file beside it and report success.
  EXPECT_EQ(files.Create("locked.dat", h).code, dos::kAccessDenied);
  EXPECT_EQ(files.Delete("LOCKED.DAT").code, dos::kAccessDenied);
  EXPECT_FALSE(files.Open("LOCKED.DAT", dos::Access::kRead, h));
  // Still the four bytes of "keep": the refused Create did not cut the file to nothing first.
  EXPECT_EQ(fs::file_size("LOCKED.DAT"), 4u);
}

// A FIFO or device put in a file's place in the data folder is no file: refused at once in
// every access, never waited for (a FIFO nobody writes would block the open, and one held
// open by another program the first read). The alarm ends the test should it wait.
TEST_F(FilesTest, AFifoOrDeviceIsNoFileAndIsNeverWaitedFor) {
  ASSERT_EQ(::mkfifo("PIPE.DAT", 0666), 0);
  // A link to /dev/null puts a device in the folder without the privileges that making a device
  // node takes.
  fs::create_symlink("/dev/null", "NULL.DAT");
  dos::FileTable& files = dos::Files();
  ::alarm(20);
  for (bool held : {false, true}) {
    // O_RDWR makes this descriptor both ends of the FIFO, so it opens without a partner; a
    // write-only non-blocking open would fail with ENXIO while nobody reads.
    const int writer = held ? ::open("PIPE.DAT", O_RDWR | O_NONBLOCK) : -1;
    for (const char* name : {"PIPE.DAT", "NULL.DAT"}) {
      for (dos::Access access : {dos::Access::kRead, dos::Access::kWrite, dos::Access::kReadWrite}) {
        SCOPED_TRACE(std::string(name) + (held ? ", held open" : "") + ", access " +
                     std::to_string(static_cast<int>(access)));
        int h = 7;
        EXPECT_EQ(files.Open(name, access, h).code, dos::kAccessDenied);
        EXPECT_EQ(h, -1);
      }
      int h = 7;
      EXPECT_EQ(files.Create(name, h).code, dos::kAccessDenied) << name;
    }
    if (writer >= 0) ::close(writer);
  }
  ::alarm(0);
  // The refused opens and creates must not have left a handle taken in the table.
  EXPECT_EQ(files.OpenFiles(), 0);
}

TEST_F(FilesTest, StandardHandlesAreEmptyDevicesThatStayOpen) {
  dos::FileTable& files = dos::Files();
  uint8_t b[4];
  // Neither 0 nor sizeof b, so each count checked below must have been set by the call. A read
  // gives nothing, while a write claims all four bytes.
  size_t n = 9;
  for (int h = 0; h < dos::FileTable::kStandardHandles; ++h) {
    EXPECT_FALSE(files.Read(h, b, n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(files.Write(h, b, n));
    EXPECT_EQ(n, sizeof b);
    EXPECT_EQ(files.Close(h).code, dos::kInvalidHandle);
    EXPECT_TRUE(files.IsOpen(h));
  }
  // One number below the table, one just past its end, and one that has not been opened.
  EXPECT_EQ(files.Read(-1, b, n).code, dos::kInvalidHandle);
  EXPECT_EQ(files.Read(dos::FileTable::kMaxHandles, b, n).code, dos::kInvalidHandle);
  EXPECT_EQ(files.Read(9, b, n).code, dos::kInvalidHandle);
}

// The same file is opened over and over, each time under a new handle. The loop stops at whatever
// fault comes first, so the count and the code of one more Open are checked after it.
TEST_F(FilesTest, RunningOutOfHandlesGivesTooManyOpenFiles) {
  Make("ONE.DAT", "1");
  dos::FileTable& files = dos::Files();
  std::vector<int> handles;
  int h = -1;
  while (!files.Open("ONE.DAT", dos::Access::kRead, h)) handles.push_back(h);
  EXPECT_EQ(handles.size(), size_t(dos::FileTable::kMaxHandles - dos::FileTable::kStandardHandles));
  EXPECT_EQ(files.Open("ONE.DAT", dos::Access::kRead, h).code, dos::kTooManyOpenFiles);
  EXPECT_FALSE(files.Close(handles[3]));
  EXPECT_FALSE(files.Open("ONE.DAT", dos::Access::kRead, h));
  EXPECT_EQ(h, handles[3]);  // the lowest free handle comes back
}

TEST_F(FilesTest, InjectedDiskFaultsArriveAsCriticalErrors) {
  Make("DATA.DAT", "abc");
  dos::FileTable& files = dos::Files();
  int h = -1;
  ASSERT_FALSE(files.Open("DATA.DAT", dos::Access::kReadWrite, h));
  // The hook is asked with the kind of host call; 0 lets the call go ahead and any other value is
  // taken as its errno. It is set after Open, which has to work normally.
  files.injectErrno = [](dos::HostCall call) { return call == dos::HostCall::kWrite ? ENOSPC : 0; };
  uint8_t b[3] = {1, 2, 3};
  size_t n = 0;
  dos::Fault f = files.Write(h, b, n);
  EXPECT_TRUE(f.critical());
  EXPECT_EQ(f.code, dos::kCriticalWriteFault);
  EXPECT_FALSE(files.Read(h, b, n));  // only writes fail
  files.injectErrno = [](dos::HostCall call) { return call == dos::HostCall::kFind ? ENXIO : 0; };
  dos::FoundEntry e;
  // FindFirst is a free function, yet it obeys the hook set on the file table.
  f = dos::FindFirst("*.DAT", 0, e);
  EXPECT_TRUE(f.critical());
  EXPECT_EQ(f.code, dos::kCriticalNotReady);
}

// A missing file, and a directory under the name, are answers: no fault and exists false. A name
// with a path or a disk error gives a fault and also sets exists to false, so a caller must look
// at the fault before believing the false.
TEST_F(FilesTest, ExistsTellsAbsenceFromAFailureToLook) {
  Make("VELMVEH.DDF", "template");
  fs::create_directory("VELMVEH.DIR");
  dos::FileTable& files = dos::Files();
  bool exists = false;
  EXPECT_FALSE(files.Exists("velmveh.ddf", exists));
  EXPECT_TRUE(exists);
  EXPECT_FALSE(files.Exists("VELMVEH.DAT", exists));
  EXPECT_FALSE(exists);
  EXPECT_FALSE(files.Exists("VELMVEH.DIR", exists));
  EXPECT_FALSE(exists);
  // Set to true so that the refused call is seen to clear it.
  exists = true;
  EXPECT_EQ(files.Exists("../VELMVEH.DDF", exists).code, dos::kPathNotFound);
  EXPECT_FALSE(exists);
  files.injectErrno = [](dos::HostCall) { return EIO; };
  dos::Fault f = files.Exists("VELMVEH.DDF", exists);
  EXPECT_TRUE(f.critical());
  EXPECT_FALSE(exists);
}

TEST(MatchesDosPattern, MatchesNameAndExtensionEachOnItsOwn) {
  struct Row {
    const char* name;
    const char* pattern;
    bool match;
  } rows[] = {
      {"VELMHIST.FRM", "VELMHIST.FRM", true},  {"velmhist.frm", "VELMHIST.FRM", true},
      {"VELMHIST.FRM", "*.FRM", true},          {"VELMHIST.FRM", "*.*", true},
      {"VELMHIST.FRM", "*", false},             {"README", "*", true},
      {"README", "*.*", true},                  {"VELMHIST.FRM", "VELM*.F?M", true},
      {"VELMHIST.FRM", "VELM?.FRM", false},     {"VEL.FRM", "VEL??.FRM", true},
      {"VELMHIST.FRM", "*.FR", false},          {"VELMHIST.FRM", "V*X.FRM", true},
      {"A.DBF", "B.DBF", false},                {"A.DBF", "A", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(dos::MatchesDosPattern(r.name, r.pattern), r.match) << r.name << " ~ " << r.pattern;
}

// B.DAT is made before A.DAT, so getting A.DAT shows that the order is by name and not by
// creation. DIR.DAT fits the pattern too, and needs the directory bit in the mask to be found.
TEST_F(FilesTest, FindFirstTakesTheFirstNameAndLeavesOutEntriesTheMaskDoesNotName) {
  Make("B.DAT", "bb");
  Make("A.DAT", "a");
  Make(".HIDDEN.DAT", "hhh");
  fs::create_directory("DIR.DAT");
  dos::FoundEntry e;
  ASSERT_FALSE(dos::FindFirst("*.dat", 0, e));
  EXPECT_EQ(e.name, "A.DAT");
  EXPECT_EQ(e.size, 1u);
  EXPECT_EQ(e.attributes & dos::kAttrArchive, dos::kAttrArchive);
  // Even its exact name does not find a directory when the mask lacks kAttrDirectory; 0x27 lacks
  // it.
  EXPECT_EQ(dos::FindFirst("DIR.DAT", 0x27, e).code, dos::kFileNotFound);
  ASSERT_FALSE(dos::FindFirst("DIR.DAT", dos::kAttrDirectory, e));
  EXPECT_EQ(e.attributes, dos::kAttrDirectory);
  // A leading dot makes an entry hidden, so it is reported as not found until the mask has
  // kAttrHidden.
  EXPECT_EQ(dos::FindFirst(".HIDDEN.DAT", 0, e).code, dos::kFileNotFound);
  ASSERT_FALSE(dos::FindFirst(".HIDDEN.DAT", dos::kAttrHidden, e));
  EXPECT_EQ(e.size, 3u);
  EXPECT_EQ(dos::FindFirst("*.NDX", 0x27, e).code, dos::kFileNotFound);
  // A pattern with a path in it is refused as a path, unlike one that merely matches nothing.
  EXPECT_EQ(dos::FindFirst("../*.DAT", 0x27, e).code, dos::kPathNotFound);
}

}  // namespace
