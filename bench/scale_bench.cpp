// Every report and VELMHIST's record list at 100,000 and at 1,000,000 history records, in one
// run: 20 vehicles, 30 categories, 50 vendors, ten years of dates, one record in ten with a
// remark (and the vehicle master list over a fleet of 1,000 vehicles as well). Each report
// runs headless in a process of its own, from its first pass to the closed work file; its
// time is taken inside the process and its peak memory (the resident high-water mark) by
// the parent. Against it sqlite3 does the same work in a process of its own: the same rows
// in a table (not timed), then, timed, an index in the report's order and the report's
// columns written in that order to a file with one fsync (the maintenance report and the
// master list their highest mileage per vehicle too). VELMHIST's record list is the menu of
// one vehicle and category (its open, walk and sort), the save one PgDn of a new record (the
// append, its key, the close and the list again); the list is given again cut to as many
// lines at both sizes (the full menu lists three times the records at 1,000,000, one record
// read a line). Each figure is given as the range over the runs (the machine may be busy
// with other work).
//
//   scale_bench [runs]     default 3 runs; the data are made once in a temporary folder
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_runs.h"
#include "bench/sqlite_lib.h"
#include "frame/records.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/ndx_bulk.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "programs/history/hist_state.h"
#include "programs/reports/report_flow.h"
#include "programs/reports/velmrpt1.h"
#include "programs/reports/velmrpt2.h"
#include "programs/reports/velmrpt3.h"
#include "programs/reports/velmrpt4.h"
#include "programs/reports/velmrpt5.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench::Seconds;

constexpr unsigned kCategories = 30, kVendors = 50;
constexpr unsigned kFleet = 20, kLargeFleet = 1000;
constexpr int kHistorySaves = 10;
// Lines of the record menu at both sizes for the list of even length: the vehicle and
// category listed have about 167 records at 100,000 (the full menu, 500 lines, at 1,000,000).
constexpr int16_t kEvenLines = 150;

std::string Fit(const std::string& s, int width) { return frame::FitToWidth(s, width, false); }
std::string Name(const char* stem, unsigned n) { return Fit(stem + std::to_string(n), 15); }

std::vector<bench::HistoryRow> Rows(size_t records, unsigned vehicles) {
  return bench::MakeHistoryRows(records, {vehicles, kCategories, kVendors, 2014, 10, 100000, 1000, 10});
}

// --- The data ----------------------------------------------------------------------------

bool Check(int16_t status, const char* what) { return bench::Check(status, what); }

// The history written record by record and its index whole (a key at a time would take
// minutes at a million records).
bool FillHistory(const std::vector<bench::HistoryRow>& rows) {
  const frame::DataFileSpec& spec = frame::kHistoryFile;
  int16_t dbf = 0, st = 0, info1 = 0, info2 = 0, fieldCount = 0, length = 0;
  double count = 0;
  std::string text;
  dbase::OpenDBF(dbf, st, spec.dbfName, 3, 0);
  if (!Check(st, spec.dbfName)) return false;
  dbase::StatusDBF(dbf, st, info1, info2, count, fieldCount, length, text);
  std::string buffer(static_cast<size_t>(length), ' ');
  dbase::NdxBulk keys(spec.keyLength);
  for (const bench::HistoryRow& r : rows) {
    const std::string values[] = {r.vehicle, r.category, r.date, " ", r.mileage, r.cost, r.volume, r.vendor,
                                  r.remarks, "", ""};
    for (int16_t k = 0; k < 11; ++k) dbase::PutFLD(dbf, st, static_cast<int16_t>(k + 1), "", values[k], buffer);
    double number = 0;
    dbase::PutREC(dbf, st, number, buffer);
    if (!Check(st, "PutREC")) return false;
    if (!Check(keys.Add(frame::HistoryKey(r.vehicle, r.category, r.date), static_cast<uint32_t>(number)), "key"))
      return false;
  }
  dbase::CloseDBF(dbf, st, 0);
  return Check(keys.Write(spec.ndxName, spec.keyExpression), spec.ndxName);
}

using bench::Sqlite;

