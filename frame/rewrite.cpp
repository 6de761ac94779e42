// The guarded rewrite of a record in place.
#include "frame/rewrite.h"

#include "frame/notice.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"

namespace frame {

// The comparison is made under the lock, so that no program honouring the lock can change the
// record between the second read and the write.
RewriteOutcome RewriteRecord(int16_t handle, double recordNumber, const std::string& asRead,
                             const std::string& buffer) {
  RewriteOutcome out;
  int16_t status = 0;
  dbase::LockREC(handle, status, recordNumber, 1);
  if (status != 0) {
    out.result = RewriteResult::kLockFailed;
    out.status = status;
    // Leaves without unlocking, as no lock was obtained; `unlockStatus` stays 0.
    return out;
  }
  std::string current;
  dbase::GetREC(handle, status, recordNumber, current);
  if (status != 0) {
    out.result = RewriteResult::kReadFailed;
    out.status = status;
  } else {
    if (current != asRead) {
      out.result = RewriteResult::kChangedElsewhere;
    } else {
      // PutREC gets a copy because it can change the number it is passed, and the unlock below
      // must name the record that was locked.
      double number = recordNumber;
      dbase::PutREC(handle, status, number, buffer);
      if (status != 0) {
        out.result = RewriteResult::kWriteFailed;
        out.status = status;
      }
    }
  }
  // Reached on every path once the lock is held, failed reads and writes included. Its status is
  // kept apart so that it cannot hide the first failure.
  dbase::UnlockREC(handle, out.unlockStatus, recordNumber, 1);
  return out;
}

std::string ChangedElsewhereText(double recordNumber) {
  return "record " + console::NumberItem(recordNumber) + " was changed or deleted by another program: not written";
}

bool WriteRecordTold(int16_t handle, double& recordNumber, std::string& asRead, const std::string& buffer,
                     int16_t& status) {
  // Built before the write, as an append changes `recordNumber`; an append's error line therefore
  // carries the 0 passed in.
  const std::string number = console::NumberItem(recordNumber);
  const std::string writeError = "error on writing record " + number + " by PutREC in write routine";
  status = 0;
  if (recordNumber == 0) {  // an append: no record of anyone else's to write over
    dbase::PutREC(handle, status, recordNumber, buffer);
    if (status == 0) {
      asRead = buffer;
      return true;
    }
    PrintLineAndWait(writeError);
    return false;
  }
  const RewriteOutcome out = RewriteRecord(handle, recordNumber, asRead, buffer);
  status = out.status;
  switch (out.result) {
    // Without this, a second write from the same form would find its own first write in the file
    // and take it for another program's change.
    case RewriteResult::kWritten: asRead = buffer; break;
    case RewriteResult::kLockFailed:
      PrintLineAndWait("attempted record lock status " + console::NumberItem(out.status));
      PrintLineAndWait("record " + number + " not written");
      return false;
    case RewriteResult::kReadFailed: PrintLineAndWait("record " + number + " not found by GetREC in write routine"); break;
    // `status` is 0 in this case although nothing was written, so callers must go by the returned
    // bool.
    case RewriteResult::kChangedElsewhere: ShowNotice(ChangedElsewhereText(recordNumber)); break;
    case RewriteResult::kWriteFailed: PrintLineAndWait(writeError); break;
  }
  // A failed unlock is reported but does not turn a written record into a failure.
  if (out.unlockStatus != 0) PrintLineAndWait("attempted record unlock status " + console::NumberItem(out.unlockStatus));
  return out.result == RewriteResult::kWritten;
}

}  // namespace frame
