// The printer PRN.
#include "platform/dos/printer.h"

#include <fcntl.h>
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

int AppendToPath(const std::string& path, int fd, std::string& message) {
  int out = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (out < 0) {
    message = "Printer not ready: " + path + ": " + std::strerror(errno);
    return 1;
  }
  char buffer[65536];
  ssize_t n;
  int result = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    // A write failure ends the loop like a read failure does; what was appended before it stays in
    // the file.
    if (n < 0 || !WriteAll(out, buffer, static_cast<size_t>(n))) {
      message = "Printer error: " + path + ": " + std::strerror(errno);
      result = 1;
      break;
    }
  }
  // Some write errors only show up at the close, so it is checked too, but it must not replace the
  // message of an earlier error.
  if (::close(out) != 0 && result == 0) {
    message = "Printer error: " + path + ": " + std::strerror(errno);
    result = 1;
  }
  return result;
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
  switch (d.kind) {
    case PrinterDestination::kCommand: return IsExecutableFile(d.program);
    case PrinterDestination::kPath: {
      // An existing target must itself be writable; for a missing one, its directory must allow a
      // file to be created.
      if (::access(d.path.c_str(), F_OK) == 0) return ::access(d.path.c_str(), W_OK) == 0;
      size_t slash = d.path.rfind('/');
      // For "/out.txt" the part before the slash is empty, so the root is named outright.
      std::string dir = slash == 0 ? "/" : d.path.substr(0, slash);
      return ::access(dir.c_str(), W_OK | X_OK) == 0;
    }
    case PrinterDestination::kNone: return false;
  }
  return false;
}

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
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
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
