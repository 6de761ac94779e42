// The notice of a wait for another program, in a pseudo-terminal as a user runs it: VELMVEHC
// started while this process holds VEHICMST.DBF as the reorganiser holds it. Prints, over a
// number of runs, how long after the start the notice is on the screen, how long the same
// program takes to its first screen when nothing is held (so the difference is the time
// from the wait's start to its notice), and how long after Esc the error box is there.
//
//   wait_notice_bench [runs, 10 unless given]
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pty_child.h"
#include "platform/dbase/block_file.h"
#include "platform/dbase/dbase.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Milliseconds from `since` until `text` has come, -1 after ten seconds.
double MsUntil(bench::PtyChild& c, const std::string& text, Clock::time_point since) {
  while (c.out.find(text) == std::string::npos) {
    if (Clock::now() - since > std::chrono::seconds(10)) return -1;
    if (bench::ReadOnce(c, 100) < 0) return -1;
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void End(bench::PtyChild& c) {
  kill(c.pid, SIGKILL);
  waitpid(c.pid, nullptr, 0);
  close(c.master);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  const fs::path data = VELM_DATA_DIR, program = data.parent_path() / "bin" / "VELMVEHC";
  char pattern[] = "/tmp/wait_notice_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  for (const char* f : {"VELMVEHC.Frm", "VELMVEHC.SCR"}) fs::copy_file(data / f, dir / f);
  fs::copy_file(data / "VEHICMST.DDF", dir / "VEHICMST.DBF");
  fs::copy_file(data / "VEHICNDX.DNX", dir / "VEHICNDX.NDX");
  if (FILE* f = std::fopen((dir / "VELMCONF.CNF").c_str(), "wb")) {
    std::fputs("MOTORVELLUM 2.1\r\n\r\n500\r\n", f);
    std::fclose(f);
  }
  fs::current_path(dir);
  std::vector<double> firstScreen, notice, escToBox;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    bench::PtyChild free = bench::StartInPty(program, nullptr, dir.c_str());
    firstScreen.push_back(MsUntil(free, "VEHICLE UPDATE", start));
    End(free);

    int16_t held = 0, status = 0;
    dbase::OpenDBF(held, status, "VEHICMST.DBF", 3, 4);
    if (status != 0) return 2;
    start = Clock::now();
    bench::PtyChild c = bench::StartInPty(program, nullptr, dir.c_str());
    notice.push_back(MsUntil(c, "WAITING FOR VEHICMST.DBF", start));
    const auto esc = Clock::now();
    ssize_t ignored = write(c.master, "\x1b", 1);
    (void)ignored;
    escToBox.push_back(MsUntil(c, "error  26 on .DBF open for VEHICMST.DBF", esc));
    End(c);
    dbase::CloseDBF(held, status, 0);
    dbase::BlockFile::DropKeptMarks();
  }
  std::printf("runs: %d\n", runs);
  std::printf("first screen, nothing held (ms, median):        %.0f\n", Median(firstScreen));
  std::printf("wait notice on screen after start (ms, median):  %.0f\n", Median(notice));
  std::printf("so from the wait's start to its notice (ms):     %.0f\n", Median(notice) - Median(firstScreen));
  std::printf("Esc to the error box (ms, median):               %.0f\n", Median(escToBox));
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