// The rows of every file into hist.sqlite.
bool FillSqlite(Sqlite& q, const std::vector<bench::HistoryRow>& rows, unsigned vehicles) {
  fs::remove("hist.sqlite");
  sqlite3* db = nullptr;
  if (q.open("hist.sqlite", &db) != SQLITE_OK) return false;
  if (!q.AddHistory(db, rows)) return false;
  q.Run(db,
        "CREATE TABLE vehicles(vehicle TEXT, del TEXT, info1 TEXT, info2 TEXT, odometer TEXT, unit TEXT);"
        "CREATE TABLE links(vehicle TEXT, category TEXT, del TEXT, info TEXT, days TEXT, miles TEXT, units TEXT);");
  q.Run(db, "BEGIN");
  for (unsigned v = 0; v < vehicles; ++v)
    q.Run(db, ("INSERT INTO vehicles VALUES('" + Name("VEHICLE ", v) + "',' ','','','0.0','M')").c_str());
  for (unsigned v = 0; v < vehicles; v += 4)
    for (unsigned c = 0; c < kCategories; c += 3)
      q.Run(db, ("INSERT INTO links VALUES('" + Name("VEHICLE ", v) + "','" + Name("CATEGORY ", c) +
                 "',' ','','0','0.0','GAL')")
                    .c_str());
  q.Run(db, "COMMIT");
  q.close(db);
  return true;
}

// The working folder of the programs for one size and fleet.
bool MakeFolder(size_t records, unsigned vehicles) {
  if (!bench::MakeEmptyFiles(VELM_DATA_DIR)) return false;
  std::vector<std::vector<std::string>> vehicleRecords, categoryRecords, links;
  for (unsigned v = 0; v < vehicles; ++v)
    vehicleRecords.push_back({Name("VEHICLE ", v), " ", "INFO " + std::to_string(v), "", "1000.0", "M"});
  for (unsigned c = 0; c < kCategories; ++c)
    categoryRecords.push_back({Name("CATEGORY ", c), " ", "DESCRIPTION", "90", "3000.0", "QTS"});
  for (unsigned v = 0; v < vehicles; v += 4)
    for (unsigned c = 0; c < kCategories; c += 3)
      links.push_back({Name("VEHICLE ", v), Name("CATEGORY ", c), " ", "", "0", "0.0", "GAL"});
  const std::vector<bench::HistoryRow> rows = Rows(records, vehicles);
  Sqlite q{};
  return bench::Fill(frame::kVehicleFile, vehicleRecords, [](const auto& v) { return frame::VehicleKey(v[0]); }) &&
         bench::Fill(frame::kCategoryFile, categoryRecords, [](const auto& v) { return frame::CategoryKey(v[0]); }) &&
         bench::Fill(frame::kVehicleCategoryFile, links,
                     [](const auto& v) { return frame::VehicleCategoryKey(v[0], v[1]); }) &&
         FillHistory(rows) && (!q.Load() || FillSqlite(q, rows, vehicles));
}

// --- One report, ours --------------------------------------------------------------------

struct Report {
  const char* name;
  const reports::ReportDefinition& def;
  void (*passes)(reports::ReportState&);
  const char* sqlIndex;  // the index in the report's order
  const char* sqlWork;   // the ordered select (statements before it run for their effect)
};

