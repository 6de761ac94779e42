// The data-file library at the size of a long-kept history: 100,000 records with their
// 38-character keys written through PutREC and AddKEY, a walk in key order, 10,000 random
// exact look-ups; then the same rows inserted into SQLite with an index in one
// transaction, for comparison. Prints times, the tree's height and block reads.
#include <dlfcn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_runs.h"
#include "platform/dbase/dbase.h"
#include "tools/mktemplates/template_table.h"

namespace {

// Also the number of history rows drawn, so the walk should visit this many entries if every key
// went in.
constexpr int kRecords = 100000;
constexpr int kLookups = 10000;

using Row = bench::HistoryRow;
using bench::CpuNow;
using bench::Seconds;

// Dates run from 1990 to 2024 and every row gets a remark. 400 vehicles, 40 categories and 35 × 12
// × 28 dates allow about 188 million keys, so a few of the 100,000 rows may share one.
std::vector<Row> MakeRows() { return bench::MakeHistoryRows(kRecords, {400, 40, 100, 1990, 35, 10000000, 10000, 1}); }

// A high-water mark in kilobytes that never falls, so a later reading includes everything the
// process held before, SQLite's memory among it.
long PeakRssKb() {
  rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

using bench::Check;

// SQLite through its shared library, found at run time.
double SqliteBuild(const std::vector<Row>& rows, const std::string& dir, double& cpu) {
  // The header supplies only the types for the casts below, so the benchmark still starts on a
  // machine without the library. Every -1 return leaves `cpu` as the caller set it.
  void* lib = dlopen("libsqlite3.so.0", RTLD_NOW);
  if (!lib) return -1;
  auto open = reinterpret_cast<decltype(&sqlite3_open)>(dlsym(lib, "sqlite3_open"));
  auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(dlsym(lib, "sqlite3_exec"));
  auto prepare = reinterpret_cast<decltype(&sqlite3_prepare_v2)>(dlsym(lib, "sqlite3_prepare_v2"));
  auto bindText = reinterpret_cast<decltype(&sqlite3_bind_text)>(dlsym(lib, "sqlite3_bind_text"));
  auto step = reinterpret_cast<decltype(&sqlite3_step)>(dlsym(lib, "sqlite3_step"));
  auto reset = reinterpret_cast<decltype(&sqlite3_reset)>(dlsym(lib, "sqlite3_reset"));
  auto finalize = reinterpret_cast<decltype(&sqlite3_finalize)>(dlsym(lib, "sqlite3_finalize"));
  auto close = reinterpret_cast<decltype(&sqlite3_close)>(dlsym(lib, "sqlite3_close"));
  if (!open || !exec || !prepare || !bindText || !step || !reset || !finalize || !close) return -1;
  sqlite3* db = nullptr;
  if (open((dir + "/hist.sqlite").c_str(), &db) != SQLITE_OK) return -1;
  // The index exists before the first insert, so each row pays for its upkeep, as each AddKEY does
  // on the other side.
  exec(db,
       "CREATE TABLE hist(vehicle TEXT, category TEXT, date TEXT, del TEXT, mileage TEXT, cost TEXT,"
       " volume TEXT, vendor TEXT, remarks1 TEXT, remarks2 TEXT, remarks3 TEXT);"
       "CREATE INDEX histindx ON hist(vehicle, category, date);",
       nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  prepare(db, "INSERT INTO hist VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuNow();
  // Without an explicit transaction each insert would commit by itself, and the time would be
  // mostly commits.
  exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const Row& r : rows) {
    // In column order. The null stands for the deletion mark, bound below as one blank, and the
    // one remark fills all three remark columns.
    const std::string* values[] = {&r.vehicle, &r.category, &r.date, nullptr, &r.mileage, &r.cost,
                                   &r.volume,  &r.vendor,   &r.remarks, &r.remarks, &r.remarks};
    for (int i = 0; i < 11; ++i) {
      // The reference keeps the string alive only for this pass of the loop, while the statement
      // runs after it; SQLITE_TRANSIENT makes SQLite take its own copy.
      const std::string& v = values[i] ? *values[i] : std::string(" ");
      bindText(insert, i + 1, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    step(insert);
    // A stepped statement must be reset before it can be bound again for the next row.
    reset(insert);
  }
  exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // Read after COMMIT but before the database is closed, since the library's build time leaves out
  // closing too.
  const double seconds = Seconds(start);
  cpu = CpuNow() - cpuStart;
  finalize(insert);
  close(db);
  return seconds;
}

}  // namespace

int main() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/dbase_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  const std::vector<Row> rows = MakeRows();
  std::vector<dbase::FieldSpec> fields;
  for (const auto& f : mktemplates::kHistoryFields) fields.push_back({f.name, f.type, f.width, f.decimals});
  const std::string dbfName = dir + "/HISTFILE.DBF", ndxName = dir + "/HISTINDX.NDX";
  const std::string expr = "VEHICLE + CATEGORY + DATE";
  // Build, three times over fresh files, each followed by the same rows into SQLite: the
  // best of each is reported (the machine may be busy with other work).
  double buildSeconds = 1e9, sqliteSeconds = 1e9, buildCpu = 1e9, sqliteCpu = 1e9;
  int16_t dbf = 0, ndx = 0, st = -1;
  for (int round = 0; round < 3; ++round) {
    // Earlier rounds close their files before new ones are made under the same names; the last
    // round's stay open for the walk and the look-ups.
    if (round > 0) {
      dbase::CloseDBF(dbf, st, 0);
      dbase::CloseNDX(ndx, st);
    }
    if (!Check(dbase::CreateDBF(dbfName, fields), "create") || !Check(dbase::CreateNDX(ndxName, expr, 38), "create")) {
      return 1;
    }
    dbase::OpenDBF(dbf, st, dbfName, 3, 0);
    if (!Check(st, "OpenDBF")) return 1;
    dbase::OpenNDX(ndx, st, ndxName, 3, 0, expr, 38, 0, 0);
    if (!Check(st, "OpenNDX")) return 1;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuNow();
    // One byte ahead of the fields, then 15 + 15 + 8 + 1 + 8 + 12 + 8 + 15 and three remarks of
    // 50: 233. The buffer is reused, which works because every field is put again for each row.
    std::string buffer(233, ' ');
    for (const Row& r : rows) {
      dbase::PutFLD(dbf, st, 1, "", r.vehicle, buffer);
      dbase::PutFLD(dbf, st, 2, "", r.category, buffer);
      dbase::PutFLD(dbf, st, 3, "", r.date, buffer);
      dbase::PutFLD(dbf, st, 4, "", " ", buffer);
      dbase::PutFLD(dbf, st, 5, "", r.mileage, buffer);
      dbase::PutFLD(dbf, st, 6, "", r.cost, buffer);
      dbase::PutFLD(dbf, st, 7, "", r.volume, buffer);
      dbase::PutFLD(dbf, st, 8, "", r.vendor, buffer);
      for (int16_t k = 9; k <= 11; ++k) dbase::PutFLD(dbf, st, k, "", r.remarks, buffer);
      double rec = 0;
      dbase::PutREC(dbf, st, rec, buffer);
      if (!Check(st, "PutREC")) return 1;
      // The three parts are already padded to 15, 15 and 8 characters, so joining them gives the
      // 38 the index was created with.
      dbase::AddKEY(ndx, st, r.vehicle + r.category + r.date, rec);
      if (!Check(st, "AddKEY")) return 1;
    }
    // Elapsed and processor minima are kept separately and may come from different rounds.
    buildSeconds = std::min(buildSeconds, Seconds(start));
    buildCpu = std::min(buildCpu, CpuNow() - cpuStart);
    // CREATE TABLE would fail on the previous round's database.
    std::filesystem::remove(dir + "/hist.sqlite");
    double cpu = 0;
    const double sqlite = SqliteBuild(rows, dir, cpu);
    // One failed round makes the result -1 for good, because a later minimum with -1 stays -1; the
    // report then omits the comparison.
    sqliteSeconds = sqlite < 0 ? -1 : std::min(sqliteSeconds, sqlite);
    sqliteCpu = std::min(sqliteCpu, cpu);
  }
  const long buildRss = PeakRssKb();

  // Walk in key order.
  auto start = std::chrono::steady_clock::now();
  std::string key(38, ' '), last;
  double rec = 0;
  long walked = 0;
  bool ordered = true;
  // Mode 3 starts the walk and mode 1 steps on until the status is no longer 0. Equal neighbouring
  // keys count as ordered.
  for (dbase::GetKEY(ndx, st, key, rec, 3); st == 0; dbase::GetKEY(ndx, st, key, rec, 1)) {
    if (key < last) ordered = false;
    last = key;
    ++walked;
  }
  const double walkSeconds = Seconds(start);

  // Random exact look-ups.
  std::mt19937 rng(7);
  // The counters are running totals, so only the difference between two snapshots belongs to the
  // look-ups.
  const dbase::IoCounts before = dbase::CurrentIoCounts();
  start = std::chrono::steady_clock::now();
  long hits = 0;
  for (int i = 0; i < kLookups; ++i) {
    // Probes come from rows that were stored, so fewer hits than look-ups means keys were not
    // found.
    const Row& r = rows[rng() % rows.size()];
    std::string probe = r.vehicle + r.category + r.date;
    dbase::GetKEY(ndx, st, probe, rec, 0);
    hits += st == 0;
  }
  const double lookupSeconds = Seconds(start);
  const dbase::IoCounts after = dbase::CurrentIoCounts();
  // Asked while the index is still open, as its handle is closed just below.
  const int height = dbase::IndexHeight(ndx);
  start = std::chrono::steady_clock::now();
  dbase::CloseDBF(dbf, st, 0);
  dbase::CloseNDX(ndx, st);
  const double closeSeconds = Seconds(start);

  std::printf("records                      %d\n", kRecords);
  std::printf("build (PutREC + AddKEY)      %.3f s (best of 3), processor %.3f s\n", buildSeconds, buildCpu);
  std::printf("close, flushed to disk       %.3f s\n", closeSeconds);
  if (sqliteSeconds >= 0) {
    std::printf("sqlite3 insert + index, 1 tx %.3f s (best of 3), processor %.3f s\n", sqliteSeconds, sqliteCpu);
    std::printf("ratio build / sqlite3        %.2f elapsed, %.2f processor\n", buildSeconds / sqliteSeconds,
                buildCpu / sqliteCpu);
  } else {
    std::printf("sqlite3                      not available\n");
  }
  std::printf("walk in key order            %.3f s, %ld entries, %s\n", walkSeconds, walked,
              ordered ? "in order" : "OUT OF ORDER");
  std::printf("random look-ups (mode 0)     %d in %.3f s, %ld hits\n", kLookups, lookupSeconds, hits);
  std::printf("index height                 %d levels\n", height);
  std::printf("tree blocks per look-up      %.2f fetched, %.2f read from the file\n",
              double(after.blockFetches - before.blockFetches) / kLookups,
              double(after.blockMisses - before.blockMisses) / kLookups);
  std::printf("file reads per look-up       %.2f (header check included)\n",
              double(after.fileReads - before.fileReads) / kLookups);
  std::printf("cache                        %zu blocks resident\n", after.cachedBlocks);
  std::printf("peak memory                  %ld KB after the build, %ld KB at the end\n", buildRss, PeakRssKb());
  // Sizes are taken after closing and before the directory is removed.
  std::printf("files                        HISTFILE.DBF %ju bytes, HISTINDX.NDX %ju bytes\n",
              static_cast<uintmax_t>(std::filesystem::file_size(dbfName)),
              static_cast<uintmax_t>(std::filesystem::file_size(ndxName)));
  std::filesystem::remove_all(dir);
  return 0;
}
