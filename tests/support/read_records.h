// Every record of a data file read back through the data-file library, as a test compares
// them with what a program should have written: each record its fields as stored, in record
// order, deleted records included.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"

namespace testsupport {

using Record = std::vector<std::string>;

// Fields 1 to `fieldCount` of every record of data file `name` (every field with 0). Empty
// when the file does not open; `openStatus`, when given, gets the open's status.
inline std::vector<Record> ReadRecords(const std::string& name, int16_t fieldCount = 0,
                                       int16_t* openStatus = nullptr) {
  std::vector<Record> records;
  int16_t dbf = 0, st = -1;
  dbase::OpenDBF(dbf, st, name, 0, 0);
  if (openStatus) *openStatus = st;
  if (st != 0) return records;
  if (fieldCount == 0) {
    int16_t i1 = 0, i2 = 0, length = 0;
    double count = 0;
    std::string text;
    dbase::StatusDBF(dbf, st, i1, i2, count, fieldCount, length, text);
  }
  std::string buffer;
  for (double n = 1;; ++n) {
    dbase::GetREC(dbf, st, n, buffer);
    if (st != 0) break;
    Record r;
    for (int16_t k = 1; k <= fieldCount; ++k) {
      std::string value;
      dbase::GetFLD(dbf, st, k, "", value, buffer);
      r.push_back(value);
    }
    records.push_back(r);
  }
  dbase::CloseDBF(dbf, st, 0);
  return records;
}

}  // namespace testsupport
