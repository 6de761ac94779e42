// Shared set-up of the data-file library tests: a fresh directory per test and a history
// data file with its index made like the shipped templates.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "tools/mktemplates/template_table.h"

class DbaseTest : public ::testing::Test {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/velm_dbase_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Creates HISTFILE.DBF and HISTINDX.NDX (key VEHICLE + CATEGORY + DATE, 38).
  void MakeHistory() {
    std::vector<dbase::FieldSpec> fields;
    for (const auto& f : mktemplates::kHistoryFields) fields.push_back({f.name, f.type, f.width, f.decimals});
    ASSERT_EQ(dbase::CreateDBF(Path("HISTFILE.DBF"), fields), 0);
    ASSERT_EQ(dbase::CreateNDX(Path("HISTINDX.NDX"), kHistExpr, 38), 0);
  }
  void OpenHistory(int16_t& dbf, int16_t& ndx) {
    int16_t st = -1;
    dbase::OpenDBF(dbf, st, Path("HISTFILE.DBF"), 3, 0);
    ASSERT_EQ(st, 0);
    dbase::OpenNDX(ndx, st, Path("HISTINDX.NDX"), 3, 0, kHistExpr, 38, 0, 0);
    ASSERT_EQ(st, 0);
  }
  static void CloseHistory(int16_t dbf, int16_t ndx) {
    int16_t st = -1;
    dbase::CloseDBF(dbf, st, 0);
    EXPECT_EQ(st, 0);
    dbase::CloseNDX(ndx, st);
    EXPECT_EQ(st, 0);
  }
  // Appends a history record and adds its key, as the history program does; returns the
  // record number.
  static double AddHistory(int16_t dbf, int16_t ndx, const std::string& vehicle, const std::string& category,
                           const std::string& date, const std::string& vendor = "") {
    std::string buffer(233, ' ');
    int16_t st = -1;
    dbase::PutFLD(dbf, st, 1, "", Fit(vehicle, 15), buffer);
    dbase::PutFLD(dbf, st, 2, "", Fit(category, 15), buffer);
    dbase::PutFLD(dbf, st, 3, "", Fit(date, 8), buffer);
    dbase::PutFLD(dbf, st, 0, "VENDOR", Fit(vendor, 15), buffer);
    dbase::PutFLD(dbf, st, 0, "MILEAGE", "1234.5", buffer);
    double rec = 0;
    dbase::PutREC(dbf, st, rec, buffer);
    EXPECT_EQ(st, 0);
    dbase::AddKEY(ndx, st, Fit(vehicle, 15) + Fit(category, 15) + Fit(date, 8), rec);
    EXPECT_EQ(st, 0);
    return rec;
  }
  static std::string Fit(const std::string& s, size_t width) {
    std::string out = s.substr(0, width);
    out.resize(width, ' ');
    return out;
  }
  // Every entry of an index in key order, as (key, record) pairs.
  static std::vector<std::pair<std::string, double>> Walk(int16_t ndx) {
    std::vector<std::pair<std::string, double>> out;
    std::string key;
    double rec = 0;
    int16_t st = -1;
    dbase::GetKEY(ndx, st, key, rec, 3);
    while (st == 0) {
      out.emplace_back(key, rec);
      dbase::GetKEY(ndx, st, key, rec, 1);
    }
    return out;
  }

  static constexpr const char* kHistExpr = "VEHICLE + CATEGORY + DATE";
  std::string dir_;
};
