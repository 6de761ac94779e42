// Small data files for the slot-table and loader tests, made through the data-file library
// in the test's scratch directory: the four data files with their indexes, records added
// as the programs add them (append, then the key).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/records.h"
#include "platform/dbase/dbase.h"
#include "tests/support/append_records.h"

namespace slotfiles {

inline const std::vector<dbase::FieldSpec> kVehicleFields = {
    {"VEHICLE", 'C', 15, 0},  {"DELETE", 'C', 1, 0},   {"VEHINFO1", 'C', 30, 0},
    {"VEHINFO2", 'C', 30, 0}, {"INITODOM", 'N', 9, 1}, {"DISTUNIT", 'C', 1, 0},
};
inline const std::vector<dbase::FieldSpec> kCategoryFields = {
    {"CATEGORY", 'C', 15, 0}, {"DELETE", 'C', 1, 0}, {"CATDESC", 'C', 20, 0},
    {"DAYS", 'N', 5, 0},      {"MILES", 'N', 9, 1},  {"UNITS", 'C', 10, 0},
};
inline const std::vector<dbase::FieldSpec> kLinkFields = {
    {"VEHICLE", 'C', 15, 0}, {"CATEGORY", 'C', 15, 0}, {"DELETE", 'C', 1, 0}, {"CATDESC", 'C', 20, 0},
    {"DAYS", 'N', 5, 0},     {"MILES", 'N', 9, 1},     {"UNITS", 'C', 10, 0},
};
inline const std::vector<dbase::FieldSpec> kHistoryFields = {
    {"VEHICLE", 'C', 15, 0},  {"CATEGORY", 'C', 15, 0}, {"DATE", 'C', 8, 0},      {"DELETE", 'C', 1, 0},
    {"MILEAGE", 'N', 8, 1},   {"COST", 'N', 12, 2},     {"VOLUME", 'N', 8, 1},    {"VENDOR", 'C', 15, 0},
    {"REMARKS1", 'C', 50, 0}, {"REMARKS2", 'C', 50, 0}, {"REMARKS3", 'C', 50, 0},
};

// An empty data file and index of these names.
inline void MakeFiles(const std::string& dbf, const std::string& ndx, const std::vector<dbase::FieldSpec>& fields,
                      const char* expression, int keyLength) {
  ASSERT_EQ(dbase::CreateDBF(dbf, fields), 0) << dbf;
  ASSERT_EQ(dbase::CreateNDX(ndx, expression, keyLength), 0) << ndx;
}
inline void MakeFiles(const frame::DataFileSpec& spec, const std::vector<dbase::FieldSpec>& fields) {
  MakeFiles(spec.dbfName, spec.ndxName, fields, spec.keyExpression, spec.keyLength);
}

// Appends a record of these field values (fields not given stay blank) and adds `key` for
// it; returns the record number.
inline double AddRecord(const frame::DataFileSpec& spec, const std::vector<std::string>& values,
                        const std::string& key) {
  const auto appended = testsupport::AppendRecord(spec, {values, key});
  EXPECT_EQ(appended.failure, "");
  return appended.number;
}

// The record count and the values of one record of a data file.
inline double RecordCount(const std::string& dbfName) {
  int16_t dbf = 0, status = 0, info1 = 0, info2 = 0, fieldCount = 0, length = 0;
  double count = -1;
  std::string text;
  dbase::OpenDBF(dbf, status, dbfName, 0, 0);
  if (status != 0) return -1;
  dbase::StatusDBF(dbf, status, info1, info2, count, fieldCount, length, text);
  dbase::CloseDBF(dbf, status, 0);
  return count;
}

inline std::vector<std::string> RecordValues(const std::string& dbfName, double number) {
  int16_t dbf = 0, status = 0, info1 = 0, info2 = 0, fieldCount = 0, length = 0;
  double count = 0;
  std::string text;
  std::vector<std::string> values;
  dbase::OpenDBF(dbf, status, dbfName, 0, 0);
  dbase::StatusDBF(dbf, status, info1, info2, count, fieldCount, length, text);
  std::string buffer(static_cast<size_t>(length), ' ');
  dbase::GetREC(dbf, status, number, buffer);
  if (status == 0) {
    for (int16_t k = 1; k <= fieldCount; ++k) {
      std::string value;
      dbase::GetFLD(dbf, status, k, "", value, buffer);
      values.push_back(value);
    }
  }
  dbase::CloseDBF(dbf, status, 0);
  return values;
}

}  // namespace slotfiles
