// Host file access of the data-file library (see block_file.h).
#include "platform/dbase/block_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace dbase {
namespace {

uint64_t gReads = 0;
uint64_t gWrites = 0;
int gFailCountdown = 0;  // 0: no fault armed
int gFailError = 0;
bool gFailing = false;

// The name as given when such a file exists, else the one entry of its directory that
// matches without regard to case, else the name as given.
std::string ResolveName(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) return name;
  std::string dir = ".";
  std::string base = name;
  if (auto slash = name.rfind('/'); slash != std::string::npos) {
    dir = slash == 0 ? "/" : name.substr(0, slash);
    base = name.substr(slash + 1);
  }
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

struct flock Range(short type, uint64_t offset, uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required by open-file-description locks
  return fl;
}

}  // namespace

Status StatusFromErrno(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return kFileNotFound;
    case EACCES: case EPERM: case EROFS: return kAccessDenied;
    case EMFILE: case ENFILE: return kTooManyFiles;
    case ENOSPC: case EDQUOT: case EFBIG: return kDiskFull;
    case EISDIR: return kNotDbase;
    default: return kIoError;
  }
}

BlockFile::BlockFile(BlockFile&& other) noexcept { *this = std::move(other); }

BlockFile& BlockFile::operator=(BlockFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    writable_ = other.writable_;
    written_ = other.written_;
    path_ = std::move(other.path_);
  }
  return *this;
}

BlockFile::~BlockFile() { Close(); }

Status BlockFile::Open(const std::string& name, bool writable) {
  Close();
  path_ = ResolveName(name);
  fd_ = ::open(path_.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd_ < 0) return StatusFromErrno(errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return kNotDbase;
  }
  writable_ = writable;
  written_ = false;
  return kOk;
}

Status BlockFile::Create(const std::string& name) {
  Close();
  path_ = ResolveName(name);
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return StatusFromErrno(errno);
  writable_ = true;
  written_ = true;
  return kOk;
}

Status BlockFile::Close() {
  if (fd_ < 0) return kOk;
  Status s = kOk;
  if (written_ && ::fsync(fd_) != 0 && errno != EINVAL) s = StatusFromErrno(errno);
  ::close(fd_);
  fd_ = -1;
  return s;
}

Status BlockFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  if (fd_ < 0) return kBadHandle;
  ++gReads;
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

Status BlockFile::Lock(uint64_t offset, uint64_t length, LockKind kind) {
  if (fd_ < 0) return kBadHandle;
  struct flock fl = Range(kind == LockKind::kShared ? F_RDLCK : F_WRLCK, offset, length);
  while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
    if (errno != EINTR) return StatusFromErrno(errno);
  }
  return kOk;
}

Status BlockFile::TryLock(uint64_t offset, uint64_t length, LockKind kind, int waitMs) {
  if (fd_ < 0) return kBadHandle;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    struct flock fl = Range(kind == LockKind::kShared ? F_RDLCK : F_WRLCK, offset, length);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return kOk;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return StatusFromErrno(errno);
    if (std::chrono::steady_clock::now() >= until) return kRecordLocked;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Status BlockFile::Unlock(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return kBadHandle;
  struct flock fl = Range(F_UNLCK, offset, length);
  if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) return StatusFromErrno(errno);
  return kOk;
}

uint64_t BlockFile::ReadCount() { return gReads; }
uint64_t BlockFile::WriteCount() { return gWrites; }

void BlockFile::FailWritesFrom(int nth, int error) {
  gFailCountdown = nth;
  gFailError = error;
  gFailing = false;
}

}  // namespace dbase
