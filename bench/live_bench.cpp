// The cost of showing a program's work as it goes: the reorganiser over 100,000 history
// records, half of them marked deleted (all four files, as after a purge), run headless and
// then with a live terminal (a pseudo-terminal whose other end is read as fast as it comes),
// each on a fresh copy of the same files. Prints both times (best of a few runs), their
// ratio, and the frames the terminal was sent per second during the pass.
//
//   live_bench [records]
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_runs.h"
#include "frame/records.h"
#include "platform/dbase/dbase.h"
#include "platform/host/terminal_host.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 3;
const frame::DataFileSpec* const kFiles[] = {&frame::kVehicleFile, &frame::kCategoryFile, &frame::kVehicleCategoryFile,
                                             &frame::kHistoryFile};

std::string Fit(const std::string& s, int width) { return frame::FitToWidth(s, width, false); }

// `count` vehicles, or history records spread over 20 vehicles and 30 categories.
bool Fill(const frame::DataFileSpec& spec, int count, bool history) {
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < count; ++i) {
    if (history) {
      const std::string date = std::to_string(20140101 + (i % 10) * 10000 + (i % 12) * 100 + i % 28);
      records.push_back({Fit("VEHICLE " + std::to_string(i % 20), 15), Fit("CATEGORY " + std::to_string(i % 30), 15),
                         date, i % 2 ? "*" : " ", "1000.0", "20.00", "4.0", Fit("VENDOR " + std::to_string(i % 50), 15)});
    } else {
      records.push_back({Fit("VEHICLE " + std::to_string(i), 15), " "});
    }
  }
  return bench::Fill(spec, records, [history](const std::vector<std::string>& v) {
    return history ? frame::HistoryKey(v[0], v[1], v[2]) : frame::VehicleKey(v[0]);
  });
}

// The files, made once in `pristine`.
bool MakeFiles(const fs::path& dataDir, const fs::path& pristine, int records) {
  fs::create_directories(pristine);
  fs::current_path(pristine);
  for (const auto& entry : fs::directory_iterator(dataDir)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".DDF" || ext == ".DNX") fs::copy_file(entry.path(), entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  for (const frame::DataFileSpec* f : kFiles) {
    fs::copy_file(f->dbfTemplate, f->dbfName, fs::copy_options::overwrite_existing);
    fs::copy_file(f->ndxTemplate, f->ndxName, fs::copy_options::overwrite_existing);
  }
  return Fill(frame::kVehicleFile, 20, false) && Fill(frame::kHistoryFile, records, true);
}

// A fresh working directory holding a copy of the pristine files.
void FreshCopy(const fs::path& pristine, const fs::path& work) {
  fs::current_path(pristine);
  fs::remove_all(work);
  fs::create_directories(work);
  for (const auto& entry : fs::directory_iterator(pristine)) fs::copy_file(entry.path(), work / entry.path().filename());
  fs::current_path(work);
}

// The same run with the terminal host on a pseudo-terminal as standard input and output.
double Live(uint64_t& frames) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return -1;
  const int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  std::atomic<bool> done{false};
  std::thread reader([&] {  // the terminal at the other end, reading all it is sent
    char buffer[65536];
    while (!done) {
      if (read(master, buffer, sizeof buffer) <= 0) break;
    }
  });
  double seconds = -1;
  {
    pc::Machine machine(pc::ProfileForTerminal(true));
    host::TerminalHost terminal;
    if (terminal.Open(nullptr, false, true)) {
      machine.AttachHost(&terminal);
      pc::SetMachine(&machine);
      terminal.Attach(machine, false);
      const uint64_t before = terminal.framesSent();
      seconds = bench::ReorganiseAll();
      frames = terminal.framesSent() - before;
      terminal.Close();
      pc::SetMachine(nullptr);
    }
  }
  fflush(stdout);
  dup2(savedIn, STDIN_FILENO);
  dup2(savedOut, STDOUT_FILENO);
  close(savedIn);
  close(savedOut);
  done = true;
  close(slave);
  close(master);
  reader.join();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const fs::path exe = fs::canonical("/proc/self/exe");
  const fs::path dataDir = exe.parent_path().parent_path() / "data";
  const fs::path base = fs::temp_directory_path() / ("velm-live-bench-" + std::to_string(getpid()));
  const fs::path pristine = base / "pristine", work = base / "work";
  if (!MakeFiles(dataDir, pristine, records)) {
    std::fprintf(stderr, "cannot make the files\n");
    return 1;
  }
  double headless = -1, live = -1;
  uint64_t frames = 0;
  double liveForFrames = 0;
  for (int run = 0; run < kRuns; ++run) {
    FreshCopy(pristine, work);
    double h = bench::ReorganiseHeadless();
    if (h >= 0 && (headless < 0 || h < headless)) headless = h;
    FreshCopy(pristine, work);
    uint64_t f = 0;
    double l = Live(f);
    if (l >= 0 && (live < 0 || l < live)) live = l, frames = f, liveForFrames = l;
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(base);
  if (headless <= 0 || live <= 0) {
    std::fprintf(stderr, "a run did not end in the main menu\n");
    return 1;
  }
  std::printf("reorganise ALL, %d history records half deleted (best of %d)\n", records, kRuns);
  std::printf("  headless:      %.3f s\n", headless);
  std::printf("  live terminal: %.3f s\n", live);
  std::printf("  live / headless: %.3f\n", live / headless);
  std::printf("  frames sent during the live run: %llu, %.1f a second\n", static_cast<unsigned long long>(frames),
              frames / liveForFrames);
  return 0;
}
