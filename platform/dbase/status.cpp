// The texts of the data-file library's statuses (see status.h).
#include "platform/dbase/status.h"

#include "platform/dbase/file_names.h"

namespace dbase {
namespace {

// One record for the whole process, holding just the latest damage: Damage() overwrites status and
// place and raises count, FailureText() reads them back, and ForgetDamage() blanks the first two.
struct LastDamage {
  int status = 0;
  std::string place;
  uint64_t count = 0;
};

// Never deleted, so the reference stays valid even for code that runs during static destruction.
LastDamage& Last() {
  static auto* last = new LastDamage;
  return *last;
}

}  // namespace

std::string StatusText(int status) {
  switch (status) {
    case kOk: return "no error";
    case kNotFound: return "key not found";
    case kEndOfIndex: return "end of index";
    case kBadHandle: return "bad file handle";
    case kRecordOutOfRange: return "record number out of range";
    case kKeyTooLong: return "key longer than the index key";
    case kNotDbase: return "not a dBASE III data file";
    case kIndexCorrupt: return "index file corrupt";
    case kDiskFull: return "disk full";
    case kIoError: return "disk read or write error";
    case kFileNotFound: return "file not found";
    case kAccessDenied: return "file access denied";
    case kTooManyFiles: return "too many files open";
    case kBadParameter: return "bad parameter";
    case kDataFileDamaged: return "data file damaged";
    case kKeyMismatch: return "index key expression or length differs";
    case kNoSuchField: return "no such field";
    case kBufferLength: return "record buffer has the wrong length";
    case kRecordLocked: return "record locked by another program";
    case kReadOnly: return "file opened read only";
    case kBadRecordNumber: return "bad record number for a key";
    case kValueTooLong: return "value wider than the field";
    case kNoPosition: return "no current index position";
    case kNotIndex: return "not a dBASE III index file";
    case kDuplicateEntry: return "key already in the index for this record";
    case kTooManyFields: return "more than 128 fields";
    case kFileInUse: return "file in use by another program";
    case kJournalUnusable: return "files half replaced: run Reorganize Files";
    // Reached by numbers outside the enum, since the parameter is a plain int: 99 gives "unknown
    // data-file error 99".
    default: return "unknown data-file error " + std::to_string(status);
  }
}

}  // namespace dbase

namespace dbase {

Status Damage(Status status, const std::string& path, const char* unit, uint64_t number, const std::string& check) {
  LastDamage& last = Last();
  last.status = status;
  last.place = BaseName(path);
  // A null or empty unit drops the number too, for damage that concerns the file as a whole; unit
  // "record" with number 7 adds " record 7".
  if (unit && *unit) last.place += std::string(" ") + unit + " " + std::to_string(number);
  if (!check.empty()) last.place += ": " + check;
  // Counts even when the same place is recorded twice, so comparing DamageCount() before and after
  // an operation shows whether it recorded anything.
  ++last.count;
  return status;
}

std::string FailureText(int status) {
  const LastDamage& last = Last();
  std::string text = StatusText(status);
  // A place recorded under another status is left out: after damage of kIndexCorrupt, asking for
  // kIoError gives "disk read or write error" alone.
  if (status != kOk && last.status == status && !last.place.empty()) text += ", " + last.place;
  return text;
}

// The count is kept, so a comparison of DamageCount() begun earlier still holds.
void ForgetDamage() {
  Last().status = 0;
  Last().place.clear();
}

uint64_t DamageCount() { return Last().count; }

}  // namespace dbase
