// The printer PRN.
#include "platform/dos/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/dos/fd_io.h"
#include "platform/dos/print_queue.h"
#include "platform/dos/shell.h"

// Sends bytes to the printer that the environment names. CurrentPrinter turns the variable into a
// destination, and PrintFromFd either runs a command with the bytes as its standard input or
// appends them to a path. PrintFile and PrintBytes both end there, each with a descriptor that
// stands at its start. The destination is worked out anew for each print and each readiness check,
// so a change of the environment takes effect at once.
extern char** environ;

namespace dos {
namespace {

constexpr const char* kPrinterVariable = "VELM_PRINTER";
constexpr const char* kDefaultCommand = "lp";
constexpr const char* kBlanks = " \t";

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // The check for a regular file matters because directories usually pass the X_OK test too.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The executable a command name runs: a name with "/" as it is, else the first on the PATH.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : "";
  const char* path = std::getenv("PATH");
  // With PATH unset, the two standard directories are searched.
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH element means the current directory, as in a shell: "/usr/bin::/bin" tries
    // "./lp" second.
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return "";
}

// How long a file or device destination may take no bytes at all before the print is
// given up (a FIFO whose reader stopped reading, a device that does not drain).
constexpr int kStalledMs = 10'000;

// A destination opened by the readiness test and kept for the print that follows it: a
// FIFO or device is opened once, so its reader does not see the test's open and close as
// the end of the output.
struct HeldDestination {
  std::string path;
  int fd = -1;
  void Drop() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    path.clear();
  }
};
HeldDestination& Held() {
  static HeldDestination held;
  return held;
}

std::string gTrouble;  // why the last readiness test failed

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens the destination for appending without waiting: a FIFO with no reader, or a device
// that cannot take bytes now, fails at once (the file made when missing, mode 0666 less
// the umask). -1 with `message` set on a failure.
int OpenDestination(const std::string& path, std::string& message) {
  const int out = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (out >= 0) return out;
  if (errno == ENXIO) message = path + ": no program reads from it";
  else if (errno == ENOENT) message = FolderOf(path) + ": no such folder";
  else message = path + ": " + std::strerror(errno);
  return -1;
}

// Writes all of `data` to a destination opened without waiting: when it takes nothing for
// kStalledMs the print fails, so a destination that stops taking bytes never hangs the
// program.
bool WriteWithin(int out, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(out, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    pollfd ready = {out, POLLOUT, 0};
    const int r = ::poll(&ready, 1, kStalledMs);
    if (r == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (r < 0 && errno != EINTR) return false;
  }
  return true;
}

int AppendToPath(const std::string& path, int fd, std::string& message) {
  HeldDestination& held = Held();
  int out = -1;
  if (held.fd >= 0 && held.path == path) {
    out = held.fd;
    held.fd = -1;
  }
  held.Drop();
  if (out < 0 && (out = OpenDestination(path, message)) < 0) {
    message = "Printer not ready: " + message;
    return 1;
  }
  char buffer[65536];
  ssize_t n;
  int result = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || !WriteWithin(out, buffer, static_cast<size_t>(n))) {
      message = "Printer error: " + path + ": " +
                (errno == ETIMEDOUT ? std::string("it takes no more bytes") : std::strerror(errno));
      result = 1;
      break;
    }
  }
  if (::close(out) != 0 && result == 0) {
    message = "Printer error: " + path + ": " + std::strerror(errno);
    result = 1;
  }
  return result;
}

// Whether a file or device destination can take bytes now; `trouble` says why not.
bool PathReady(const std::string& path, std::string& trouble) {
  Held().Drop();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const std::string folder = FolderOf(path);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
      trouble = folder + ": no such folder";
      return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
      trouble = path + ": cannot be made: " + std::strerror(errno);
      return false;
    }
    return true;
  }
  if (S_ISDIR(st.st_mode)) {
    trouble = path + ": is a folder";
    return false;
  }
  if (S_ISREG(st.st_mode)) {
    if (::access(path.c_str(), W_OK) == 0) return true;
    trouble = path + ": " + std::strerror(errno);
    return false;
  }
  // A FIFO or a device: only an open tells whether it takes bytes now.
  const int out = OpenDestination(path, trouble);
  if (out < 0) return false;
  Held().path = path;
  Held().fd = out;
  return true;
}

// The child wrote through a duplicate of this descriptor and the two share one file offset, so the
// offset must go back to 0 before the read. At most 511 bytes are looked at. An empty first line
// gives "", which FailureText treats as if the command had said nothing.
std::string FirstLine(int fd) {
  char buffer[512];
  ::lseek(fd, 0, SEEK_SET);
  ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  std::string s(buffer, static_cast<size_t>(n));
  size_t nl = s.find('\n');
  return nl == std::string::npos ? s : s.substr(0, nl);
}

// What a failed command said, named once: its own complaint usually starts with its name
// ("lp: Error - No default destination."), else the name goes in front.
std::string FailureText(const std::string& command, int status, const std::string& said) {
  // Without a "/" rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name;
  // "/usr/bin/lp" becomes "lp".
  const std::string name = command.substr(command.rfind('/') + 1);
  if (said.empty()) {
    if (WIFSIGNALED(status)) return name + " was stopped by signal " + std::to_string(WTERMSIG(status));
    return name + " failed with exit status " + std::to_string(WEXITSTATUS(status));
  }
  // The colon is part of the comparison, so that "lpr: busy" is not taken for a message of lp.
  if (said.compare(0, name.size() + 1, name + ":") == 0) return said;
  return name + ": " + said;
}

