// The report and the reorganiser against reference tools on the same work, printed side by
// side: the vendor report over 100,000 history records (20 vehicles, 30 categories, 50
// vendors, ten years of dates, one record in ten with a remark), from the answer to the
// date range to the viewer, against sqlite3 building an index on (vendor, category,
// vehicle, date) and writing the same columns in that order to a file with one fsync; then
// the reorganiser over the same files with every other record marked deleted, all four
// files, against a plain `cp -r` of them. Each figure is the best of a few runs (the
// machine may be busy with other work).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_runs.h"
#include "bench/sqlite_lib.h"
#include "frame/records.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "programs/reports/report_flow.h"
#include "programs/reports/velmrpt3.h"

// Copy hands this to posix_spawn, so cp runs with the same environment as this program.
extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 100000;
constexpr int kVehicles = 20, kCategories = 30, kVendors = 50;
// Both sides are run this many times and Best keeps the shortest, so one slow run does not decide
// a figure.
constexpr int kRuns = 3;

using Row = bench::HistoryRow;
using bench::CpuNow;
using bench::Seconds;

std::string Fit(const std::string& s, size_t width) { return frame::FitToWidth(s, static_cast<int>(width), false); }
// The master files and the report's choices both take their names from here, so a chosen name
// matches the stored one, width included.
std::string Name(const char* stem, int n) { return Fit(stem + std::to_string(n), 15); }

// Called once in main; the same rows feed the report's files, the SQLite table and the
// half-deleted set.
std::vector<Row> MakeRows() {
  return bench::MakeHistoryRows(kRecords, {kVehicles, kCategories, kVendors, 2014, 10, 100000, 1000, 10});
}

// The working directory of the programs: templates, the four files with their indexes.
bool MakeFiles(const fs::path& dataDir, const std::vector<Row>& rows, bool halfDeleted) {
  if (!bench::MakeEmptyFiles(dataDir)) return false;
  std::vector<std::vector<std::string>> vehicles, categories, links, history;
  for (int v = 0; v < kVehicles; ++v) vehicles.push_back({Name("VEHICLE ", v), " ", "", "", "0.0", "M"});
  for (int c = 0; c < kCategories; ++c) categories.push_back({Name("CATEGORY ", c), " ", "", "90", "3000.0", "QTS"});
  for (int v = 0; v < kVehicles; v += 4)
    for (int c = 0; c < kCategories; c += 3) links.push_back({Name("VEHICLE ", v), Name("CATEGORY ", c), " ", "", "0", "0.0", "GAL"});
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    history.push_back({r.vehicle, r.category, r.date, halfDeleted && i % 2 ? "*" : " ", r.mileage, r.cost, r.volume,
                       r.vendor, r.remarks, "", ""});
  }
  return bench::Fill(frame::kVehicleFile, vehicles, [](const auto& v) { return frame::VehicleKey(v[0]); }) &&
         bench::Fill(frame::kCategoryFile, categories, [](const auto& v) { return frame::CategoryKey(v[0]); }) &&
         bench::Fill(frame::kVehicleCategoryFile, links, [](const auto& v) { return frame::VehicleCategoryKey(v[0], v[1]); }) &&
         bench::Fill(frame::kHistoryFile, history, [](const auto& v) { return frame::HistoryKey(v[0], v[1], v[2]); });
}

