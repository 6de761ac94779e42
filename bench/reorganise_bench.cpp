// The reorganiser over a long-kept history: 50,000 history records, every other one marked
// deleted, packed and re-indexed in ALL mode through the working copies; then the same file
// again with nothing to drop (every record rewritten in place in the copy). Prints the
// times and records per second of each run.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_runs.h"
#include "platform/dbase/dbase.h"
#include "platform/dos/chain.h"
#include "tools/mktemplates/template_table.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 50000;

std::vector<dbase::FieldSpec> Fields(const mktemplates::DataTemplate& t) {
  std::vector<dbase::FieldSpec> fields;
  for (int i = 0; i < t.fieldCount; ++i) {
    fields.push_back({t.fields[i].name, t.fields[i].type, t.fields[i].width, t.fields[i].decimals});
  }
  return fields;
}

std::string Fit(const std::string& s, size_t width) {
  std::string out = s.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The four data files, the history with kRecords records, every other one marked "*".
bool MakeFiles() {
  const char* const names[] = {"VEHICMST.DBF", "CATEGMST.DBF", "VHCATMST.DBF", "HISTFILE.DBF"};
  for (size_t i = 0; i < 4; ++i) {
    if (dbase::CreateDBF(names[i], Fields(mktemplates::kDataTemplates[i])) != 0) return false;
  }
  int16_t dbf = 0, st = 0;
  dbase::OpenDBF(dbf, st, "HISTFILE.DBF", 3, 0);
  if (st != 0) return false;
  std::string buffer(1 + 15 + 15 + 8 + 1 + 8 + 12 + 8 + 15 + 150, ' ');
  for (int i = 0; i < kRecords; ++i) {
    dbase::PutFLD(dbf, st, 1, "", Fit("VEHICLE " + std::to_string(i % 400), 15), buffer);
    dbase::PutFLD(dbf, st, 2, "", Fit("CATEGORY " + std::to_string(i % 40), 15), buffer);
    dbase::PutFLD(dbf, st, 3, "", std::to_string(19900101 + (i % 30) * 10000), buffer);
    dbase::PutFLD(dbf, st, 4, "", i % 2 ? "*" : " ", buffer);
    double rec = 0;
    dbase::PutREC(dbf, st, rec, buffer);
    if (st != 0) return false;
  }
  dbase::CloseDBF(dbf, st, 0);
  return st == 0;
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("velm-reorganise-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  dos::SetProgramDirectory(dir.string());
  if (!MakeFiles()) {
    std::fprintf(stderr, "could not make the data files\n");
    return 1;
  }
  const double packing = bench::ReorganiseHeadless();
  const double rewriting = bench::ReorganiseHeadless();
  std::printf("history of %d records, half deleted: packed and re-indexed in %.3f s (%.0f records/s)\n", kRecords,
              packing, kRecords / packing);
  std::printf("the %d records left, nothing to drop: rewritten and re-indexed in %.3f s (%.0f records/s)\n",
              kRecords / 2, rewriting, kRecords / 2 / rewriting);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return packing < 0 || rewriting < 0 ? 1 : 0;
}