// Runs the command with fd as its input and waits for it to end. Its error text goes to a file in
// memory rather than a pipe, so it can be read after the wait without the command ever blocking on
// a full pipe.
int RunCommand(const PrinterDestination& d, int fd, std::string& message) {
  int errors = memfd_create("velm-printer-errors", MFD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (errors >= 0)
    posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // These pointers reach into d.argv, which must stay unchanged until the spawn has returned.
  for (const auto& a : d.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The program has already been looked up, so there is no PATH search here; argv[0] is still the
  // name as typed. Errors come back as the return value, not in errno.
  int rc = posix_spawn(&pid, d.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int result = 0;
  if (rc != 0) {
    message = "Printer not ready: " + d.argv[0] + ": " + std::strerror(rc);
    result = 1;
  } else {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      message = "Printer error: " + FailureText(d.argv[0], status, errors >= 0 ? FirstLine(errors) : "");
      result = 1;
    }
  }
  if (errors >= 0) ::close(errors);
  return result;
}

}  // namespace

bool SplitCommandLine(const std::string& text, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool inWord = false;  // a word has begun, maybe with an empty pair of quotes
  char quote = 0;       // the quote that is open
  for (char c : text) {
    if (quote != 0) {
      // Only the same kind of quote closes a word part, so "it's" in double quotes keeps its
      // apostrophe.
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (std::strchr(kBlanks, c) != nullptr) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quote != 0) {
    words.clear();
    return false;
  }
  // The last word has no blank after it to end it.
  if (inWord) words.push_back(word);
  return true;
}

PrinterDestination CurrentPrinter() {
  PrinterDestination d;
  const char* value = std::getenv(kPrinterVariable);
  std::vector<std::string> words;
  if (!SplitCommandLine(value ? value : "", words)) return d;  // an open quote: no printer
  // Unset, empty and all-blank values mean the default command. A pair of quotes with nothing
  // between them is one empty word instead, which finds no program and so gives no printer.
  if (words.empty()) words = {kDefaultCommand};
  // The executable test tells "/usr/bin/lp -d x", a command, from "/dev/lp0", a path.
  if (words[0].find('/') != std::string::npos && !IsExecutableFile(words[0])) {
    d.kind = PrinterDestination::kPath;
    if (words.size() == 1) {
      d.path = words[0];
    } else {  // a path with blanks in it, given without quotes
      // The words have lost the exact blanks between them, so the path is taken from the raw value
      // and trimmed at both ends. The value cannot be null here: the default command has no "/".
      d.path = value;
      d.path.erase(0, d.path.find_first_not_of(kBlanks));
      d.path.erase(d.path.find_last_not_of(kBlanks) + 1);
    }
    return d;
  }
  d.program = FindProgram(words[0]);
  if (d.program.empty()) return d;  // no such command: no printer
  d.kind = PrinterDestination::kCommand;
  d.argv = words;
  return d;
}

bool DestinationReady(const PrinterDestination& d) {
  gTrouble.clear();
  switch (d.kind) {
    case PrinterDestination::kCommand: {
      if (!IsExecutableFile(d.program)) {
        gTrouble = d.program + ": cannot be run";
        return false;
      }
      if (d.program.substr(d.program.rfind('/') + 1) != "lp") return true;
      const PrintQueueState queue = AskPrintQueue(d.argv);
      if (queue.kind != PrintQueueState::kNotReady) return true;
      gTrouble = queue.text;
      return false;
    }
    case PrinterDestination::kPath: return PathReady(d.path, gTrouble);
    case PrinterDestination::kNone: gTrouble = "no printer (set VELM_PRINTER)"; return false;
  }
  return false;
}

const std::string& PrinterTrouble() { return gTrouble; }

int PrintFromFd(const PrinterDestination& d, int fd, std::string& message) {
  switch (d.kind) {
    case PrinterDestination::kCommand: return RunCommand(d, fd, message);
    case PrinterDestination::kPath: return AppendToPath(d.path, fd, message);
    case PrinterDestination::kNone: break;
  }
  message = "Printer not ready: no printer (set VELM_PRINTER)";
  return 1;
}

bool PrinterReady() { return DestinationReady(CurrentPrinter()); }

int PrintFile(const std::string& hostPath, std::string& message) {
  int fd = OpenPlainFile(hostPath.c_str(), O_RDONLY);
  if (fd < 0) {
    message = "File not found - " + hostPath;
    return 1;
  }
  int rc = PrintFromFd(CurrentPrinter(), fd, message);
  ::close(fd);
  return rc;
}

int PrintBytes(const std::string& bytes, std::string& message) {
  int fd = memfd_create("velm-print", MFD_CLOEXEC);
  // The writes leave the offset at the end; without the rewind the printer would get no bytes.
  if (fd < 0 || !WriteAll(fd, bytes.data(), bytes.size()) || ::lseek(fd, 0, SEEK_SET) != 0) {
    if (fd >= 0) ::close(fd);
    message = std::string("Printer error: ") + std::strerror(errno);
    return 1;
  }
  int rc = PrintFromFd(CurrentPrinter(), fd, message);
  ::close(fd);
  return rc;
}

}  // namespace dos
