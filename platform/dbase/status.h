// The statuses of the data-file library: 0 is success, every other value has a text that
// ErrorMSG gives. Most callers test zero against non-zero; some tell statuses apart, so a
// value keeps its meaning once given: the frame's advice to reorganise (a damaged index or
// record range, an unusable journal), its search that ends without a failure (no such key,
// the index's end, a key too long), the reorganiser's missing file. The layers below the
// operations return these values so that a failure carries its reason up unchanged.
#pragma once
#include <cstdint>
#include <string>

namespace dbase {

enum Status : int16_t {
  kOk = 0,
  kNotFound = 1,          // GetKEY mode 0 or DeleteKEY: no such key
  kEndOfIndex = 2,        // GetKEY mode 1 or 3: no entry at or after the position
  kBadHandle = 3,         // not an open handle of the kind the operation needs
  kRecordOutOfRange = 4,  // record number below 1, above the count or not a whole number
  kKeyTooLong = 5,        // key longer than the index key length
  kNotDbase = 6,          // not a dBASE III data file
  kIndexCorrupt = 7,      // index block, count, child number or tree shape out of range
  kDiskFull = 8,
  kIoError = 9,
  kFileNotFound = 10,
  kAccessDenied = 11,
  kTooManyFiles = 12,     // DBFILES open files reached
  kBadParameter = 13,     // an open parameter, mode or count the library does not know
  kDataFileDamaged = 14,  // header lengths, field table or record count do not fit the file
  kKeyMismatch = 15,      // index key expression, length or type differ from the caller's
  kNoSuchField = 16,
  kBufferLength = 17,     // record buffer not as long as the record
  kRecordLocked = 18,     // another program holds a lock on the record
  kReadOnly = 19,         // write through a handle opened read-only
  kBadRecordNumber = 20,  // record number for a key below 1 or beyond the index's range
  kValueTooLong = 21,     // field value wider than the field
  kNoPosition = 22,       // GetKEY mode 1 before any entry was found on this handle
  kNotIndex = 23,         // not a dBASE III index file
  kDuplicateEntry = 24,   // that key with that record number is already in the index
  kTooManyFields = 25,    // more than 128 fields in a data file
  kFileInUse = 26,        // another program keeps the file and does not give it back
  kJournalUnusable = 27,  // a replacement journal in the directory that is not followed
};

// The text of a status; unknown values get a text naming the number.
std::string StatusText(int status);

// Where the last failure of each kind was found: a damaged or unreadable file names the
// file, the block or record and the check that fired ("HISTINDX.NDX block 5: keys out of
// order"). Damage() records it and returns `status`; FailureText() gives the status text
// followed by the place when the last failure recorded was of that status.
Status Damage(Status status, const std::string& path, const char* unit, uint64_t number, const std::string& check);
std::string FailureText(int status);
// Forgets the place (a later failure of the same status found nothing to name).
void ForgetDamage();
// Counts the places recorded, so that a caller can tell whether an operation gave one.
uint64_t DamageCount();

}  // namespace dbase
