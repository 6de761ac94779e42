// Host file access of the data-file library (see block_file.h): opens, reads, writes, locks,
// renames and deletes. The sharing of a file between handles and programs is in
// file_sharing.cpp.
#include "platform/dbase/block_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/dbase/file_names.h"
#include "platform/dbase/file_sharing.h"

namespace dbase {
namespace {

uint64_t gReads = 0;
uint64_t gWrites = 0;
int gFailCountdown = 0;  // 0: no fault armed
int gFailError = 0;
bool gFailing = false;
int gReadFailCountdown = 0;
int gReadFailError = 0;
bool gReadFailing = false;

std::string FindName(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) return name;
  const std::string dir = DirectoryOf(name);
  const std::string base = BaseName(name);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, base.c_str()) == 0) {
      found = (dir == "." && name.find('/') == std::string::npos) ? e->d_name : dir + "/" + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

bool InjectedFault(int& error) {
  if (gFailing) {
    error = gFailError;
    return true;
  }
  if (gFailCountdown > 0 && --gFailCountdown == 0) {
    gFailing = true;
    error = gFailError;
    return true;
  }
  return false;
}

constexpr int kReopens = 16;                    // opens of a name replaced while waiting
int (*gFileOpHook)(BlockFile::FileOp, const std::string&) = nullptr;
void (*gOpenHook)(const std::string&) = nullptr;
// Before a file is made or opened for making: what stands in its place and is no plain file
// of its own (a link, a hard link, a FIFO) goes, so that the writes cannot end up elsewhere.
Status ClearForCreate(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? kOk : StatusFromErrno(errno);
  if (S_ISREG(st.st_mode) && st.st_nlink == 1) return kOk;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return StatusFromErrno(errno);
  return kOk;
}

}  // namespace

Status StatusFromErrno(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return kFileNotFound;
    case EACCES: case EPERM: case EROFS: return kAccessDenied;
    case EMFILE: case ENFILE: return kTooManyFiles;
    case ENOSPC: case EDQUOT: case EFBIG: return kDiskFull;
    case EEXIST: return kAccessDenied;
    case EISDIR: case ELOOP: return kNotDbase;
    default: return kIoError;
  }
}

BlockFile::~BlockFile() { Close(); }

Status BlockFile::Open(const std::string& name, bool writable, Sharing sharing) {
  return OpenAs(name, writable ? O_RDWR : O_RDONLY, sharing);
}

Status BlockFile::Create(const std::string& name, Sharing sharing) {
  return OpenAs(name, O_RDWR | O_CREAT | O_NOFOLLOW, sharing);
}

Status BlockFile::CreateNew(const std::string& path) {
  Close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) return StatusFromErrno(errno);
  writable_ = written_ = true;
  return Join(Sharing::kPlain);
}

Status BlockFile::OpenAs(const std::string& name, int flags, Sharing sharing) {
  Close();
  for (int attempt = 0;; ++attempt) {
    path_ = FindName(name);
    // The library's side files are never reached through a link, and a FIFO in their
    // place does not hold the open up.
    const int plain = sharing == Sharing::kPlain ? O_NOFOLLOW | O_NONBLOCK : 0;
    if ((flags & O_CREAT) != 0) {
      if (Status s = ClearForCreate(path_); s != kOk) return s;
    }
    fd_ = ::open(path_.c_str(), flags | plain | O_CLOEXEC, 0666);
    if (fd_ < 0) return StatusFromErrno(errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      Release(false);
      return kNotDbase;
    }
    if ((flags & O_CREAT) != 0 && st.st_nlink > 1) {  // a hard link put there meanwhile
      Release(false);
      return kAccessDenied;
    }
    // Reads need not stamp the file's access time (a look-up reads record after record). The
    // host allows it for a file of this user's only, and refuses it for any other, which then
    // stays as it was.
    if (const int now = ::fcntl(fd_, F_GETFL); now >= 0) ::fcntl(fd_, F_SETFL, now | O_NOATIME);
    writable_ = (flags & O_ACCMODE) == O_RDWR;
    written_ = (flags & O_CREAT) != 0;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    if (attempt == 0 && sharing != Sharing::kPlain && gOpenHook) gOpenHook(name);
    if (Status s = Join(sharing); s != kOk) return s;
    if (sharing == Sharing::kPlain || StillNamed()) return kOk;
    // Replaced while this open waited: the name now stands for another file.
    Release(false);
    if (attempt == kReopens) return kFileInUse;
  }
}

