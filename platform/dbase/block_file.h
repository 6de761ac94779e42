// The one door of the data-file library to the host file system: open, positioned reads
// and writes, size, cut, flush to disk, byte-range locks, and the renames and deletes of
// a replacement. Every pread, pwrite, fcntl lock and fsync of the library is here or in
// file_sharing.cpp, which holds the sharing members of this class. Locks
// are open-file-description locks, so two handles on one file, in one program or in two,
// exclude each other, and closing one handle never drops the locks of another.
//
// Sharing (file_sharing.cpp; the states and the lock bytes are in PROTOCOL.md): a file's
// operations run between BeginOp and EndOp. While other handles have the file open, each
// operation locks the file's header range and the caller re-reads what it cached. A handle
// that finds itself the file's only user takes the file over ("sole"): its operations then
// need no lock and no re-read, until another handle opens the file and the sole user gives
// it back (at its next operation, or from the watcher thread when it is idle). Every
// library operation that touches a file holds LibraryLock() throughout, so the watcher
// never gives a file back in the middle of one.
//
// Exclusive opens (the reorganiser's, which replaces files): the open fails with
// kFileInUse while any other program has the file open or has used it, and while one is
// held so, other programs' opens wait for it (kFileInUse when that takes too long). An
// open that waited and finds the name now naming another file (the held one was replaced)
// opens the new one, so no program ever works in a file replaced under it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/dbase/status.h"
#include "platform/dbase/waits.h"

namespace dbase {

class BlockFile {
 public:
  BlockFile() = default;
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;
  ~BlockFile();

  enum class Sharing {
    kShared,     // every program's open
    kExclusive,  // no other program in the file while this handle is open (see above)
    kPlain,      // the library's own side files: no marks, no waiting
  };
  // Opens an existing file; the name is found without regard to case when no file has
  // exactly that name. A plain open never follows a symbolic link and does not wait for
  // the other end of a FIFO; whatever is not a regular file is kNotDbase.
  Status Open(const std::string& name, bool writable, Sharing sharing = Sharing::kShared);
  // Opens for reading and writing, creating the file when missing (mode 0666 less the
  // umask); contents are kept. Nothing put in the file's place can send the writes
  // elsewhere: a link, a hard link (a file with another name too) or anything but a plain
  // file there is removed first, and one put there meanwhile is refused (kAccessDenied).
  Status Create(const std::string& name, Sharing sharing = Sharing::kShared);
  // Makes a new plain file by exactly this path; fails (kAccessDenied for an existing
  // name, link or not) when anything has the name.
  Status CreateNew(const std::string& path);
  // Flushes to disk when anything was written, then closes.
  Status Close();
  // For a file made for this run and thrown away after it: Close need not flush it.
  void ForgoSync() { forgoSync_ = true; }
  bool IsOpen() const { return fd_ >= 0; }
  bool Writable() const { return writable_; }
  const std::string& Path() const { return path_; }

  // Reads exactly `size` bytes at `offset`; a short read is kIoError at the file's end.
  Status ReadAt(uint64_t offset, void* data, size_t size) const;
  Status WriteAt(uint64_t offset, const void* data, size_t size);
  // Two pieces written one after the other from `offset` in one call.
  Status WriteAt(uint64_t offset, const void* first, size_t firstSize, const void* second, size_t secondSize);
  Status Size(uint64_t& size) const;
  Status Truncate(uint64_t size);
  Status Sync();

  enum class LockKind { kShared, kExclusive };
  // Waits for the lock while another program holds it, for at most `limitMs` (JoinWait()
  // when negative), telling the wait observer (waits.h). When the limit runs out or the
  // observer stops the wait: kRecordLocked for a record lock, else kFileInUse.
  Status Lock(uint64_t offset, uint64_t length, LockKind kind, WaitFor what = WaitFor::kOperation,
              int limitMs = -1, uint32_t record = 0);
  // Takes the lock at once or not at all: kRecordLocked when another holder keeps it.
  Status TryLock(uint64_t offset, uint64_t length, LockKind kind);
  Status Unlock(uint64_t offset, uint64_t length);

