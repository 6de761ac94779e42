// The library's waits for other programs, and who is told about them. Every wait has a
// limit; a wait that runs out fails the call (kFileInUse, or kRecordLocked for a record
// lock), and so does one that the wait observer stops. The library knows no screen: a
// program that wants its user to see a wait, and to be able to stop it, installs an
// observer (the frame does, at start-up). Waits and their limits:
//   kOpen        an open, for another program's exclusive hold (the reorganiser), for a
//                sole user to give the file back, or for a replacement of files at work
//                in the directory                                         JoinWait()
//   kAppend      an append to a paired data file, for another program's append that
//                waits for its key                                        JoinWait()
//   kOperation   one operation on a shared file, for another program's operation on it
//                                                                         JoinWait()
//   kRecordLock  LockREC, for another program's lock on the records       RecordLockWait()
//   kReplacement a replacement of files (replacement.h), or an open that must first
//                finish one, for another program replacing files in the directory
//                                                                         JoinWait()
#pragma once
#include <cstdint>
#include <string>

namespace dbase {

enum class WaitFor { kOpen, kAppend, kOperation, kRecordLock, kReplacement };

struct Wait {
  WaitFor what = WaitFor::kOpen;
  std::string file;     // the file's name in its directory, as found on disk (the
                        // directory's own name for kReplacement)
  uint32_t record = 0;  // kRecordLock: the first record asked for
  int limitMs = 0;      // when the wait runs out
};

class WaitObserver {
 public:
  virtual ~WaitObserver() = default;
  // Called again and again (at least every 20 ms) while a wait lasts, from its first
  // miss on, with the time waited so far. False stops the wait: the call fails as if the
  // limit had run out.
  virtual bool Waiting(const Wait& wait, int waitedMs) = 0;
  // The wait that Waiting was last told about is over, whichever way it ended.
  virtual void WaitOver(const Wait& wait) = 0;
};

// Installs the observer (null: none, the waits go on untold). The observer is called with
// the library's lock held: it must not call the library.
void SetWaitObserver(WaitObserver* observer);
WaitObserver* CurrentWaitObserver();

// The limits, in milliseconds (30 seconds and 5 seconds unless changed).
void SetJoinWait(int milliseconds);
int JoinWait();
void SetRecordLockWait(int milliseconds);
int RecordLockWait();

}  // namespace dbase
