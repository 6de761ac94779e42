// The wait limits and the wait observer (see waits.h).
#include "platform/dbase/waits.h"

namespace dbase {
namespace {

WaitObserver* gObserver = nullptr;
int gJoinWaitMs = 30'000;
int gRecordLockWaitMs = 5'000;

}  // namespace

void SetWaitObserver(WaitObserver* observer) { gObserver = observer; }
WaitObserver* CurrentWaitObserver() { return gObserver; }

void SetJoinWait(int milliseconds) { gJoinWaitMs = milliseconds; }
int JoinWait() { return gJoinWaitMs; }
void SetRecordLockWait(int milliseconds) { gRecordLockWaitMs = milliseconds; }
int RecordLockWait() { return gRecordLockWaitMs; }

}  // namespace dbase
