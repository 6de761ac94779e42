// Terminal cost: the bytes the terminal host sends for a one-cell and a full-screen change,
// and the CPU time of a program idling in a key read. It runs the end-to-end stand-in
// program (VTESTA) in a pseudo-terminal of 80 x 25 and counts what comes out.
//
//   terminal_bench [path to VTESTA]
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/pty_child.h"

namespace {

using Child = bench::PtyChild;

Child Start(const std::string& program, const char* mode) { return bench::StartInPty(program, mode); }

// Reads until nothing came for `quietMs`, or `maxMs` passed. Returns the bytes read.
size_t ReadQuiet(Child& c, int quietMs, int maxMs) {
  size_t before = c.out.size();
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (std::chrono::steady_clock::now() < end) {
    const long n = bench::ReadOnce(c, quietMs);
    if (n == 0) {
      if (c.out.size() > before) break;
      continue;
    }
    if (n < 0) break;
  }
  return c.out.size() - before;
}

bool WaitFor(Child& c, const std::string& text) {
  for (int i = 0; i < 50 && c.out.find(text) == std::string::npos; ++i) ReadQuiet(c, 100, 100);
  return c.out.find(text) != std::string::npos;
}

double CpuSeconds(pid_t pid) {
  const std::vector<std::string> f = bench::StatFields("/proc/" + std::to_string(pid) + "/stat");
  return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Stop(Child& c) {
  ssize_t ignored = write(c.master, "q", 1);
  (void)ignored;
  ReadQuiet(c, 100, 500);
  kill(c.pid, SIGTERM);
  waitpid(c.pid, nullptr, 0);
  close(c.master);
}

std::string FindProgram(int argc, char** argv) {
  if (argc > 1) return argv[1];
  std::string self(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  self.resize(n > 0 ? static_cast<size_t>(n) : 0);
  std::string dir = self.substr(0, self.rfind('/'));
  for (const char* rel : {"/../tests/e2e/programs/VTESTA", "/../e2e/programs/VTESTA"})
    if (access((dir + rel).c_str(), X_OK) == 0) return dir + rel;
  return "VTESTA";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = FindProgram(argc, argv);
  Child c = Start(program, "cells");
  if (!WaitFor(c, "cells ready")) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return 1;
  }
  ReadQuiet(c, 200, 1000);
  size_t cellMax = 0, cellTotal = 0;
  const int cellRounds = 20;
  for (int i = 0; i < cellRounds; ++i) {
    ssize_t w = write(c.master, "x", 1);
    (void)w;
    size_t n = ReadQuiet(c, 60, 1000);
    cellTotal += n;
    if (n > cellMax) cellMax = n;
  }
  size_t fullMax = 0, fullTotal = 0;
  const int fullRounds = 5;
  for (int i = 0; i < fullRounds; ++i) {
    ssize_t w = write(c.master, "f", 1);
    (void)w;
    size_t n = ReadQuiet(c, 100, 2000);
    fullTotal += n;
    if (n > fullMax) fullMax = n;
  }
  Stop(c);
  std::printf("one-cell change:    %5.1f bytes on average, %zu at most (%d changes)\n",
              static_cast<double>(cellTotal) / cellRounds, cellMax, cellRounds);
  std::printf("full-screen change: %5.0f bytes on average, %zu at most (%d changes of 2000 cells)\n",
              static_cast<double>(fullTotal) / fullRounds, fullMax, fullRounds);

  // Idling: the stand-in's own 100 ms waits, and the console run-time's key read.
  for (const char* mode : {"idle", "console-idle"}) {
    Child idle = Start(program, mode);
    if (!WaitFor(idle, "idle ready")) return 1;
    ReadQuiet(idle, 200, 1000);
    double cpu0 = CpuSeconds(idle.pid);
    auto t0 = std::chrono::steady_clock::now();
    ReadQuiet(idle, 5000, 5000);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double cpu = CpuSeconds(idle.pid) - cpu0;
    Stop(idle);
    std::printf("idle in a key read (%s): %.3f s of CPU in %.1f s = %.2f %% of a core\n", mode, cpu,
                seconds, 100.0 * cpu / seconds);
  }
  return 0;
}
