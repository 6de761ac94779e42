// The rewrite of a record in place by the record programs: under the record's lock, and
// only over the record as it was read for the form. A record that another program changed
// or deleted meanwhile is left as that program left it.
#pragma once
#include <cstdint>
#include <string>

namespace frame {

enum class RewriteResult {
  kWritten,
  kLockFailed,        // the lock could not be had: nothing written
  kReadFailed,        // the record could not be read again: nothing written
  kChangedElsewhere,  // it no longer holds what was read (changed, or marked deleted)
  kWriteFailed,       // PutREC failed
};

struct RewriteOutcome {
  RewriteResult result = RewriteResult::kWritten;
  int16_t status = 0;        // the failing operation's status
  int16_t unlockStatus = 0;  // UnlockREC's, when the lock was taken
};

// Locks record `recordNumber` of the open data file `handle`, reads it again and, when it is
// byte for byte `asRead` (so neither changed nor marked deleted since it was read), writes
// `buffer` over it; then unlocks it.
RewriteOutcome RewriteRecord(int16_t handle, double recordNumber, const std::string& asRead,
                             const std::string& buffer);

// What the error box adds when an append's key could not be added (the new record is then
// marked deleted, so that file and index agree), or a delete's key could not be removed
// (the record's deletion mark is then taken back).
inline constexpr const char* kRecordNotKept = "The new record is not kept: enter it again.";
inline constexpr const char* kRecordKept = "The record is kept: it was not deleted.";

// The notice for a rewrite that wrote nothing because the record was changed or deleted by
// another program; shown in a notice box over the form (ShowNotice).
std::string ChangedElsewhereText(double recordNumber);

// The write of a record program's write routine: record number 0 appends (the new number
// comes back in `recordNumber`), any other goes through RewriteRecord over `asRead`; a
// record written becomes `asRead`. Every failure is printed at the cursor, each line
// followed by a line input. True when written; `status` is the failing operation's status.
bool WriteRecordTold(int16_t handle, double& recordNumber, std::string& asRead, const std::string& buffer,
                     int16_t& status);

}  // namespace frame
