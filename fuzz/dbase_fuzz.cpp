// Feeds arbitrary bytes to the data-file library as a .DBF data file and as a .NDX index:
// open, walk every record and field, walk the index, look keys up, add and delete some,
// equal keys among them. The seeds in corpus/dbase_fuzz hold runs of equal keys.
// Every path must end in a status; none may crash, hang or read outside the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "platform/dbase/block_cache.h"
#include "platform/dbase/dbase.h"

namespace {

// In memory where the machine has it: every close flushes to disk.
const std::string& Dir() {
  static const fuzzsupport::FuzzScratch scratch("dbase_fuzz", true);
  return scratch.path();
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WalkTable(const std::string& path) {
  int16_t h = 0, st = -1;
  dbase::OpenDBF(h, st, path, 3, 0);
  if (st != 0) return;
  int16_t i1, i2, fields = 0, length = 0;
  double count = 0;
  std::string text, buffer, value, name, type;
  dbase::StatusDBF(h, st, i1, i2, count, fields, length, text);
  for (double r = 1; r <= count && r <= 64; ++r) {
    dbase::GetREC(h, st, r, buffer);
    if (st != 0) continue;
    for (int16_t k = 1; k <= fields; ++k) {
      int16_t width = 0, decimals = 0;
      dbase::GetFLD(h, st, k, "", value, buffer);
      dbase::ReturnSTR(h, st, k, name, type, width, decimals);
      dbase::GetFLD(h, st, 0, name, value, buffer);
      dbase::PutFLD(h, st, k, "", value, buffer);
    }
    double rec = r;
    dbase::PutREC(h, st, rec, buffer);
  }
  double rec = 0;
  dbase::PutREC(h, st, rec, buffer);
  dbase::SizeDBF(h, st, count > 1 ? count - 1 : 0);
  dbase::CloseDBF(h, st, 0);
}

void WalkIndex(const std::string& path, const uint8_t* data, size_t size) {
  if (size < 24) return;
  // Open under the file's own expression and length, so the tree itself gets read.
  const int16_t keyLength = static_cast<int16_t>(data[12] | (data[13] << 8));
  std::string expression;
  for (size_t i = 24; i < size && i < 124 && data[i] != 0; ++i) expression.push_back(static_cast<char>(data[i]));
  int16_t h = 0, st = -1;
  dbase::OpenNDX(h, st, path, 3, 0, expression, keyLength, 0, 0);
  if (st != 0) return;
  std::string key, first;
  double rec = 0;
  dbase::GetKEY(h, st, key, rec, 3);
  if (st == 0) first = key;
  for (int steps = 0; st == 0 && steps < 2000; ++steps) dbase::GetKEY(h, st, key, rec, 1);
  std::string probe = first.substr(0, first.size() / 2);
  dbase::GetKEY(h, st, probe, rec, 0);
  for (uint32_t i = 1; i <= 40; ++i) {
    std::string k = std::to_string(i * 2654435761u);
    dbase::AddKEY(h, st, k.substr(0, static_cast<size_t>(keyLength > 0 ? keyLength : 0)), i);
  }
  for (uint32_t i = 1; i <= 40; i += 3) {
    std::string k = std::to_string(i * 2654435761u);
    dbase::DeleteKEY(h, st, k.substr(0, static_cast<size_t>(keyLength > 0 ? keyLength : 0)), i);
  }
  // A run of equal keys over several blocks, out of record order, thinned again.
  const std::string same = first.empty() ? std::string("EQUAL") : first;
  for (uint32_t i = 80; i > 40; --i) dbase::AddKEY(h, st, same, i * 7);
  for (uint32_t i = 41; i <= 80; i += 4) dbase::DeleteKEY(h, st, same, i * 7);
  probe = same;
  dbase::GetKEY(h, st, probe, rec, 0);
  for (int steps = 0; st == 0 && steps < 60; ++steps) dbase::GetKEY(h, st, probe, rec, 1);
  key.clear();
  dbase::GetKEY(h, st, key, rec, 3);
  for (int steps = 0; st == 0 && steps < 2000; ++steps) dbase::GetKEY(h, st, key, rec, 1);
  dbase::CloseNDX(h, st);
}

}  // namespace

// A small pool fills at once, so the runs do not look like leaks, and evicts all the time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbase::BlockCache::Instance().SetCapacity(16);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string dbf = Dir() + "/F.DBF", ndx = Dir() + "/F.NDX";
  WriteFile(dbf, data, size);
  WalkTable(dbf);
  WriteFile(ndx, data, size);
  WalkIndex(ndx, data, size);
  return 0;
}