bool BlockFile::StillNamed() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == device_ &&
         static_cast<uint64_t>(st.st_ino) == inode_;
}

Status BlockFile::Close() { return Release(true); }

// Closes; with `keepMark` a shared handle's kInUse mark stays with the program (the file's
// first such mark only), every other lock of the handle given up.
Status BlockFile::Release(bool keepMark) {
  if (fd_ < 0) return kOk;
  Status s = GiveBack();
  if (written_ && !forgoSync_ && ::fsync(fd_) != 0 && errno != EINVAL && s == kOk) s = StatusFromErrno(errno);
  if (!LeaveSharing(keepMark)) ::close(fd_);
  fd_ = -1;
  sole_ = false;
  joined_ = false;
  return s;
}

Status BlockFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  if (fd_ < 0) return kBadHandle;
  ++gReads;
  if (gReadFailCountdown > 0 && --gReadFailCountdown == 0) gReadFailing = true;
  if (gReadFailing) return StatusFromErrno(gReadFailError);
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno);
    }
    if (n == 0) return kIoError;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return kOk;
}

Status BlockFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (fd_ < 0) return kBadHandle;
  if (!writable_) return kReadOnly;
  if (int error = 0; InjectedFault(error)) return StatusFromErrno(error);
  ++gWrites;
  written_ = true;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno);
    }
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return kOk;
}

Status BlockFile::WriteAt(uint64_t offset, const void* first, size_t firstSize, const void* second,
                          size_t secondSize) {
  if (fd_ < 0) return kBadHandle;
  if (!writable_) return kReadOnly;
  if (int error = 0; InjectedFault(error)) return StatusFromErrno(error);
  ++gWrites;
  written_ = true;
  iovec pieces[2] = {{const_cast<void*>(first), firstSize}, {const_cast<void*>(second), secondSize}};
  ssize_t n;
  do {
    n = ::pwritev(fd_, pieces, 2, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return StatusFromErrno(errno);
  if (static_cast<size_t>(n) == firstSize + secondSize) return kOk;
  // A short write: the rest one piece at a time.
  const size_t done = static_cast<size_t>(n);
  --gWrites;
  if (done < firstSize) {
    if (Status s = WriteAt(offset + done, static_cast<const char*>(first) + done, firstSize - done); s != kOk) return s;
    return WriteAt(offset + firstSize, second, secondSize);
  }
  return WriteAt(offset + done, static_cast<const char*>(second) + (done - firstSize), secondSize - (done - firstSize));
}

Status BlockFile::Size(uint64_t& size) const {
  if (fd_ < 0) return kBadHandle;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return StatusFromErrno(errno);
  size = static_cast<uint64_t>(st.st_size);
  return kOk;
}

Status BlockFile::Truncate(uint64_t size) {
  if (fd_ < 0) return kBadHandle;
  if (!writable_) return kReadOnly;
  if (int error = 0; InjectedFault(error)) return StatusFromErrno(error);
  written_ = true;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return StatusFromErrno(errno);
  return kOk;
}

Status BlockFile::Sync() {
  if (fd_ < 0) return kBadHandle;
  if (::fsync(fd_) != 0 && errno != EINVAL) return StatusFromErrno(errno);
  return kOk;
}

Status BlockFile::TryLock(uint64_t offset, uint64_t length, LockKind kind) {
  if (fd_ < 0) return kBadHandle;
  struct flock fl = Range(kind == LockKind::kShared ? F_RDLCK : F_WRLCK, offset, length);
  while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
    if (errno == EAGAIN || errno == EACCES) return kRecordLocked;
    if (errno != EINTR) return StatusFromErrno(errno);
  }
  return kOk;
}

// Tries again and again, the pause between tries growing from a tenth of a millisecond to
// ten (most holders are in the middle of one operation), while `attempt` finds the thing
// held (kRecordLocked), until it gives another outcome, the limit runs out or the observer
// stops the wait (kRecordLocked then). Meanwhile the program's taken-over files that others
// wait for are given back: the watcher cannot run while this waits, and the one holding us
// up may be waiting for a file of ours.
static Status WaitWhileHeld(const Wait& wait, const std::function<Status()>& attempt) {
  const auto start = std::chrono::steady_clock::now();
  const auto limit = std::chrono::milliseconds(wait.limitMs);
  auto pause = std::chrono::microseconds(100);
  WaitObserver* told = nullptr;
  Status s = kRecordLocked;
  for (;;) {
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= limit) break;
    GiveBackWhatOthersWaitFor();
    if (WaitObserver* observer = CurrentWaitObserver()) {
      told = observer;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
      if (!observer->Waiting(wait, static_cast<int>(ms))) break;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, limit - waited));
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    if ((s = attempt()) != kRecordLocked) break;
  }
  if (told) told->WaitOver(wait);
  return s;
}

