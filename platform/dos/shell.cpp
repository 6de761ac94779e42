// The command shell: "COPY a b" and "TYPE name>PRN", natively.
#include "platform/dos/shell.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos/fd_io.h"
#include "platform/dos/names.h"
#include "platform/dos/printer.h"
#include "platform/dos/shell_io.h"

namespace dos {
namespace {

// Carries out the two commands the system uses, without starting a shell. RunShell splits the line
// into words and picks the command by the first one. COPY goes through Copy, whose reads and
// writes pass through the replaceable functions of CopyIo. TYPE is checked by TypeToPrinter, which
// hands the resolved file to PrintFile. Each step returns 0, or 1 with a message for the user.
constexpr size_t kCopyChunk = 64 * 1024;
constexpr const char* kBadCommand = "Bad command or file name";

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

bool Is(const std::string& word, const char* name) { return ::strcasecmp(word.c_str(), name) == 0; }

bool IsPrinterDevice(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // One final colon is part of the device name, so "prn:" and "LPT1:" count as well.
  if (!name.empty() && name.back() == ':') name.pop_back();
  return Is(name, "PRN") || Is(name, "LPT1");
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = CopyIo().write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, and the caller builds its message from errno.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    // A write may take only part of the data; the loop goes on with the rest.
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the source's bytes into the open `out`; false with errno set on a failure.
bool CopyBytes(int in, int out) {
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    ssize_t n = CopyIo().read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

// A fresh file beside `target` for the copy: made with O_EXCL and O_NOFOLLOW under a name of
// its own, mode 0666 less the umask; -1 with errno set when none can be made.
int CreateBeside(const std::string& target, std::string& temp) {
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = dir + ".velmcopy-" + std::to_string(::getpid()) + "-" + std::to_string(::random() % 1000000);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A file copy that replaces the target only once the whole copy is on disk: the bytes go
// to a fresh file beside it, which is then renamed over the target. A target that is a
// file keeps its mode and, where the user may give it, its group; a new target gets mode
// 0666 less the umask. A link in the target's place is replaced, never written through.
int Copy(const std::string& from, const std::string& to, std::string& message) {
  std::string source, target;
  if (ResolveName(from, source) != kOk || ResolveName(to, target) != kOk) {
    message = "Invalid path - " + (IsPlainName(from) ? to : from);
    return 1;
  }
  int in = OpenPlainFile(source.c_str(), O_RDONLY);
  struct stat sourceStat {};
  if (in < 0 || ::fstat(in, &sourceStat) != 0) {
    if (in >= 0) ::close(in);
    message = "File not found - " + from;
    return 1;
  }
  struct stat targetStat {};
  const bool targetExists = ::stat(target.c_str(), &targetStat) == 0;
  if (targetExists && targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino) {
    ::close(in);
    message = "File cannot be copied onto itself";
    return 1;
  }
  struct stat placed {};
  const bool keepMode = ::lstat(target.c_str(), &placed) == 0 && S_ISREG(placed.st_mode);
  std::string temp;
  int out = CreateBeside(target, temp);
  if (out < 0) {
    ::close(in);
    message = "Cannot create a copy of " + from + ": " + std::strerror(errno);
    return 1;
  }
  bool ok = CopyBytes(in, out);
  if (ok && keepMode) {
    if (::fchown(out, static_cast<uid_t>(-1), placed.st_gid) != 0 && errno != EPERM) ok = false;
    ok = ok && ::fchmod(out, placed.st_mode & 07777) == 0;
  }
  ok = ok && ::fsync(out) == 0;
  int err = errno;
  ok = (::close(out) == 0) && ok;
  if (ok) err = errno;
  ::close(in);
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    message = "Copy of " + from + " to " + to + " failed: " + std::strerror(err) + "; " + to +
              (targetExists ? " is unchanged" : " was not made");
    return 1;
  }
  return 0;
}

// "TYPE name>PRN" in any spacing: the file to the printer.
int TypeToPrinter(const std::string& rest, std::string& message) {
  size_t gt = rest.find('>');
  // Exactly one ">" is accepted, so "TYPE A>>PRN" is refused.
  if (gt == std::string::npos || rest.find('>', gt + 1) != std::string::npos) {
    message = kBadCommand;
    return 1;
  }
  std::vector<std::string> name = Words(rest.substr(0, gt));
  std::vector<std::string> device = Words(rest.substr(gt + 1));
  if (name.size() != 1 || device.size() != 1 || !IsPrinterDevice(device[0])) {
    message = kBadCommand;
    return 1;
  }
  std::string path;
  struct stat st {};
  if (ResolveName(name[0], path) != kOk || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    message = "File not found - " + name[0];
    return 1;
  }
  return PrintFile(path, message);
}

}  // namespace

// The table is one static object handed out by reference, so functions put into it stay in use
// until others replace them.
ShellCopyIo& CopyIo() {
  static ShellCopyIo io{::read, ::write};
  return io;
}

int RunShell(const std::string& commandLine, std::string& message) {
  message.clear();
  std::vector<std::string> words = Words(commandLine);
  if (words.empty()) {
    message = kBadCommand;
    return 1;
  }
  if (Is(words[0], "COPY")) {
    // Wildcards, "+" and redirections are refused anywhere in the line, since Copy would take them
    // as parts of a file name.
    if (words.size() != 3 || commandLine.find_first_of("*?+>|<") != std::string::npos) {
      message = "COPY takes one source and one target: " + commandLine;
      return 1;
    }
    return Copy(words[1], words[2], message);
  }
  if (Is(words[0], "TYPE")) {
    // The rest is cut from the raw line, since ">" may touch its neighbours. In "  TYPE A>PRN" the
    // command starts at 2 and the rest, " A>PRN", at 6. There is a non-blank to find, as the word
    // list is not empty.
    size_t at = commandLine.find_first_not_of(" \t");
    return TypeToPrinter(commandLine.substr(at + 4), message);
  }
  message = kBadCommand;
  return 1;
}

}  // namespace dos
