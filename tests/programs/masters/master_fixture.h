// A fixture for the master programs' tests: a fresh working directory with the
// shipped templates and forms, data files made from the templates with given records, the
// records and index keys read back, and the program run on the headless PC until it ends or
// waits for keys.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/dbf_table.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "tests/support/append_records.h"
#include "tests/support/program_run.h"
#include "tests/support/read_records.h"
#include "tests/support/scratch_dir.h"

namespace mastertest {

namespace fs = std::filesystem;

constexpr uint8_t kUp = 72, kDown = 80, kPgDn = 81, kF4 = 62;
constexpr char kMark = static_cast<char>(251);

// One record as stored: every field at its full width.
using Record = std::vector<std::string>;
using Keys = std::vector<std::pair<std::string, double>>;

inline std::string Fit(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  return s + std::string(width - s.size(), ' ');
}

// A data file with its index, as the programs open them.
struct FileSpec {
  const char* dbf;
  const char* dbfTemplate;
  const char* ndx;
  const char* ndxTemplate;
  const char* expression;
  int16_t keyLength;
  std::vector<int16_t> keyFields;  // joined, each 15 wide, into the key
  int16_t deleteField;
  int fieldCount;
};

inline const FileSpec kVehicles = {"VEHICMST.DBF", "VEHICMST.DDF", "VEHICNDX.NDX", "VEHICNDX.DNX", "VEHICLE", 15, {1}, 2, 6};
inline const FileSpec kCategories = {"CATEGMST.DBF", "CATEGMST.DDF", "CATEGNDX.NDX", "CATEGNDX.DNX", "CATEGORY", 15, {1}, 2, 6};
inline const FileSpec kLinks = {"VHCATMST.DBF", "VHCATMST.DDF", "VHCATNDX.NDX", "VHCATNDX.DNX", "VEHICLE + CATEGORY", 30, {1, 2}, 3, 7};

class MasterFixture : public testsupport::ProgramFixture {
 protected:
  explicit MasterFixture(std::vector<std::string> shipped) : ProgramFixture("velmmaster", std::move(shipped)) {}

  // Makes the file from its template with these records, fields from 1 as PutFLD takes them;
  // a record whose DELETE field is "*" gets no key.
  void Make(const FileSpec& spec, const std::vector<Record>& records) {
    fs::copy_file(dir_ / spec.dbfTemplate, dir_ / spec.dbf, fs::copy_options::overwrite_existing);
    fs::copy_file(dir_ / spec.ndxTemplate, dir_ / spec.ndx, fs::copy_options::overwrite_existing);
    const auto appended = testsupport::AppendRecords(Files(spec), records.size(), [&](size_t i) {
      const Record& r = records[i];
      const bool deleted =
          r.size() >= static_cast<size_t>(spec.deleteField) && r[static_cast<size_t>(spec.deleteField - 1)] == "*";
      return testsupport::NewRecord{r, deleted ? "" : KeyOf(spec, r)};
    });
    ASSERT_EQ(appended.failure, "");
  }
  // The pair as the programs open it.
  static testsupport::IndexedFile Files(const FileSpec& spec) {
    return {spec.dbf, spec.ndx, spec.expression, spec.keyLength, 1};
  }
  static std::string KeyOf(const FileSpec& spec, const Record& r) {
    std::string key;
    for (int16_t k : spec.keyFields) key += Fit(r[static_cast<size_t>(k - 1)], 15);
    return key;
  }
  static void Open(const FileSpec& spec, int16_t& dbf, int16_t& ndx) {
    int16_t st = -1;
    dbase::OpenDBF(dbf, st, spec.dbf, 3, 0);
    ASSERT_EQ(st, 0);
    dbase::OpenNDX(ndx, st, spec.ndx, 3, 1, spec.expression, spec.keyLength, 0, 0);
    ASSERT_EQ(st, 0);
  }

  static std::vector<Record> Records(const FileSpec& spec) {
    int16_t st = -1;
    std::vector<Record> records = testsupport::ReadRecords(spec.dbf, spec.fieldCount, &st);
    EXPECT_EQ(st, 0);
    return records;
  }
  // The index in key order: key without trailing blanks -> record number.
  static Keys KeysOf(const FileSpec& spec) {
    return testsupport::IndexKeys(spec.ndx, spec.expression, spec.keyLength);
  }

  // The lines of the menu box at row 6, column 25, top to bottom, without trailing blanks.
  std::vector<std::string> MenuShown() const {
    std::vector<std::string> lines;
    if (pc_.Char(6, 25) != 0xC9) return lines;  // the box's corner
    for (int r = 7; r <= 21 && pc_.Char(r, 25) == 0xBA; ++r) {
      std::string line = pc_.RowText(r, 27, 46);
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    return lines;
  }
  // The cursor as row and column from 1.
  std::pair<int, int> Cursor() {
    auto& memory = pc_.machine().memory();
    return {memory.read8(0x40, 0x51) + 1, memory.read8(0x40, 0x50) + 1};
  }

};

}  // namespace mastertest
