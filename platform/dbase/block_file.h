// The one door of the data-file library to the host file system: open, positioned reads
// and writes, size, cut, flush to disk and byte-range locks. Every pread, pwrite, fcntl
// lock and fsync of the library is here. Locks are open-file-description locks, so two
// handles on one file, in one program or in two, exclude each other, and closing one
// handle never drops the locks of another.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dbase/status.h"

namespace dbase {

class BlockFile {
 public:
  BlockFile() = default;
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;
  BlockFile(BlockFile&& other) noexcept;
  BlockFile& operator=(BlockFile&& other) noexcept;
  ~BlockFile();

  // Opens an existing file; the name is found without regard to case when no file has
  // exactly that name.
  Status Open(const std::string& name, bool writable);
  // Opens for reading and writing, creating the file when missing; contents are kept.
  Status Create(const std::string& name);
  // Flushes to disk when anything was written, then closes.
  Status Close();
  bool IsOpen() const { return fd_ >= 0; }
  bool Writable() const { return writable_; }
  const std::string& Path() const { return path_; }

  // Reads exactly `size` bytes at `offset`; a short read is kIoError at the file's end.
  Status ReadAt(uint64_t offset, void* data, size_t size) const;
  Status WriteAt(uint64_t offset, const void* data, size_t size);
  Status Size(uint64_t& size) const;
  Status Truncate(uint64_t size);
  Status Sync();

  enum class LockKind { kShared, kExclusive };
  // Waits for the lock.
  Status Lock(uint64_t offset, uint64_t length, LockKind kind);
  // Tries for up to `waitMs` milliseconds; kRecordLocked when another holder keeps it.
  Status TryLock(uint64_t offset, uint64_t length, LockKind kind, int waitMs);
  Status Unlock(uint64_t offset, uint64_t length);

  // Counts of the calls that reached the file, for the benchmark.
  static uint64_t ReadCount();
  static uint64_t WriteCount();

  // Fault injection for tests: the `nth` write from now (1 = the next) and every later one
  // fail with `error` (an errno value) until cleared with nth = 0.
  static void FailWritesFrom(int nth, int error);

 private:
  int fd_ = -1;
  bool writable_ = false;
  bool written_ = false;
  std::string path_;
};

// Maps an errno value to a status.
Status StatusFromErrno(int error);

}  // namespace dbase
