// Whole reads and writes on a host file descriptor: a call interrupted by a signal is
// taken up again, a short transfer goes on where it stopped.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace dos {

// False when the descriptor refused or took nothing before `size` bytes were written.
inline bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// False on an error or when the file ends before `size` bytes were read.
inline bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace dos