// The vendor report's two passes for every vehicle and category over all dates; seconds,
// or -1 when the program did not come back from them.
double VendorReport(uintmax_t& workBytes, double& rebuild, double& cpu) {
  host::HeadlessPc pc;
  pc.host().idleLimitSeconds = 1;
  prim::ResetVideoState();
  console::SetCommandLine("");
  reports::ReportState s(reports::kVendorReport);
  reports::StartReport(s);
  // The lists are used from index 1: the empty entry takes index 0, the names stand at 1 to 20,
  // and the count leaves the empty one out.
  s.Choice.ChosenVehicles = {""};
  for (int v = 0; v < kVehicles; ++v) s.Choice.ChosenVehicles.push_back(Name("VEHICLE ", v));
  s.Choice.ChosenVehicleCount = kVehicles;
  s.Choice.ChosenCategories = {""};
  for (int c = 0; c < kCategories; ++c) s.Choice.ChosenCategories.push_back(Name("CATEGORY ", c));
  s.Choice.ChosenCategoryCount = kCategories;
  // One more than the number of vehicles, to match the lists that start at index 1.
  s.HighestMileage.assign(kVehicles + 1, 0.0);
  // The clock starts after the state and the choices are set up, so only the two passes are timed.
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuNow();
  try {
    reports::BuildReportIndex(s);
    // Read between the two passes, so it holds the index alone; main subtracts it from the total
    // to get the second pass.
    rebuild = Seconds(start);
    reports::RunVendorReportPass(s);
  } catch (...) {
    // cpu keeps the -1 that the caller put in, which Best passes over just as it does this result.
    return -1;
  }
  const double seconds = Seconds(start);
  cpu = CpuNow() - cpuStart;
  workBytes = fs::file_size(reports::kVendorReport.workFile);
  reports::CleanUp(s);
  return seconds;
}

using bench::Sqlite;

// The rows into a table (not timed); then, timed, the index and the ordered scan into a file.
double SqliteReport(Sqlite& q, const std::vector<Row>& rows, double& cpu) {
  fs::remove("hist.sqlite");
  sqlite3* db = nullptr;
  if (q.open("hist.sqlite", &db) != SQLITE_OK) return -1;
  if (!q.AddHistory(db, rows)) return -1;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuNow();
  q.exec(db, "CREATE INDEX byvendor ON hist(vendor, category, vehicle, date)", nullptr, nullptr, nullptr);
  sqlite3_stmt* scan = nullptr;
  q.prepare(db,
            "SELECT vendor, category, vehicle, date, mileage, volume, cost, remarks1 FROM hist"
            " ORDER BY vendor, category, vehicle, date",
            -1, &scan, nullptr);
  std::FILE* out = std::fopen("sqlite.out", "wb");
  if (!out) return -1;
  while (q.step(scan) == SQLITE_ROW) {
    for (int c = 0; c < 8; ++c) {
      std::fputs(reinterpret_cast<const char*>(q.columnText(scan, c)), out);
      std::fputc(c == 7 ? '\n' : ' ', out);
    }
  }
  std::fflush(out);
  ::fsync(fileno(out));
  std::fclose(out);
  const double seconds = Seconds(start);
  cpu = CpuNow() - cpuStart;
  q.finalize(scan);
  q.close(db);
  return seconds;
}

