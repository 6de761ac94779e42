// The file maintenance utilities on the headless PC, in a fresh working directory with the
// shipped templates: data files made with given records and keys, read back record by
// record and key by key, and a program run until it chains, ends or waits for keys.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/records.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "tests/support/append_records.h"
#include "tests/support/program_run.h"
#include "tests/support/read_records.h"
#include "tests/support/scratch_dir.h"

namespace utiltest {

namespace fs = std::filesystem;

// One record: fields 1 on as stored (or shorter: fitted to each field's width when written).
using Record = std::vector<std::string>;
using Keys = std::vector<std::pair<std::string, double>>;

constexpr uint8_t kDown = 80, kHome = 71, kF4 = 62;

inline std::string Fit(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  return s + std::string(width - s.size(), ' ');
}

class UtilityTest : public testsupport::ProgramFixture {
 protected:
  UtilityTest()
      : ProgramFixture("velmutil", {"VEHICMST.DDF", "VEHICNDX.DNX", "CATEGMST.DDF", "CATEGNDX.DNX", "VHCATMST.DDF",
                                    "VHCATNDX.DNX", "HISTFILE.DDF", "HISTINDX.DNX"}) {}

  // The data file and index of `spec` made from the templates with these records, each
  // keyed unless `unkeyed` says otherwise.
  void MakeFile(const frame::DataFileSpec& spec, const std::vector<Record>& records,
                const std::vector<bool>& unkeyed = {}) {
    fs::copy_file(dir_ / spec.dbfTemplate, dir_ / spec.dbfName, fs::copy_options::overwrite_existing);
    fs::copy_file(dir_ / spec.ndxTemplate, dir_ / spec.ndxName, fs::copy_options::overwrite_existing);
    testsupport::RecordAppender out(spec);
    const testsupport::FitValue fit = [](const std::string& value, const dbase::FieldSpec& field) {
      return Fit(value, static_cast<size_t>(field.width));
    };
    ASSERT_EQ(out.failure(), "");
    for (size_t i = 0; i < records.size(); ++i) {
      const std::string buffer = out.Fill(records[i], fit);
      out.Add(buffer, i < unkeyed.size() && unkeyed[i] ? "" : KeyOf(out.dbf(), spec, buffer));
      ASSERT_EQ(out.failure(), "") << "record " << i + 1;
    }
  }

  // The key of a record as the system builds it: the key fields' stored values joined.
  static std::string KeyOf(int16_t dbf, const frame::DataFileSpec& spec, const std::string& buffer) {
    std::string expression = spec.keyExpression, key;
    size_t start = 0;
    for (;;) {
      const size_t plus = expression.find(" + ", start);
      std::string value;
      int16_t st = -1;
      dbase::GetFLD(dbf, st, 0, expression.substr(start, plus == std::string::npos ? plus : plus - start), value, buffer);
      key += value;
      if (plus == std::string::npos) return key;
      start = plus + 3;
    }
  }

  // Every record of a data file, fields 1 to `fieldCount` as stored.
  static std::vector<Record> Records(const std::string& name, int16_t fieldCount) {
    int16_t st = -1;
    std::vector<Record> records = testsupport::ReadRecords(name, fieldCount, &st);
    EXPECT_EQ(st, 0) << name;
    return records;
  }

  // The index in key order: key without trailing blanks, record number.
  static Keys IndexKeys(const frame::DataFileSpec& spec, const std::string& name = "") {
    return testsupport::IndexKeys(name.empty() ? spec.ndxName : name, spec.keyExpression, spec.keyLength);
  }
};

}  // namespace utiltest
