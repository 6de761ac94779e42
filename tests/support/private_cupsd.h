// A print system of the test's own: cupsd started in a scratch folder, listening on a
// socket there, with three queues put in its configuration before it starts: "ready"
// (idle and accepting; its jobs are appended to ready.out in the folder by a backend of
// the folder's own, byte for byte), "stopped" (disabled, with a state message) and
// "rejecting" (idle but not accepting jobs, with a state message). Run as the test user;
// when that is root, as nobody, the folder given to it. Clients reach it through
// CUPS_SERVER, set while it runs.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/saved_env.h"
#include "tests/support/scratch_dir.h"

namespace testsupport {

class PrivateCupsd {
 public:
  static constexpr const char* kDaemon = "/usr/sbin/cupsd";
  static constexpr const char* kStoppedMessage = "Out of paper in tray 2";
  static constexpr const char* kRejectingMessage = "Closed for the night";

  static bool Installed() { return ::access(kDaemon, X_OK) == 0 && ::access("/usr/bin/lp", X_OK) == 0; }

  PrivateCupsd() : dir_("velm-cupsd") {
    namespace fs = std::filesystem;
    fs::current_path(cwd_);  // the folder is the daemon's, not the test's working directory
    const fs::path d = dir_.path();
    for (const char* sub : {"root", "spool", "cache", "state", "tmp", "log", "bin/backend"}) fs::create_directories(d / sub);
    for (const char* sub : {"filter", "daemon", "notifier", "cgi-bin"}) {
      fs::create_symlink(fs::path("/usr/lib/cups") / sub, d / "bin" / sub);
    }
    dir_.Write("bin/backend/velmfile",
               "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct velmfile \"Unknown\" \"test file\"'; exit 0; }\n"
               "out=\"${DEVICE_URI#velmfile:}\"\nif [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n");
    ::chmod((d / "bin/backend/velmfile").c_str(), 0755);
    socket_ = (d / "cups.sock").string();
    dir_.Write("root/cupsd.conf", "Listen " + socket_ + "\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\n"
               "WebInterface No\n<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n");
    const std::string p = d.string();
    dir_.Write("root/cups-files.conf", "ServerRoot " + p + "/root\nRequestRoot " + p + "/spool\nCacheDir " + p +
               "/cache\nStateDir " + p + "/state\nTempDir " + p + "/tmp\nServerBin " + p + "/bin\n"
               "DataDir /usr/share/cups\nErrorLog " + p + "/log/error_log\nAccessLog " + p + "/log/access_log\n"
               "PageLog " + p + "/log/page_log\n");
    dir_.Write("root/printers.conf",
               "<Printer ready>\nDeviceURI velmfile:" + p + "/ready.out\nState Idle\nAccepting Yes\n</Printer>\n"
               "<Printer stopped>\nDeviceURI velmfile:" + p + "/stopped.out\nState Stopped\nStateMessage " +
               kStoppedMessage + "\nAccepting Yes\n</Printer>\n"
               "<Printer rejecting>\nDeviceURI velmfile:" + p + "/rejecting.out\nState Idle\nStateMessage " +
               kRejectingMessage + "\nAccepting No\n</Printer>\n");
    const bool root = ::geteuid() == 0;
    if (root) {
      for (const auto& e : fs::recursive_directory_iterator(d)) ::lchown(e.path().c_str(), kNobody, kNogroup);
      ::lchown(d.c_str(), kNobody, kNogroup);
      ::chmod(d.c_str(), 0755);
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)) _exit(120);
      ::execl(kDaemon, kDaemon, "-f", "-c", (p + "/root/cupsd.conf").c_str(), "-s",
              (p + "/root/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(121);
    }
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    running_ = pid_ > 0 && AwaitSocket();
  }
  ~PrivateCupsd() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // True once it answers on its socket.
  bool running() const { return running_; }
  const std::string& socket() const { return socket_; }
  // What the ready queue has printed so far.
  std::string Printed() const { return dir_.Read("ready.out"); }
  // Waits until the ready queue has printed `size` bytes (or 20 seconds have gone).
  std::string AwaitPrinted(size_t size) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string got = Printed();
    while (got.size() < size && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      got = Printed();
    }
    return got;
  }

 private:
  static constexpr uid_t kNobody = 65534;
  static constexpr gid_t kNogroup = 65534;

  bool AwaitSocket() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      socket_.copy(addr.sun_path, sizeof addr.sun_path - 1);
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      if (up) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return false;  // it ended
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  SavedEnv server_{"CUPS_SERVER"};
  std::filesystem::path cwd_ = std::filesystem::current_path();
  ScratchDir dir_;
  std::string socket_;
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace testsupport