// `cp -r` of the four files and their indexes into a new directory.
double Copy(const fs::path& from, const fs::path& to) {
  // Clearing the target is not timed, and it lets cp write new files on each run instead of
  // overwriting old ones.
  fs::remove_all(to);
  fs::create_directories(to);
  std::vector<std::string> args = {"cp", "-r"};
  for (const frame::DataFileSpec* f :
       {&frame::kVehicleFile, &frame::kCategoryFile, &frame::kVehicleCategoryFile, &frame::kHistoryFile}) {
    args.push_back((from / f->dbfName).string());
    args.push_back((from / f->ndxName).string());
  }
  args.push_back(to.string());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must be complete by now: a later push_back
  // could move them. posix_spawn needs the closing null.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The span covers the start of the cp process and the wait for its end as well as the copying.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/cp", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = Seconds(start);
  // A cp that was killed or returned an error gives -1, which Best ignores.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

uintmax_t FilesBytes() {
  uintmax_t total = 0;
  for (const frame::DataFileSpec* f :
       {&frame::kVehicleFile, &frame::kCategoryFile, &frame::kVehicleCategoryFile, &frame::kHistoryFile})
    total += fs::file_size(f->dbfName) + fs::file_size(f->ndxName);
  return total;
}

// A negative time means no result: Best(-1, 2.5) and Best(2.5, -1) both give 2.5, Best(3, 2.5)
// gives 2.5, and two failures stay negative.
double Best(double a, double b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

}  // namespace

int main(int argc, char** argv) {
  // "report" runs only the first half, "reorganise" only the second; with no argument or another
  // one both run.
  const bool reportOnly = argc > 1 && std::string(argv[1]) == "report";
  const bool reorganiseOnly = argc > 1 && std::string(argv[1]) == "reorganise";
  const fs::path dataDir = VELM_DATA_DIR;
  // The process id keeps two benchmarks running at once out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("velm-throughput-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "work");
  fs::current_path(dir / "work");
  dos::SetProgramDirectory((dir / "work").string());
  const std::vector<Row> rows = MakeRows();
  if (!reorganiseOnly && !MakeFiles(dataDir, rows, false)) return 1;

  Sqlite q{};
  const bool haveSqlite = q.Load();
  double ours = -1, theirs = -1, rebuild = -1, oursCpu = -1, theirsCpu = -1;
  uintmax_t workBytes = 0;
  for (int run = 0; run < kRuns && !reorganiseOnly; ++run) {
    double index = -1, cpu = -1;
    const double seconds = VendorReport(workBytes, index, cpu);
    // Equal when this run is the best so far, so the index time comes from the same run as the
    // total and their difference is a real pass time.
    if (Best(ours, seconds) == seconds) rebuild = index;
    ours = Best(ours, seconds);
    // Kept apart from the elapsed time, so the least processor time may come from another run.
    oursCpu = Best(oursCpu, cpu);
    if (haveSqlite) {
      theirs = Best(theirs, SqliteReport(q, rows, cpu));
      theirsCpu = Best(theirsCpu, cpu);
    }
  }
  // Removing a file that is not there is no error, so this also holds when SQLite was not found.
  fs::remove("hist.sqlite");
  if (!reorganiseOnly) std::printf("vendor report, %d records        ours %.3f s   sqlite3 %.3f s   ratio %.2f (target <= 0.8)\n",
              kRecords, ours, theirs, theirs > 0 ? ours / theirs : 0.0);
  if (!reorganiseOnly)
    std::printf("  processor time                  ours %.3f s   sqlite3 %.3f s   ratio %.2f\n", oursCpu, theirsCpu,
                theirsCpu > 0 ? oursCpu / theirsCpu : 0.0);
  if (!reorganiseOnly) std::printf("  of it the report index %.3f s, the pass %.3f s; work file %ju bytes\n", rebuild, ours - rebuild,
              workBytes);
  if (reportOnly) {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return ours < 0 ? 1 : 0;
  }

  double reorganise = -1, copy = -1;
  uintmax_t bytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    // The set is built anew for each run, so that the reorganiser meets the same half-deleted
    // files every time. The program steps out of the directory before removing it.
    fs::current_path(dir);
    fs::remove_all(dir / "work");
    fs::create_directories(dir / "work");
    // The path now names a new directory, which must be entered again before relative names reach
    // it.
    fs::current_path(dir / "work");
    if (!MakeFiles(dataDir, rows, true)) return 1;
    bytes = FilesBytes();
    // The copy comes first, so cp handles the files as MakeFiles left them and not as the
    // reorganiser leaves them.
    copy = Best(copy, Copy(dir / "work", dir / "copy"));
    reorganise = Best(reorganise, bench::ReorganiseHeadless());
  }
  std::printf("reorganise, %d records, half deleted, all four files (%ju bytes)\n", kRecords, bytes);
  std::printf("                                  ours %.3f s   cp -r   %.3f s   ratio %.1f (target <= 8)\n",
              reorganise, copy, copy > 0 ? reorganise / copy : 0.0);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  // Only a failure of the program's own side counts; a missing SQLite or a failed cp still returns
  // 0.
  return (!reorganiseOnly && ours < 0) || reorganise < 0 ? 1 : 0;
}
