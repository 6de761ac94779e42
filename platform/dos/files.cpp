// DOS file handles over host file descriptors.
#include "platform/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/fd_io.h"

namespace dos {
namespace {

// DOS keeps a read-only attribute; here a file nobody may write stands for it, so that it
// holds for every user, root included.
bool ReadOnlyMode(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Takes errno as it stands, so it must directly follow the failed host call, before another call
// can overwrite it.
Fault Errno(HostCall call) { return FaultFromErrno(errno, call); }

}  // namespace

FileTable::~FileTable() { CloseAll(); }

// The range is tested before fds_ is indexed, so a caller may pass any integer.
bool FileTable::IsFile(int handle) const {
  return handle >= kStandardHandles && handle < kMaxHandles && fds_[handle] >= 0;
}

// Standard handles count as open although fds_ holds -1 for them. Read, Write and Seek therefore
// test IsOpen first, for a bad handle, and then IsFile, to tell a device from a file.
bool FileTable::IsOpen(int handle) const {
  return (handle >= 0 && handle < kStandardHandles) || IsFile(handle);
}

int FileTable::OpenFiles() const {
  int n = 0;
  for (int h = kStandardHandles; h < kMaxHandles; ++h) n += fds_[h] >= 0;
  return n;
}

// Gives the lowest free handle: with 5 and 7 in use it is 6. Nothing is reserved here; the slot is
// taken when FinishOpen stores the descriptor.
int FileTable::FreeHandle() const {
  for (int h = kStandardHandles; h < kMaxHandles; ++h)
    if (fds_[h] < 0) return h;
  return -1;
}

void FileTable::CloseAll() {
  for (int h = kStandardHandles; h < kMaxHandles; ++h) {
    if (fds_[h] >= 0) ::close(fds_[h]);
    // Marking the slot free makes a second call harmless, such as the destructor's after an
    // explicit CloseAll.
    fds_[h] = -1;
  }
}

// The order decides which fault is reported: a bad name comes before a full table, and both before
// an injected failure. Setting `handle` to -1 first means that no failed open leaves a usable
// handle with the caller.
Fault FileTable::StartOpen(std::string_view name, std::string& path, int& freeHandle, int& handle) const {
  handle = -1;
  if (int code = ResolveName(name, path); code != kOk) return Fault::Error(code);
  freeHandle = FreeHandle();
  if (freeHandle < 0) return Fault::Error(kTooManyOpenFiles);
  if (int e = Injected(HostCall::kOpen)) return FaultFromErrno(e, HostCall::kOpen);
  return {};
}

Fault FileTable::FinishOpen(int fd, int freeHandle, int& handle) {
  if (fd < 0) return Errno(HostCall::kOpen);
  fds_[freeHandle] = fd;
  handle = freeHandle;
  return {};
}

Fault FileTable::Open(std::string_view name, Access access, int& handle) {
  std::string path;
  int h = -1;
  if (Fault f = StartOpen(name, path, h, handle); f) return f;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return Errno(HostCall::kOpen);
  if (S_ISDIR(st.st_mode)) return Fault::Error(kAccessDenied);
  // A file of mode 0444 opens for kRead but is refused for kWrite and kReadWrite.
  if (access != Access::kRead && ReadOnlyMode(st)) return Fault::Error(kAccessDenied);
  int flags = access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
  return FinishOpen(OpenPlainFile(path.c_str(), flags), h, handle);
}

Fault FileTable::Create(std::string_view name, int& handle) {
  std::string path;
  int h = -1;
  if (Fault f = StartOpen(name, path, h, handle); f) return f;
  struct stat st{};
  // This test has to precede the open, because O_TRUNC would already have emptied a read-only file
  // that the user is privileged to write. A failed stat is no fault here: the file may simply not
  // exist yet, and other trouble shows in the open.
  if (::stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ReadOnlyMode(st)))
    return Fault::Error(kAccessDenied);
  return FinishOpen(OpenPlainFile(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666), h, handle);
}

Fault FileTable::Close(int handle) {
  if (!IsFile(handle)) return Fault::Error(kInvalidHandle);
  int fd = fds_[handle];
  // The slot is freed before the close, so the handle is invalid afterwards even when a fault is
  // returned. The injected failure below closes the descriptor as well and leaks nothing.
  fds_[handle] = -1;
  if (int e = Injected(HostCall::kClose)) {
    ::close(fd);
    return FaultFromErrno(e, HostCall::kClose);
  }
  // The descriptor is gone whatever close answers; a failure is still the disk's fault.
  if (::close(fd) != 0 && errno != EINTR) return Errno(HostCall::kClose);
  return {};
}

namespace {
// Shared by all tables, and counts calls rather than bytes, failed calls and those on standard
// handles included.
uint64_t fileOperations = 0;
}  // namespace

uint64_t FileOperations() { return fileOperations; }

Fault FileTable::Read(int handle, std::span<uint8_t> dest, size_t& got) {
  got = 0;
  ++fileOperations;
  if (!IsOpen(handle)) return Fault::Error(kInvalidHandle);
  if (!IsFile(handle)) return {};
  if (int e = Injected(HostCall::kRead)) return FaultFromErrno(e, HostCall::kRead);
  // Repeats until the buffer is full or the file ends: asked for 512 bytes with 300 left, it reads
  // 300, then gets 0, and returns success with `got` 300. After a fault `got` still tells how many
  // bytes arrived before it.
  while (got < dest.size()) {
    ssize_t n = ::read(fds_[handle], dest.data() + got, dest.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Errno(HostCall::kRead);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return {};
}

Fault FileTable::Write(int handle, std::span<const uint8_t> src, size_t& put) {
  put = 0;
  ++fileOperations;
  if (!IsOpen(handle)) return Fault::Error(kInvalidHandle);
  if (!IsFile(handle)) {
    // The full count is reported, so a caller comparing `put` with the size sees no short write.
    put = src.size();
    return {};
  }
  if (int e = Injected(HostCall::kWrite)) return FaultFromErrno(e, HostCall::kWrite);
  while (put < src.size()) {
    ssize_t n = ::write(fds_[handle], src.data() + put, src.size() - put);
    if (n < 0 && errno == EINTR) continue;
    // Bytes already written stay counted. If 600 of 1000 bytes fit on the disk, the next write
    // fails with ENOSPC and the caller gets a critical write fault with `put` 600.
    if (n < 0) return Errno(HostCall::kWrite);
    put += static_cast<size_t>(n);
  }
  return {};
}

Fault FileTable::Seek(int handle, int64_t offset, Origin origin, uint32_t& position) {
  position = 0;
  ++fileOperations;
  if (!IsOpen(handle)) return Fault::Error(kInvalidHandle);
  if (!IsFile(handle)) return {};
  if (int e = Injected(HostCall::kSeek)) return FaultFromErrno(e, HostCall::kSeek);
  int whence = origin == Origin::kStart ? SEEK_SET : origin == Origin::kCurrent ? SEEK_CUR : SEEK_END;
  off_t at = ::lseek(fds_[handle], static_cast<off_t>(offset), whence);
  if (at < 0) return Errno(HostCall::kSeek);
  // Only the reported position is capped: at offset 5,000,000,000 the caller sees 4,294,967,295
  // while the descriptor stays at the real offset.
  position = at > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(at);
  return {};
}

Fault FileTable::Delete(std::string_view name) {
  std::string path;
  if (int code = ResolveName(name, path); code != kOk) return Fault::Error(code);
  if (int e = Injected(HostCall::kDelete)) return FaultFromErrno(e, HostCall::kDelete);
  struct stat st{};
  // lstat looks at a symbolic link itself, as unlink does, so a dangling link can be deleted and a
  // link's target is neither judged nor touched.
  if (::lstat(path.c_str(), &st) != 0) return Errno(HostCall::kDelete);
  // unlink goes by the directory's permissions, not the file's, so without this test a read-only
  // file would be deleted.
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && ReadOnlyMode(st)))
    return Fault::Error(kAccessDenied);
  if (::unlink(path.c_str()) != 0) return Errno(HostCall::kDelete);
  return {};
}

Fault FileTable::Exists(std::string_view name, bool& exists) {
  exists = false;
  std::string path;
  if (int code = ResolveName(name, path); code != kOk) return Fault::Error(code);
  if (int e = Injected(HostCall::kFind)) return FaultFromErrno(e, HostCall::kFind);
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    // Only ENOENT means absence. stat follows links, so a link whose target is gone also counts as
    // absent.
    if (errno == ENOENT) return {};
    return Errno(HostCall::kFind);
  }
  exists = !S_ISDIR(st.st_mode);
  return {};
}

// Built on the first call; its destructor closes files still open at a normal exit.
FileTable& Files() {
  static FileTable table;
  return table;
}

}  // namespace dos
