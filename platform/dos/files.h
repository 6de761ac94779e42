// DOS file handles over host files: open, create, read, write, seek, close and delete by
// DOS name in the current directory (names resolved through ResolveName, so case does not
// matter and a name that would leave the directory is refused with path-not-found).
// Handles 0 to 4 are the standard devices of DOS; files get handles from 5 on. Every call
// reports through a Fault: success, a DOS error code or a critical error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

namespace dos {

// The version this DOS reports: 5.00.
constexpr int kMajorVersion = 5;
constexpr int kMinorVersion = 0;

enum class Access : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class Origin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

class FileTable {
 public:
  static constexpr int kStandardHandles = 5;  // stdin, stdout, stderr, stdaux, stdprn
  static constexpr int kMaxHandles = 64;      // handles 0 to 63, as FILES=64

  FileTable() = default;
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Opens an existing file (DOS function 3Dh).
  Fault Open(std::string_view name, Access access, int& handle);
  // Creates a file or empties an existing one, open for reading and writing (3Ch).
  Fault Create(std::string_view name, int& handle);
  // Closes a file handle (3Eh). The standard handles stay open: closing one is refused
  // with kInvalidHandle.
  Fault Close(int handle);
  // Reads up to dest.size() bytes (3Fh); `got` is the count read, 0 at the end of the file.
  // The standard handles read as empty devices.
  Fault Read(int handle, std::span<uint8_t> dest, size_t& got);
  // Writes the bytes (40h); `put` is the count written. The standard handles take and
  // drop everything: nothing may reach the terminal behind the screen's back.
  Fault Write(int handle, std::span<const uint8_t> src, size_t& put);
  // Moves the file position (42h); `position` is the new absolute position. A position
  // before the start of the file is refused with kInvalidFunction.
  Fault Seek(int handle, int64_t offset, Origin origin, uint32_t& position);
  // Deletes a file (41h).
  Fault Delete(std::string_view name);
  // Whether a file (not a directory) of that name exists. Absence is no fault; any other
  // failure to tell (a bad name, a fault of the disk) is, and leaves `exists` false: a
  // caller about to create a file from a template must not take it for absence.
  Fault Exists(std::string_view name, bool& exists);

  bool IsOpen(int handle) const;
  // Number of file handles (5 on) now open.
  int OpenFiles() const;
  // Closes every file handle (program end).
  void CloseAll();

  // Fault injection for tests: when set, it is asked before every host call with the kind
  // of call; a non-zero errno it returns makes that call fail with it.
  std::function<int(HostCall)> injectErrno;

 private:
  int Injected(HostCall call) const { return injectErrno ? injectErrno(call) : 0; }
  bool IsFile(int handle) const;
  int FreeHandle() const;
  // What an open and a create do first: `handle` -1, the host path of the name and a free
  // handle, and the injected failure of the open if there is one.
  Fault StartOpen(std::string_view name, std::string& path, int& freeHandle, int& handle) const;
  // The new descriptor (or the open's failure) under the free handle.
  Fault FinishOpen(int fd, int freeHandle, int& handle);
  std::vector<int> fds_ = std::vector<int>(kMaxHandles, -1);  // host descriptor per handle
};

// The file table of the running program.
FileTable& Files();
// Reads, writes and seeks on file handles so far: a program that did some between two key
// reads is working, not only waiting.
uint64_t FileOperations();

}  // namespace dos
