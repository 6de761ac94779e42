// One data file with one of its indexes as a program holds it: the files from their
// DataFileSpec, the open parameters, the handles and statuses, the measures of the data file
// and the record being read or written. The routines below open, measure and close a pair,
// read a record field by field and put a record's fields back, and word each failure as the
// program asks (PairMessages): the program decides whether a failure is shown and the work
// goes on (the record programs) or ends the program (the report programs).
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "frame/records.h"

namespace frame {

// The index open parameter that checks the tree at the open (a small index whole, a large
// one as it is read), so that a damaged index is refused and told, never read as one that
// ends early.
constexpr int16_t kCheckTree = 1;

inline constexpr DataFileSpec kNoFiles = {"", "", "", "", "", 0, 0};

struct FilePair {
  FilePair() : FilePair(kNoFiles) {}
  explicit FilePair(const DataFileSpec& files) : spec(files) {}

  DataFileSpec spec;
  int16_t DbfOpenParam = 3, DbfOpenMode = 0;
  int16_t NdxOpenParam = 3, NdxOpenMode = kCheckTree;
  int16_t NdxOption1 = 0, NdxOption2 = 0;

  int16_t DbfHandle = 0, NdxHandle = 0;
  int16_t DbfStatus = 0, NdxStatus = 0, FieldStatus = 0;
  double RecordCount = 0;  // when the pair was opened
  int16_t FieldCount = 0, RecordLength = 0;
  double RecordNumber = 0;
  std::string RecordBuffer;  // the current record as read or to be written
  std::string readBuffer;    // the record as ReadPairRecord last read it: a rewrite goes only over that
  std::string SearchKey;     // a search puts the found key here
  int16_t SearchMode = 0;    // GetKEY mode of the next search: 0, 1 or 3

  // Whether the data file and the index are open now.
  bool dbfOpen = false, ndxOpen = false;
  // Whether both files opened and the data file was measured at the last open; without that
  // nothing is written. openStatus is the first failing status.
  bool usable = false;
  int16_t openStatus = 0;
};

// The steps of a pair that can fail, for the wording and the telling of the failure.
enum class PairStep { kOpenData, kOpenIndex, kMeasure, kCloseData, kCloseIndex, kRead };

// How a program words a failed open, measure or close step (`name` is the file's), and what
// it does with the text: the record programs show it and go on, the reports end there.
struct PairMessages {
  std::function<std::string(PairStep step, int16_t status, const std::string& name)> word;
  std::function<void(PairStep step, const std::string& text, int16_t status)> tell;
};

// The record programs' wording: "error 2 on .DBF open for VEHICMST.DBF" and the like.
std::string RecordProgramText(PairStep step, int16_t status, const std::string& name);

// Opens the data file, then the index, and measures the data file (RecordCount, FieldCount,
// RecordLength; all 0 when the measure fails). Each failure is told; when the tell returns,
// the next step is still tried, but the index only when its data file opened, and `usable`
// is false.
void OpenPair(FilePair& p, const PairMessages& messages);
// Closes the data file, then the index, each only when it is open (a handle that did not
// open may be another file's by now); each failure is told. The pair is not usable after.
void ClosePair(FilePair& p, const PairMessages& messages);
// Closes whatever of the pair is open, telling nothing.
void ReleasePair(FilePair& p);

// `text` fitted to a field of `type` and `width`: type "N" without its outer blanks,
// right-aligned, every other type left-aligned; too long a value keeps its first `width`
// characters.
std::string FitToField(const std::string& text, const std::string& type, int16_t width);

// The record programs' reads and writes; each failure is told with step kRead.
// Field `name` of the record in `buffer` ("" when it cannot be read, and told).
std::string PairFieldByName(FilePair& p, const std::string& name, const std::string& buffer,
                            const PairMessages& messages);
// The same into `value`, whose room a walk over many records keeps from one to the next.
void PairFieldByName(FilePair& p, const std::string& name, const std::string& buffer,
                     const PairMessages& messages, std::string& value);
// Record RecordNumber into RecordBuffer (and readBuffer), then every field into `fields`
// (element k = field k; fields beyond its end are read but not kept), a type "N" field
// without its blanks. False, the fields as they were, when the record cannot be read: told as
// not found by `routine`.
bool ReadPairRecord(FilePair& p, std::span<std::string> fields, const std::string& routine,
                    const PairMessages& messages);
// Every field 1 to FieldCount (within `fields`) fitted to its field in place and put into
// RecordBuffer, then the record written: RecordNumber 0 appends, any other is rewritten over
// readBuffer (WriteRecordTold). A field that cannot be described ends the program; one that
// cannot be put is printed and the record is not written. True when the record was written.
bool WritePairRecord(FilePair& p, std::span<std::string> fields);
// One step of an index walk: the entry after SearchKey (GetKEY with `mode`) and its record
// into RecordBuffer. False at the end of the walk: the index ends or fails
// (PairSearchEnded), or the record cannot be read (told).
bool NextPairRecord(FilePair& p, int16_t mode, const PairMessages& messages);
// An index walk whose GetKEY gave a non-zero NdxStatus ends there; a failure other than the
// ordinary end on an open index is told, so that a damaged index is not taken for one
// without more records.
void PairSearchEnded(FilePair& p, const PairMessages& messages);

}  // namespace frame
