// Records added to a data file and its index through the data-file library, as the programs
// add them: a blank record filled field by field, appended, then its key added. One open of
// the pair serves any number of records; the first failure is kept, described, and stops
// what follows.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame/records.h"
#include "platform/dbase/dbase.h"

namespace testsupport {

// A data file and one of its indexes as the data-file library opens them; `check` is
// passed to OpenNDX.
struct IndexedFile {
  IndexedFile(const frame::DataFileSpec& spec, int16_t checkExpression = 0)
      : dbfName(spec.dbfName), ndxName(spec.ndxName), keyExpression(spec.keyExpression), keyLength(spec.keyLength),
        check(checkExpression) {}
  IndexedFile(std::string dbf, std::string ndx, std::string expression, int16_t length, int16_t checkExpression = 0)
      : dbfName(std::move(dbf)), ndxName(std::move(ndx)), keyExpression(std::move(expression)), keyLength(length),
        check(checkExpression) {}
  std::string dbfName, ndxName, keyExpression;
  int16_t keyLength;
  int16_t check;
};

// Turns a value into what is put into its field (the field as the file describes it).
using FitValue = std::function<std::string(const std::string& value, const dbase::FieldSpec& field)>;

// One record to add: its values from field 1 on (fields not given stay blank) and its key
// (empty: none is added).
struct NewRecord {
  std::vector<std::string> values;
  std::string key;
};

// The pair opened for writing for as long as the object lives.
class RecordAppender {
 public:
  explicit RecordAppender(const IndexedFile& file) : file_(file) {
    int16_t status = -1;
    dbase::OpenDBF(dbf_, status, file_.dbfName, 3, 0);
    if (!Check(status, "OpenDBF of " + file_.dbfName)) return;
    dbfOpen_ = true;
    dbase::OpenNDX(ndx_, status, file_.ndxName, 3, file_.check, file_.keyExpression, file_.keyLength, 0, 0);
    if (!Check(status, "OpenNDX of " + file_.ndxName)) return;
    ndxOpen_ = true;
    int16_t info1 = 0, info2 = 0, fieldCount = 0, length = 0;
    double count = 0;
    std::string text;
    dbase::StatusDBF(dbf_, status, info1, info2, count, fieldCount, length, text);
    if (!Check(status, "StatusDBF of " + file_.dbfName)) return;
    length_ = static_cast<size_t>(length);
    for (int16_t k = 1; k <= fieldCount; ++k) {
      dbase::FieldSpec field;
      int16_t width = 0, decimals = 0;
      std::string type;
      dbase::ReturnSTR(dbf_, status, k, field.name, type, width, decimals);
      if (!Check(status, "ReturnSTR of field " + std::to_string(k))) return;
      field.type = type.empty() ? ' ' : type[0];
      field.width = width;
      field.decimals = decimals;
      fields_.push_back(field);
    }
  }
  ~RecordAppender() {
    int16_t status = 0;
    if (ndxOpen_) dbase::CloseNDX(ndx_, status);
    if (dbfOpen_) dbase::CloseDBF(dbf_, status, 0);
  }
  RecordAppender(const RecordAppender&) = delete;
  RecordAppender& operator=(const RecordAppender&) = delete;

  // A blank record with these values put into fields 1 on, each through `fit` when given.
  std::string Fill(const std::vector<std::string>& values, const FitValue& fit = {}) {
    std::string buffer(length_, ' ');
    for (size_t k = 0; k < values.size() && failure_.empty(); ++k) {
      const std::string value = fit && k < fields_.size() ? fit(values[k], fields_[k]) : values[k];
      int16_t status = -1;
      dbase::PutFLD(dbf_, status, static_cast<int16_t>(k + 1), "", value, buffer);
      Check(status, "PutFLD of field " + std::to_string(k + 1) +
                        (k < fields_.size() ? " (" + fields_[k].name + ")" : std::string()) + " = '" + value + "'");
    }
    return buffer;
  }
  // Appends the record and adds `key` for it unless the key is empty; its number (0 once
  // anything failed).
  double Add(const std::string& buffer, const std::string& key) {
    if (!failure_.empty()) return 0;
    int16_t status = -1;
    double number = 0;
    dbase::PutREC(dbf_, status, number, buffer);
    if (!Check(status, "PutREC to " + file_.dbfName)) return 0;
    if (!key.empty()) {
      dbase::AddKEY(ndx_, status, key, number);
      if (!Check(status, "AddKEY of '" + key + "' to " + file_.ndxName)) return 0;
    }
    return number;
  }
  double Append(const NewRecord& record, const FitValue& fit = {}) { return Add(Fill(record.values, fit), record.key); }

  int16_t dbf() const { return dbf_; }
  // The first failure, as "<step> gave status <n>"; empty while all went well.
  const std::string& failure() const { return failure_; }

 private:
  bool Check(int16_t status, const std::string& step) {
    if (status != 0 && failure_.empty()) failure_ = step + " gave status " + std::to_string(status);
    return failure_.empty();
  }

  IndexedFile file_;
  int16_t dbf_ = 0, ndx_ = 0;
  bool dbfOpen_ = false, ndxOpen_ = false;
  size_t length_ = 0;
  std::vector<dbase::FieldSpec> fields_;
  std::string failure_;
};

struct Appended {
  double number;        // the last record's number (0 when something failed)
  std::string failure;  // as RecordAppender::failure
};

// Appends `count` records, the i-th (from 0) given by `record(i)`, through one open.
inline Appended AppendRecords(const IndexedFile& file, size_t count, const std::function<NewRecord(size_t)>& record,
                              const FitValue& fit = {}) {
  RecordAppender out(file);
  double number = 0;
  for (size_t i = 0; i < count && out.failure().empty(); ++i) number = out.Append(record(i), fit);
  return {number, out.failure()};
}

// Appends one record.
inline Appended AppendRecord(const IndexedFile& file, const NewRecord& record, const FitValue& fit = {}) {
  return AppendRecords(file, 1, [&](size_t) { return record; }, fit);
}

}  // namespace testsupport
