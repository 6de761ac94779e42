// What the benchmarks share: the two clocks they read, a status check, records appended
// with their keys, the history rows they write (drawn from one seeded sequence, so every
// run writes the same rows), and one timed run of the reorganiser.
#pragma once
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame/records.h"
#include "platform/dbase/dbase.h"
#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "programs/utilities/velmreor.h"

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Processor time of this thread, user and system: steadier than the clock on a busy machine.
inline double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// True when `status` is 0; otherwise says on standard error what failed and why.
inline bool Check(int16_t status, const char* what) {
  if (status == 0) return true;
  std::string text;
  dbase::ErrorMSG(status, text);
  std::fprintf(stderr, "%s: %s\n", what, text.c_str());
  return false;
}

// Appends records of these field values to a data file and their keys to its index.
inline bool Fill(const frame::DataFileSpec& spec, const std::vector<std::vector<std::string>>& records,
          const std::function<std::string(const std::vector<std::string>&)>& key) {
  int16_t dbf = 0, ndx = 0, st = 0, info1 = 0, info2 = 0, fieldCount = 0, length = 0;
  double count = 0;
  std::string text;
  dbase::OpenDBF(dbf, st, spec.dbfName, 3, 0);
  if (!Check(st, spec.dbfName)) return false;
  dbase::OpenNDX(ndx, st, spec.ndxName, 3, 0, spec.keyExpression, spec.keyLength, 0, 0);
  if (!Check(st, spec.ndxName)) return false;
  dbase::StatusDBF(dbf, st, info1, info2, count, fieldCount, length, text);
  std::string buffer(static_cast<size_t>(length), ' ');
  for (const auto& values : records) {
    for (size_t k = 0; k < values.size(); ++k) dbase::PutFLD(dbf, st, static_cast<int16_t>(k + 1), "", values[k], buffer);
    double number = 0;
    dbase::PutREC(dbf, st, number, buffer);
    if (!Check(st, "PutREC")) return false;
    dbase::AddKEY(ndx, st, key(values), number);
    if (!Check(st, "AddKEY")) return false;
  }
  dbase::CloseNDX(ndx, st);
  dbase::CloseDBF(dbf, st, 0);
  return true;
}

// The current directory made a working directory of the programs: the templates from
// `dataDir`, the four data files and indexes copied from them, the hand-over file.
inline bool MakeEmptyFiles(const std::filesystem::path& dataDir) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(dataDir)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".DDF" || ext == ".DNX") fs::copy_file(entry.path(), entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  for (const frame::DataFileSpec* f :
       {&frame::kVehicleFile, &frame::kCategoryFile, &frame::kVehicleCategoryFile, &frame::kHistoryFile}) {
    fs::copy_file(f->dbfTemplate, f->dbfName, fs::copy_options::overwrite_existing);
    fs::copy_file(f->ndxTemplate, f->ndxName, fs::copy_options::overwrite_existing);
  }
  std::FILE* conf = std::fopen("VELMCONF.CNF", "wb");
  if (!conf) return false;
  std::fputs("MOTORVELLUM 2.1\r\n\r\n500\r\n", conf);
  std::fclose(conf);
  return true;
}

// One history record's fields as stored, each at its full width.
struct HistoryRow {
  std::string vehicle, category, date, mileage, cost, volume, vendor, remarks;
};

// How the rows are drawn: names "VEHICLE n", "CATEGORY n" and "VENDOR n" for n below these
// counts, dates in `years` years from `firstYear`, costs below `costCents` cents, volumes
// below `volumeTenths` tenths, and a remark on every `remarkEvery`-th row (the others blank).
struct HistoryMix {
  unsigned vehicles, categories, vendors;
  unsigned firstYear, years;
  unsigned costCents, volumeTenths;
  size_t remarkEvery;
};

inline std::vector<HistoryRow> MakeHistoryRows(size_t count, const HistoryMix& mix) {
  const auto fit = [](const std::string& s, int width) { return frame::FitToWidth(s, width, false); };
  const auto right = [](const std::string& s, int width) { return frame::FitToWidth(s, width, true); };
  std::mt19937 rng(20240101);
  std::vector<HistoryRow> rows(count);
  char buf[64];
  for (size_t i = 0; i < rows.size(); ++i) {
    HistoryRow& r = rows[i];
    r.vehicle = fit("VEHICLE " + std::to_string(rng() % mix.vehicles), 15);
    r.category = fit("CATEGORY " + std::to_string(rng() % mix.categories), 15);
    std::snprintf(buf, sizeof buf, "%04u%02u%02u", mix.firstYear + static_cast<unsigned>(rng() % mix.years),
                  1 + static_cast<unsigned>(rng() % 12), 1 + static_cast<unsigned>(rng() % 28));
    r.date = buf;
    std::snprintf(buf, sizeof buf, "%.1f", (rng() % 2000000) / 10.0);
    r.mileage = right(buf, 8);
    std::snprintf(buf, sizeof buf, "%.2f", (rng() % mix.costCents) / 100.0);
    r.cost = right(buf, 12);
    std::snprintf(buf, sizeof buf, "%.1f", (rng() % mix.volumeTenths) / 10.0);
    r.volume = right(buf, 8);
    r.vendor = fit("VENDOR " + std::to_string(rng() % mix.vendors), 15);
    r.remarks = i % mix.remarkEvery == 0 ? fit("REMARK " + std::to_string(rng()), 50) : std::string(50, ' ');
  }
  return rows;
}

// One ALL run of the reorganiser in the current directory, on the machine the caller set
// up; seconds, or -1 when it did not end in the main menu.
inline double ReorganiseAll() {
  prim::ResetVideoState();
  console::SetCommandLine("ALL");
  const auto start = std::chrono::steady_clock::now();
  try {
    utilities::ReorgMain();
  } catch (const dos::ProgramEnd& end) {
    return end.chainTo == "VELMMENU" ? Seconds(start) : -1;
  } catch (...) {
  }
  return -1;
}

// The same run on a headless machine of its own.
inline double ReorganiseHeadless() {
  host::HeadlessPc pc;
  pc.host().idleLimitSeconds = 1;
  return ReorganiseAll();
}

}  // namespace bench
