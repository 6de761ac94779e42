// An idle program holding a data file to itself: how often its threads wake while it waits.
// The program opens a history file and its index, works on them until it has them to
// itself, then does nothing for a few seconds; the voluntary context switches of all its
// threads over that time (from /proc/self/task/*/status) are the wake-ups. Then another
// program opens the file, to show the idle one still lets it in, and how fast.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dbase/dbase.h"

namespace {

namespace fs = std::filesystem;
constexpr double kIdleSeconds = 3.0;

// Voluntary context switches of every thread of this program so far.
long WakeUps() {
  long total = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
    }
  }
  return total;
}

int Threads() {
  int n = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) n += task.is_directory() ? 1 : 0;
  return n;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/velm_idle_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  const std::string dbfName = dir + "/HISTFILE.DBF", ndxName = dir + "/HISTINDX.NDX";
  const char* const expression = "VEHICLE + CATEGORY + DATE";
  if (dbase::CreateDBF(dbfName, {{"VEHICLE", 'C', 15, 0}, {"CATEGORY", 'C', 15, 0}, {"DATE", 'C', 8, 0}}) != 0 ||
      dbase::CreateNDX(ndxName, expression, 38) != 0) {
    return 1;
  }
  int16_t dbf = 0, ndx = 0, st = -1;
  dbase::OpenDBF(dbf, st, dbfName, 3, 0);
  dbase::OpenNDX(ndx, st, ndxName, 3, 0, expression, 38, 0, 0);
  if (st != 0) return 1;
  std::string buffer(39, ' ');
  for (int i = 0; i < 200; ++i) {  // enough operations to take both files over
    const std::string key = std::string(30, 'A') + std::to_string(10000000 + i);
    buffer.replace(1, 38, key);
    double rec = 0;
    dbase::PutREC(dbf, st, rec, buffer);
    dbase::AddKEY(ndx, st, key, rec);
  }
  if (st != 0) return 1;

  const long before = WakeUps();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long wakes = WakeUps() - before - 1;  // less the main thread's own sleep
  std::printf("idle holder: %d threads, %ld wake-ups in %.1f s = %.1f a second\n", Threads(), wakes, seconds,
              wakes / seconds);

  const auto joinStart = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int16_t d = 0, n = 0, s = -1;
    dbase::OpenDBF(d, s, dbfName, 3, 0);
    if (s == 0) dbase::OpenNDX(n, s, ndxName, 3, 0, expression, 38, 0, 0);
    _exit(s == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double joinMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - joinStart).count();
  std::printf("another program opened both files in %.1f ms (%s)\n", joinMs,
              WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "ok" : "FAILED");
  dbase::CloseDBF(dbf, st, 0);
  dbase::CloseNDX(ndx, st);
  fs::remove_all(dir);
  return 0;
}