  enum class OpMode {
    kShared,     // the header range is locked; re-read whatever was cached
    kSoleFresh,  // just took the file over: re-read once, then trust the cache
    kSole,       // the only user since the last re-read
  };
  Status BeginOp(uint64_t offset, uint64_t length, LockKind kind, OpMode& mode);
  void EndOp(uint64_t offset, uint64_t length, OpMode mode);
  bool Sole() const { return sole_; }
  // Called before the file is given back to other users, so that what the sole user kept
  // only in memory reaches the file first.
  void SetBeforeSharing(Status (*hook)(void*), void* context) {
    beforeSharing_ = hook;
    beforeSharingContext_ = context;
  }
  // Gives the file back to other users (no-op when not sole).
  Status GiveBack();
  void GiveBackIfWanted();
  int Pid() const { return pid_; }
  // While set, the handle never takes the file over (it holds record locks: others are
  // expected).
  void SetShareOnly(bool shareOnly) { shareOnly_ = shareOnly; }

  // Counts of the calls that reached the file, for the benchmark.
  static uint64_t ReadCount();
  static uint64_t WriteCount();

  // Renames and deletes by host path (the names as found on disk), and the flush of a
  // directory's entries to disk. Removing a missing file is no failure.
  static Status Rename(const std::string& from, const std::string& to);
  static Status Remove(const std::string& path);
  static Status RemoveDirectory(const std::string& path);  // an empty one
  static Status SyncDirectory(const std::string& directory);
  // The name as given when such a file exists, else the one entry of its directory that
  // matches without regard to case, else the name as given.
  static std::string ResolveName(const std::string& name);
  // Gives the file at `path` the mode of the file at `from` and, where the user may, its
  // group (a file made to replace another keeps what lets the others of the directory use
  // it). No `from`: nothing changes.
  static Status TakeModeAndGroup(const std::string& path, const std::string& from);

  // For a program that ends without leaving its process (the tests run one program after
  // another in one): the kInUse marks it kept on files it closed go.
  static void DropKeptMarks();
  // The kInUse marks kept now (a mark goes by itself once its file is deleted or replaced).
  static size_t KeptMarkCount();

  // True while the name the file was opened by still names this file.
  bool StillNamed() const;

  // Fault injection for tests: the `nth` write from now (1 = the next) and every later one
  // fail with `error` (an errno value) until cleared with nth = 0.
  static void FailWritesFrom(int nth, int error);
  // The same for reads.
  static void FailReadsFrom(int nth, int error);
  // Tests: called with the path before each rename (kRename, the source) and delete; a
  // non-zero errno value returned fails the call with it. Null clears.
  enum class FileOp { kRename, kRemove };
  static void SetFileOpHook(int (*hook)(FileOp op, const std::string& path));
  // Tests: called with the name when a shared or exclusive open has opened the file, before
  // it takes its marks (and may wait for them), so that a test can stop a program at a
  // known open. Null clears.
  static void SetOpenHook(void (*hook)(const std::string& name));

 private:
  Status OpenAs(const std::string& name, int flags, Sharing sharing);
  Status Join(Sharing sharing);
  Status TakeInUse(Sharing sharing);
  Status Release(bool keepMark);
  bool LeaveSharing(bool keepMark);
  bool OthersPresent() const;
  void TryTakeOver(OpMode& mode);
  void Unwatch();

  int fd_ = -1;
  bool writable_ = false;
  bool written_ = false;
  bool forgoSync_ = false;
  std::string path_;
  uint64_t device_ = 0, inode_ = 0;
  int pid_ = 0;
  bool sole_ = false;
  bool shareOnly_ = false;
  int watch_ = -1;          // inotify watch while sole
  bool joined_ = false;     // took its marks; closing keeps the program's kInUse mark
  Sharing sharing_ = Sharing::kShared;
  unsigned sharedOps_ = 0;
  uint64_t lastCheckNs_ = 0;
  Status (*beforeSharing_)(void*) = nullptr;
  void* beforeSharingContext_ = nullptr;
};

// The lock of a directory's replacement (replacement.h): an exclusive flock on the
// directory itself, so it needs no file of its own. Released when dropped.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();
  // Waits up to `waitMs` milliseconds for another holder to let go: kFileInUse then.
  Status Take(const std::string& directory, int waitMs);
  void Release();

 private:
  int fd_ = -1;
};

// Held by every library operation and by the watcher.
std::unique_lock<std::mutex> LibraryLock();

// Maps an errno value to a status.
Status StatusFromErrno(int error);

}  // namespace dbase