const Report kReports[] = {
    {"VELMRPT1", reports::kVehicleReport, [](reports::ReportState& s) { reports::RunVehicleReportPass(s); },
     "CREATE INDEX ix ON hist(vehicle, category, date)",
     "SELECT vehicle, category, date, vendor, mileage, volume, cost, remarks1 FROM hist"
     " ORDER BY vehicle, category, date"},
    {"VELMRPT2", reports::kCategoryReport,
     [](reports::ReportState& s) {
       reports::BuildReportIndex(s);
       reports::RunCategoryReportPass(s);
     },
     "CREATE INDEX ix ON hist(category, vehicle, date)",
     "SELECT category, vehicle, date, vendor, mileage, volume, cost, remarks1 FROM hist"
     " ORDER BY category, vehicle, date"},
    {"VELMRPT3", reports::kVendorReport,
     [](reports::ReportState& s) {
       reports::BuildReportIndex(s);
       reports::RunVendorReportPass(s);
     },
     "CREATE INDEX ix ON hist(vendor, category, vehicle, date)",
     "SELECT vendor, category, vehicle, date, mileage, volume, cost, remarks1 FROM hist"
     " ORDER BY vendor, category, vehicle, date"},
    {"VELMRPT4", reports::kMaintenanceReport,
     [](reports::ReportState& s) {
       reports::ScanHighestMileage(s);
       reports::RunMaintenanceReportPass(s, reports::AsOfDateFromEntry("063024"));
     },
     "CREATE INDEX ix ON hist(vehicle, category, date)",
     "SELECT vehicle, max(CAST(mileage AS REAL)) FROM hist GROUP BY vehicle;"
     "SELECT vehicle, category, max(date), max(CAST(mileage AS REAL)) FROM hist"
     " GROUP BY vehicle, category ORDER BY vehicle, category"},
    {"VELMRPT5", reports::kVehicleMasterList,
     [](reports::ReportState& s) {
       reports::ScanHighestMileage(s);
       reports::RunVehicleMasterListPass(s);
     },
     "CREATE INDEX ix ON hist(vehicle, mileage)",
     "SELECT v.vehicle, v.info1, v.odometer, max(CAST(h.mileage AS REAL)), l.category, l.days, l.miles"
     " FROM vehicles v LEFT JOIN hist h ON h.vehicle = v.vehicle LEFT JOIN links l ON l.vehicle = v.vehicle"
     " GROUP BY v.vehicle, l.category ORDER BY v.vehicle, l.category"},
};

const Report* Find(const std::string& name) {
  for (const Report& r : kReports)
    if (name == r.name) return &r;
  return nullptr;
}

// The report's passes over every vehicle and category and all dates; seconds, or -1.
double OurReport(const Report& r, unsigned vehicles) {
  host::HeadlessPc pc;
  pc.host().idleLimitSeconds = 1;
  prim::ResetVideoState();
  console::SetCommandLine("");
  reports::ReportState s(r.def);
  reports::StartReport(s);
  s.Choice.ChosenVehicles = {""};
  for (unsigned v = 0; v < vehicles; ++v) s.Choice.ChosenVehicles.push_back(Name("VEHICLE ", v));
  s.Choice.ChosenVehicleCount = static_cast<int16_t>(vehicles);
  s.Choice.ChosenCategories = {""};
  if (&r.def != &reports::kVehicleMasterList) {
    for (unsigned c = 0; c < kCategories; ++c) s.Choice.ChosenCategories.push_back(Name("CATEGORY ", c));
    s.Choice.ChosenCategoryCount = kCategories;
  }
  s.HighestMileage.assign(vehicles + 1, 0.0);
  const auto start = std::chrono::steady_clock::now();
  try {
    r.passes(s);
  } catch (...) {
    return -1;
  }
  const double seconds = Seconds(start);
  reports::CleanUp(s);
  return seconds;
}

double SqliteReport(const Report& r) {
  Sqlite q{};
  if (!q.Load()) return -1;
  sqlite3* db = nullptr;
  if (q.open("hist.sqlite", &db) != SQLITE_OK) return -1;
  const auto start = std::chrono::steady_clock::now();
  bool ok = q.Run(db, r.sqlIndex);
  std::FILE* out = std::fopen("sqlite.out", "wb");
  const char* sql = r.sqlWork;
  while (ok && out && *sql) {
    sqlite3_stmt* st = nullptr;
    const char* rest = nullptr;
    if (q.prepare(db, sql, -1, &st, &rest) != SQLITE_OK) ok = false;
    const int columns = st ? q.columnCount(st) : 0;
    while (ok && q.step(st) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) {
        const unsigned char* text = q.columnText(st, c);
        std::fputs(text ? reinterpret_cast<const char*>(text) : "", out);
        std::fputc(c + 1 == columns ? '\n' : ' ', out);
      }
    }
    q.finalize(st);
    sql = rest;
    while (*sql == ' ' || *sql == ';') ++sql;
  }
  if (out) {
    std::fflush(out);
    ::fsync(fileno(out));
    std::fclose(out);
  }
  const double seconds = Seconds(start);
  q.Run(db, "DROP INDEX ix");
  q.close(db);
  fs::remove("sqlite.out");
  return ok && out ? seconds : -1;
}

