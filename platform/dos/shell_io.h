// The reads and writes of the shell's file copy, replaceable so that a test can make a copy
// fail half-way (a source that vanishes, a full disk) without a broken disk.
#pragma once
#include <sys/types.h>

#include <cstddef>

namespace dos {

struct ShellCopyIo {
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* buffer, size_t size);
};

// The functions in use; ::read and ::write unless a test put others.
ShellCopyIo& CopyIo();

}  // namespace dos
