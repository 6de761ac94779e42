// Programs at rest and a chain, in a pseudo-terminal as a user runs them: the main menu, the
// manual's viewer and VELMHIST's form each left idle for a while, with the CPU time they
// took and how often their threads woke (the run counts of /proc/PID/task/*/schedstat,
// or their context switches where the kernel keeps no such statistics), the key wait's own
// thread apart from the others (the presenter, the data-file library's watcher); the
// viewer on a file of 16,382 lines from its first frame: how long its background indexing
// keeps it working, and how often it wakes after; the write() calls a highlight move in the
// menu costs; and a chain from the menu to the first frame of the vehicle program.
//
//   idle_bench [seconds idle, 10 unless given]
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/pty_child.h"
#include "platform/dbase/dbase.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using Child = bench::PtyChild;

Child Start(const fs::path& program, const fs::path& dir) { return bench::StartInPty(program, nullptr, dir.c_str()); }

// Reads what comes for `ms` milliseconds.
void Read(Child& c, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (left <= 0) return;
    if (bench::ReadOnce(c, left) < 0) return;
  }
}

// Reads until `text` has come after `from`; seconds it took, or -1 after five seconds.
double WaitFor(Child& c, const std::string& text, size_t from = 0) {
  const auto start = Clock::now();
  while (c.out.find(text, from) == std::string::npos) {
    if (Clock::now() - start > std::chrono::seconds(5)) return -1;
    if (bench::ReadOnce(c, 100) < 0) return -1;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Type(Child& c, const std::string& keys) {
  ssize_t ignored = write(c.master, keys.data(), keys.size());
  (void)ignored;
}

struct Usage {
  double cpu = 0;        // seconds
  long keyThread = 0;    // runs of the program's first thread
  long otherThreads = 0;
};

Usage Measure(pid_t pid) {
  Usage u;
  const fs::path proc = "/proc/" + std::to_string(pid);
  const std::vector<std::string> stat = bench::StatFields(proc / "stat");
  if (stat.size() > 12) u.cpu = (std::stod(stat[11]) + std::stod(stat[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const auto& task : fs::directory_iterator(proc / "task")) {
    long runs = 0;
    std::ifstream in(task.path() / "schedstat");
    long long onCpu = 0, waiting = 0;
    if (!(in >> onCpu >> waiting >> runs)) {
      // A kernel without scheduler statistics: the context switches, one a wake-up.
      std::ifstream status(task.path() / "status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          runs += std::stol(line.substr(line.find(':') + 1));
    }
    (task.path().filename() == std::to_string(pid) ? u.keyThread : u.otherThreads) += runs;
  }
  return u;
}

// write() calls to the terminal (standard output) while `act` runs, counted by strace
// attached to the program; -1 without strace.
long TerminalWrites(pid_t pid, const std::function<void()>& act) {
  const fs::path log = fs::temp_directory_path() / ("velm-idle-bench-strace-" + std::to_string(getpid()));
  pid_t tracer = fork();
  if (tracer == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    execlp("strace", "strace", "-f", "-e", "trace=write", "-o", log.c_str(), "-p", std::to_string(pid).c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(500000);  // attached
  act();
  usleep(200000);
  kill(tracer, SIGINT);
  int status = 0;
  waitpid(tracer, &status, 0);
  std::ifstream in(log);
  long writes = 0;
  bool any = false;
  for (std::string line; std::getline(in, line);) {
    any = true;
    if (line.find("write(1,") != std::string::npos) ++writes;
  }
  fs::remove(log);
  return any ? writes : -1;
}

void Idle(const char* name, Child& c, double seconds) {
  Read(c, 300);
  const Usage before = Measure(c.pid);
  const auto start = Clock::now();
  Read(c, static_cast<int>(seconds * 1000));
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  const Usage after = Measure(c.pid);
  std::printf("%-22s %6.3f %% of a core, %5.2f wake-ups a second in the key wait, %6.2f in other threads\n", name,
              100 * (after.cpu - before.cpu) / took, (after.keyThread - before.keyThread) / took,
              (after.otherThreads - before.otherThreads) / took);
}

// The program's key wait thread so far (its schedstat): seconds on the CPU and times it ran.
struct KeyThread {
  double cpu = -1;
  long runs = 0;
};
KeyThread KeyThreadNow(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
  long long onCpu = 0, waiting = 0;
  KeyThread k;
  if (in >> onCpu >> waiting >> k.runs) k.cpu = static_cast<double>(onCpu) / 1e9;
  return k;
}

constexpr int kViewerLines = 16382;

// Seconds from now until the program's key wait thread last worked (woke, or was on the
// CPU for more than a tenth of a 5 ms look) before a quiet half second; 30 when it was
// never quiet so long in 30 seconds, -1 without scheduler statistics.
double BusyFor(Child& c) {
  const auto start = Clock::now();
  KeyThread last = KeyThreadNow(c.pid);
  if (last.cpu < 0) return -1;
  double busyUntil = 0, at = 0;
  for (double quiet = 0; quiet < 0.5 && at < 30;) {
    Read(c, 5);
    const KeyThread now = KeyThreadNow(c.pid);
    const double was = at;
    at = std::chrono::duration<double>(Clock::now() - start).count();
    if (now.runs != last.runs || now.cpu - last.cpu > (at - was) / 10) {
      busyUntil = at;
      quiet = 0;
    } else {
      quiet += at - was;
    }
    last = now;
  }
  return std::min(busyUntil, 30.0);
}

void Stop(Child& c) {
  kill(c.pid, SIGTERM);
  waitpid(c.pid, nullptr, 0);
  close(c.master);
}

std::string Fit(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

void Append(const std::string& dbfName, const std::string& ndxName, const std::string& expression, int16_t keyLength,
            const std::vector<std::string>& values, const std::string& key) {
  int16_t dbf = 0, ndx = 0, st = 0, i1 = 0, i2 = 0, fields = 0, length = 0;
  double count = 0, rec = 0;
  std::string text;
  dbase::OpenDBF(dbf, st, dbfName, 3, 0);
  dbase::OpenNDX(ndx, st, ndxName, 3, 1, expression, keyLength, 0, 0);
  dbase::StatusDBF(dbf, st, i1, i2, count, fields, length, text);
  std::string buffer(static_cast<size_t>(length), ' ');
  for (size_t k = 1; k <= values.size(); ++k) dbase::PutFLD(dbf, st, static_cast<int16_t>(k), "", values[k - 1], buffer);
  dbase::PutREC(dbf, st, rec, buffer);
  dbase::AddKEY(ndx, st, key, rec);
  dbase::CloseDBF(dbf, st, 0);
  dbase::CloseNDX(ndx, st);
}

// A working directory as the start script leaves it, with a vehicle, a category and their link.
void SetUp(const fs::path& data, const fs::path& dir) {
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(data))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
  std::ofstream(dir / "VELMCONF.CNF", std::ios::binary) << "MOTORVELLUM 2.1\r\n\r\n500\r\n";
  for (const char* stem : {"VEHIC", "CATEG", "VHCAT"}) {
    fs::copy_file(dir / (std::string(stem) + "MST.DDF"), dir / (std::string(stem) + "MST.DBF"));
    fs::copy_file(dir / (std::string(stem) + "NDX.DNX"), dir / (std::string(stem) + "NDX.NDX"));
  }
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const std::string truck = Fit("truck", 15), oil = Fit("oil", 15);
  Append("VEHICMST.DBF", "VEHICNDX.NDX", "VEHICLE", 15, {truck, " ", "", "", "", "K"}, truck);
  Append("CATEGMST.DBF", "CATEGNDX.NDX", "CATEGORY", 15, {oil, " ", "", "", "", "QUARTS"}, oil);
  Append("VHCATMST.DBF", "VHCATNDX.NDX", "VEHICLE + CATEGORY", 30, {truck, oil, " ", "", "", "", "LITRES"}, truck + oil);
  fs::current_path(here);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
  const fs::path dir = fs::temp_directory_path() / ("velm-idle-bench-" + std::to_string(getpid()));
  SetUp(bin.parent_path() / "data", dir);

  Child menu = Start(bin / "VELMMENU", dir);
  if (WaitFor(menu, "MOTORVELLUM 2.1") < 0) return std::fprintf(stderr, "the menu did not start\n"), 1;
  Idle("main menu", menu, seconds);
  // A highlight move: one frame each, in the pulldown that Right opens.
  Type(menu, "\x1b[C");
  Read(menu, 200);
  const int moves = 6;
  const long writes = TerminalWrites(menu.pid, [&] {
    for (int i = 0; i < moves; ++i) {
      Type(menu, i % 2 ? "\x1b[A" : "\x1b[B");
      const size_t had = menu.out.size();
      Read(menu, 150);
      if (menu.out.size() == had) std::fprintf(stderr, "a highlight move sent nothing\n");
    }
  });
  if (writes >= 0) std::printf("highlight move in the menu: %.1f write() calls to the terminal each\n", static_cast<double>(writes) / moves);
  Stop(menu);
  // To the vehicle program, from a fresh menu: Right, Right, Enter.
  menu = Start(bin / "VELMMENU", dir);
  if (WaitFor(menu, "MOTORVELLUM 2.1") < 0) return std::fprintf(stderr, "the menu did not start\n"), 1;
  Type(menu, "\x1b[C\x1b[C");
  Read(menu, 300);
  const size_t from = menu.out.size();
  const auto chainStart = Clock::now();
  Type(menu, "\r");
  const double chain = WaitFor(menu, "VEHICLE UPDATE", from) < 0 ? -1 : std::chrono::duration<double>(Clock::now() - chainStart).count();
  std::printf("chain from the menu to the vehicle program's first frame: %.1f ms\n", chain * 1000);
  Stop(menu);

  Child manual = Start(bin / "VELMMANL", dir);
  if (WaitFor(manual, "USE PgUp") < 0) return std::fprintf(stderr, "the manual did not start\n"), 1;
  // The viewer indexes its file a line at each key read while it has no key; End and Home
  // finish the index at once, and then it only waits.
  Type(manual, "\x1b[F");
  Read(manual, 300);
  Type(manual, "\x1b[H");
  Idle("viewer (the manual)", manual, seconds);
  Stop(manual);

  // The viewer on the biggest file it takes, from its first frame: the background indexing
  // at full speed, then sleep until input.
  const fs::path big = dir / "big";
  fs::create_directories(big);
  {
    std::ofstream doc(big / "VELMMAN.DOC", std::ios::binary);
    for (int line = 1; line <= kViewerLines; ++line)
      doc << "Line " << line << " of a report as long as the viewer takes, with some text after it.\r\n";
  }
  fs::copy_file(dir / "VELMCONF.CNF", big / "VELMCONF.CNF");
  Child viewer = Start(bin / "VELMMANL", big);
  if (WaitFor(viewer, "USE PgUp") < 0) return std::fprintf(stderr, "the viewer did not start\n"), 1;
  const double indexed = BusyFor(viewer);
  std::printf("viewer on a %d-line file: indexed %.3f s after its first frame\n", kViewerLines, indexed);
  Idle("viewer, then idle", viewer, seconds);
  Stop(viewer);

  Child history = Start(bin / "VELMHIST", dir);
  // Each step: what to wait for, then the keys that answer it.
  const std::pair<const char*, const char*> steps[] = {
      {"Select the vehicle", "\r"}, {"category that you want", "\r"}, {"BEGINNING DATE", "\r\r"},
      {"CORRECT", "Y"},             {"ADD A RECORD", "\r"},        {"* * * ADDING * * *", ""}};
  for (const auto& [text, keys] : steps) {
    if (WaitFor(history, text) < 0) return std::fprintf(stderr, "VELMHIST did not show %s\n", text), 1;
    Read(history, 200);
    Type(history, keys);
  }
  Idle("VELMHIST's form", history, seconds);
  Stop(history);
  fs::remove_all(dir);
  return 0;
}