// --- VELMHIST ----------------------------------------------------------------------------

// The record menu as BuildRecordMenu makes it; the D pair stays open after it.
void RecordMenu() {
  history::HistoryState& s = history::State();
  s.MenuLines.assign(static_cast<size_t>(s.PickCapacity) + 2, "");
  s.MenuRecordNumbers.assign(static_cast<size_t>(s.PickCapacity) + 2, 0);
  s.MenuLines[1] = history::kAddEntry;
  history::DLISTDATA();
  history::DOPENDATA();
}

// The median of the list's and the save's times over a few rounds, and of the list's when it
// holds kEvenLines lines at every size, in seconds.
bool HistoryTimes(double& list, double& save, double& evenList) {
  host::HeadlessPc pc;
  pc.host().idleLimitSeconds = 1;
  history::HistoryState& s = history::State();
  s.PickCapacity = 500;
  s.CurrentVehicle = Name("VEHICLE ", 3);
  s.CurrentCategory = Name("CATEGORY ", 7);
  s.DateFromSet = s.DateToSet = 0;
  std::vector<double> lists, saves;
  for (int round = 0; round < kHistorySaves; ++round) {
    auto start = std::chrono::steady_clock::now();
    RecordMenu();
    lists.push_back(Seconds(start));
    if (!s.D.usable || s.ListCount == 0) return false;
    start = std::chrono::steady_clock::now();
    history::HistoryPair& d = s.D;
    d.Fields.assign(history::kFieldBound + 1, "");
    d.Fields[frame::HistoryRecord::kVEHICLE] = s.CurrentVehicle;
    d.Fields[frame::HistoryRecord::kCATEGORY] = s.CurrentCategory;
    d.Fields[frame::HistoryRecord::kDATE] = "2019061" + std::to_string(round % 10);
    d.Fields[frame::HistoryRecord::kDELETE] = " ";
    d.Fields[frame::HistoryRecord::kMILEAGE] = "  1000.0";
    d.RecordNumber = 0;
    d.RecordBuffer.assign(static_cast<size_t>(d.RecordLength), ' ');
    if (!history::DWRITEDATA()) return false;
    d.NdxStatus = 0;
    dbase::AddKEY(d.NdxHandle, d.NdxStatus,
                  d.Fields[frame::HistoryRecord::kVEHICLE] + d.Fields[frame::HistoryRecord::kCATEGORY] +
                      d.Fields[frame::HistoryRecord::kDATE],
                  d.RecordNumber);
    if (d.NdxStatus != 0) return false;
    history::DCLOSEDATA();
    RecordMenu();
    saves.push_back(Seconds(start));
    history::DCLOSEDATA();
  }
  std::sort(lists.begin(), lists.end());
  std::sort(saves.begin(), saves.end());
  list = lists[lists.size() / 2];
  save = saves[saves.size() / 2];
  // The menu cut to as many lines as the smaller history gives the vehicle and category.
  s.PickCapacity = kEvenLines;
  std::vector<double> evenLists;
  for (int round = 0; round < kHistorySaves; ++round) {
    const auto start = std::chrono::steady_clock::now();
    RecordMenu();
    evenLists.push_back(Seconds(start));
    history::DCLOSEDATA();
    if (s.ListCount != kEvenLines) return false;
  }
  std::sort(evenLists.begin(), evenLists.end());
  evenList = evenLists[evenLists.size() / 2];
  return true;
}

// --- The runs ----------------------------------------------------------------------------