Status BlockFile::Lock(uint64_t offset, uint64_t length, LockKind kind, WaitFor what, int limitMs,
                       uint32_t record) {
  Status s = TryLock(offset, length, kind);
  if (s != kRecordLocked) return s;
  s = WaitWhileHeld({what, BaseName(path_), record, limitMs < 0 ? JoinWait() : limitMs},
                    [&] { return TryLock(offset, length, kind); });
  return s == kRecordLocked && what != WaitFor::kRecordLock ? kFileInUse : s;
}

Status BlockFile::Unlock(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return kBadHandle;
  struct flock fl = Range(F_UNLCK, offset, length);
  if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) return StatusFromErrno(errno);
  return kOk;
}

Status BlockFile::Rename(const std::string& from, const std::string& to) {
  if (gFileOpHook) {
    if (int error = gFileOpHook(FileOp::kRename, from); error != 0) return StatusFromErrno(error);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) return StatusFromErrno(errno);
  return kOk;
}

Status BlockFile::Remove(const std::string& path) {
  if (gFileOpHook) {
    if (int error = gFileOpHook(FileOp::kRemove, path); error != 0) return StatusFromErrno(error);
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return StatusFromErrno(errno);
  return kOk;
}

Status BlockFile::RemoveDirectory(const std::string& path) {
  if (gFileOpHook) {
    if (int error = gFileOpHook(FileOp::kRemove, path); error != 0) return StatusFromErrno(error);
  }
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return StatusFromErrno(errno);
  return kOk;
}

Status BlockFile::SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return StatusFromErrno(errno);
  Status s = ::fsync(fd) != 0 && errno != EINVAL ? StatusFromErrno(errno) : kOk;
  ::close(fd);
  return s;
}

std::string BlockFile::ResolveName(const std::string& name) { return FindName(name); }

DirectoryLock::~DirectoryLock() { Release(); }

Status DirectoryLock::Take(const std::string& directory, int waitMs) {
  Release();
  fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return StatusFromErrno(errno);
  const auto attempt = [this] {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return kRecordLocked;
      if (errno != EINTR) return StatusFromErrno(errno);
    }
    return kOk;
  };
  Status s = attempt();
  if (s == kRecordLocked) s = WaitWhileHeld({WaitFor::kReplacement, BaseName(directory), 0, waitMs}, attempt);
  if (s == kOk) return kOk;
  Release();
  return s == kRecordLocked ? kFileInUse : s;
}

void DirectoryLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
  fd_ = -1;
}

Status BlockFile::TakeModeAndGroup(const std::string& path, const std::string& from) {
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) return errno == ENOENT ? kOk : StatusFromErrno(errno);
  if (::lchown(path.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) return StatusFromErrno(errno);
  if (::chmod(path.c_str(), st.st_mode & 07777) != 0) return StatusFromErrno(errno);
  return kOk;
}

void BlockFile::SetFileOpHook(int (*hook)(FileOp, const std::string&)) { gFileOpHook = hook; }
void BlockFile::SetOpenHook(void (*hook)(const std::string&)) { gOpenHook = hook; }

uint64_t BlockFile::ReadCount() { return gReads; }
uint64_t BlockFile::WriteCount() { return gWrites; }

void BlockFile::FailReadsFrom(int nth, int error) {
  gReadFailCountdown = nth;
  gReadFailError = error;
  gReadFailing = false;
}

void BlockFile::FailWritesFrom(int nth, int error) {
  gFailCountdown = nth;
  gFailError = error;
  gFailing = false;
}

}  // namespace dbase
