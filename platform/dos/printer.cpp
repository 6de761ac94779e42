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

#include "platform/dos/shell.h"

extern char** environ;

namespace dos {
namespace {

constexpr const char* kPrinterVariable = "VELM_PRINTER";
constexpr const char* kDefaultCommand = "lp";

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The executable a command name runs: a name with "/" as it is, else the first on the PATH.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : "";
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return "";
}

std::vector<std::string> SplitBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::stringstream in(text);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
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
    if (n < 0 || !WriteAll(out, buffer, static_cast<size_t>(n))) {
      message = "Printer error: " + path + ": " + std::strerror(errno);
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

std::string FirstLine(int fd) {
  char buffer[512];
  ::lseek(fd, 0, SEEK_SET);
  ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  std::string s(buffer, static_cast<size_t>(n));
  size_t nl = s.find('\n');
  return nl == std::string::npos ? s : s.substr(0, nl);
}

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
  for (const auto& a : d.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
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
      std::string why = errors >= 0 ? FirstLine(errors) : "";
      message = "Printer error: " + d.argv[0] + (why.empty() ? " failed" : ": " + why);
      result = 1;
    }
  }
  if (errors >= 0) ::close(errors);
  return result;
}

}  // namespace

PrinterDestination CurrentPrinter() {
  PrinterDestination d;
  const char* value = std::getenv(kPrinterVariable);
  std::vector<std::string> words = SplitBlanks(value ? value : "");
  if (words.empty()) words = {kDefaultCommand};
  if (words[0].find('/') != std::string::npos && !IsExecutableFile(words[0])) {
    d.kind = PrinterDestination::kPath;
    d.path = value;
    while (!d.path.empty() && d.path.back() == ' ') d.path.pop_back();
    while (!d.path.empty() && d.path.front() == ' ') d.path.erase(0, 1);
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
      if (::access(d.path.c_str(), F_OK) == 0) return ::access(d.path.c_str(), W_OK) == 0;
      size_t slash = d.path.rfind('/');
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