// Runs this program with `args` in `dir`; its standard output's first line, and its peak
// memory in KiB.
bool Child(const fs::path& dir, const std::vector<std::string>& args, std::string& line, long& peakKiB) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  std::vector<std::string> all = {"/proc/self/exe"};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(dir.string());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return false;
  }
  std::string out;
  char buf[256];
  for (ssize_t got; (got = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  peakKiB = usage.ru_maxrss;
  line = out.substr(0, out.find('\n'));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Range {
  double low = 1e300, high = -1e300;
  void Add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  bool Empty() const { return high < low; }
  double Mid() const { return (low + high) / 2; }
};

std::string Text(const Range& r, const char* format, double scale = 1) {
  if (r.Empty()) return "-";
  char a[32], b[32];
  std::snprintf(a, sizeof a, format, r.low * scale);
  std::snprintf(b, sizeof b, format, r.high * scale);
  return std::string(a) == b ? a : std::string(a) + "-" + b;
}

struct Figures {
  Range ours, theirs, ratio, peak, theirPeak;
};

int Parent(int runs) {
  const fs::path root = fs::temp_directory_path() / ("velm-scale-bench-" + std::to_string(::getpid()));
  const size_t sizes[] = {100000, 1000000};
  struct Folder {
    size_t records;
    unsigned vehicles;
    fs::path dir;
  };
  std::vector<Folder> folders;
  for (size_t n : sizes)
    for (unsigned v : {kFleet, kLargeFleet}) folders.push_back({n, v, root / (std::to_string(n) + "-" + std::to_string(v))});
  for (const Folder& f : folders) {
    fs::create_directories(f.dir);
    std::string line;
    long peak = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!Child(f.dir, {"make", std::to_string(f.records), std::to_string(f.vehicles)}, line, peak)) {
      std::fprintf(stderr, "making %s failed\n", f.dir.c_str());
      return 1;
    }
    std::fprintf(stderr, "made %zu records, %u vehicles in %.1f s\n", f.records, f.vehicles, Seconds(start));
  }
  // Per report and fleet, per size.
  std::map<std::string, std::map<size_t, Figures>> figures;
  std::map<size_t, Range> lists, saves, evenLists, histPeak;
  for (int run = 0; run < runs; ++run) {
    for (const Folder& f : folders) {
      for (const Report& r : kReports) {
        const bool masterList = &r.def == &reports::kVehicleMasterList;
        if (f.vehicles == kLargeFleet && !masterList) continue;
        const std::string label = std::string(r.name) + (f.vehicles == kLargeFleet ? " (1,000 vehicles)" : "");
        std::string line;
        long peak = 0, theirPeak = 0;
        double ours = -1, theirs = -1;
        if (Child(f.dir, {"ours", r.name, std::to_string(f.vehicles)}, line, peak)) ours = std::atof(line.c_str());
        if (Child(f.dir, {"sqlite", r.name}, line, theirPeak)) theirs = std::atof(line.c_str());
        Figures& fig = figures[label][f.records];
        if (ours >= 0) {
          fig.ours.Add(ours);
          fig.peak.Add(static_cast<double>(peak));
        }
        if (theirs > 0) {
          fig.theirs.Add(theirs);
          fig.theirPeak.Add(static_cast<double>(theirPeak));
          if (ours >= 0) fig.ratio.Add(ours / theirs);
        }
        std::fprintf(stderr, "run %d %zu %s: ours %.3f s (%ld KiB), sqlite3 %.3f s (%ld KiB)\n", run + 1,
                     f.records, label.c_str(), ours, peak, theirs, theirPeak);
      }
      if (f.vehicles == kFleet) {
        std::string line;
        long peak = 0;
        if (Child(f.dir, {"hist"}, line, peak)) {
          double list = 0, save = 0, even = 0;
          if (std::sscanf(line.c_str(), "%lf %lf %lf", &list, &save, &even) == 3) {
            lists[f.records].Add(list);
            saves[f.records].Add(save);
            evenLists[f.records].Add(even);
            histPeak[f.records].Add(static_cast<double>(peak));
          }
        }
      }
    }
  }
  std::printf("%d runs; seconds, peak memory in MiB; growth from 100,000 to 1,000,000 records by the middles\n", runs);
  std::printf("%-26s %-13s %-13s %-11s %-13s %-13s %-11s %-8s %-8s %-11s %s\n", "report", "ours 100k",
              "sqlite3 100k", "ratio 100k", "ours 1M", "sqlite3 1M", "ratio 1M", "growth", "sq grow", "peak 1M",
              "sqlite3 peak 1M");
  for (const auto& [label, bySize] : figures) {
    const Figures& a = bySize.at(sizes[0]);
    const Figures& b = bySize.at(sizes[1]);
    Range growth, theirGrowth;
    if (!a.ours.Empty() && !b.ours.Empty()) growth.Add(b.ours.Mid() / a.ours.Mid());
    if (!a.theirs.Empty() && !b.theirs.Empty()) theirGrowth.Add(b.theirs.Mid() / a.theirs.Mid());
    std::printf("%-26s %-13s %-13s %-11s %-13s %-13s %-11s %-8s %-8s %-11s %s\n", label.c_str(),
                Text(a.ours, "%.3f").c_str(), Text(a.theirs, "%.3f").c_str(), Text(a.ratio, "%.2f").c_str(),
                Text(b.ours, "%.3f").c_str(), Text(b.theirs, "%.3f").c_str(), Text(b.ratio, "%.2f").c_str(),
                Text(growth, "%.1f").c_str(), Text(theirGrowth, "%.1f").c_str(),
                Text(b.peak, "%.0f", 1.0 / 1024).c_str(), Text(b.theirPeak, "%.0f", 1.0 / 1024).c_str());
  }
  std::printf("targets: ratio at 100k <= 0.5, growth <= 12, 1M <= 5 s, peak < 150 MiB\n");
  for (size_t n : sizes) {
    std::printf("VELMHIST %7zu records: list %s ms, save %s ms, list of %d lines %s ms (medians of %d rounds), peak %s MiB\n",
                n, Text(lists[n], "%.2f", 1000).c_str(), Text(saves[n], "%.2f", 1000).c_str(), kEvenLines,
                Text(evenLists[n], "%.2f", 1000).c_str(), kHistorySaves, Text(histPeak[n], "%.0f", 1.0 / 1024).c_str());
  }
  if (!lists[sizes[0]].Empty() && !lists[sizes[1]].Empty())
    std::printf("VELMHIST 1M / 100k: list %.2f, save %.2f (target <= 2); list of %d lines at both %.2f\n",
                lists[sizes[1]].Mid() / lists[sizes[0]].Mid(), saves[sizes[1]].Mid() / saves[sizes[0]].Mid(),
                kEvenLines, evenLists[sizes[1]].Mid() / evenLists[sizes[0]].Mid());
  fs::remove_all(root);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode.empty() || std::isdigit(static_cast<unsigned char>(mode[0]))) return Parent(mode.empty() ? 3 : std::atoi(mode.c_str()));
  // Every child mode names its folder last.
  const fs::path dir = argv[argc - 1];
  fs::current_path(dir);
  dos::SetProgramDirectory(dir.string());
  if (mode == "make" && argc == 5) return MakeFolder(std::strtoul(argv[2], nullptr, 10), static_cast<unsigned>(std::atoi(argv[3]))) ? 0 : 1;
  if (mode == "ours" && argc == 5) {
    const Report* r = Find(argv[2]);
    const double seconds = r ? OurReport(*r, static_cast<unsigned>(std::atoi(argv[3]))) : -1;
    std::printf("%.6f\n", seconds);
    return seconds < 0 ? 1 : 0;
  }
  if (mode == "sqlite" && argc == 4) {
    const Report* r = Find(argv[2]);
    const double seconds = r ? SqliteReport(*r) : -1;
    std::printf("%.6f\n", seconds);
    return seconds < 0 ? 1 : 0;
  }
  if (mode == "hist" && argc == 3) {
    double list = 0, save = 0, evenList = 0;
    if (!HistoryTimes(list, save, evenList)) return 1;
    std::printf("%.6f %.6f %.6f\n", list, save, evenList);
    return 0;
  }
  std::fprintf(stderr, "usage: scale_bench [runs]\n");
  return 2;
}
