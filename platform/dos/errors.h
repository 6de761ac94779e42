// DOS error codes and what a failed DOS call reports. A call fails either with a DOS
// function error code (the carry-set return of interrupt 21h) or with a critical error, the
// code DOS hands the critical-error handler (interrupt 24h) when the disk itself fails.
// Host errno values are translated here, and only here; callers see DOS codes alone.
#pragma once
#include <cstdint>

#include "platform/dos/names.h"

namespace dos {

// DOS function error codes (kOk, kFileNotFound and kPathNotFound are in names.h).
constexpr int kInvalidFunction = 1;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInsufficientMemory = 8;
constexpr int kInvalidDrive = 15;
constexpr int kNotSameDevice = 17;
constexpr int kNoMoreFiles = 18;

// Critical-error codes (low byte of the handler's error code).
constexpr int kCriticalWriteProtected = 0;
constexpr int kCriticalBadUnit = 1;
constexpr int kCriticalNotReady = 2;
constexpr int kCriticalBadCommand = 3;
constexpr int kCriticalDataError = 4;
constexpr int kCriticalBadLength = 5;
constexpr int kCriticalSeekError = 6;
constexpr int kCriticalUnknownMedia = 7;
constexpr int kCriticalSectorNotFound = 8;
constexpr int kCriticalOutOfPaper = 9;
constexpr int kCriticalWriteFault = 10;
constexpr int kCriticalReadFault = 11;
constexpr int kCriticalGeneralFailure = 12;

// Extended error codes (interrupt 21h function 59h) with a meaning of their own.
constexpr int kExtendedSharingViolation = 0x20;
constexpr int kExtendedLockViolation = 0x21;
// Extended errors 13h to 1Fh stand for critical errors 0 to 12.
constexpr int kExtendedCriticalBase = 0x13;

// What one DOS call reports. A default Fault is success.
struct Fault {
  enum class Kind : uint8_t { kNone, kError, kCritical };
  Kind kind = Kind::kNone;
  int code = 0;      // the DOS error code, or the critical-error code
  int extended = 0;  // the extended error DOS would give for it

  explicit operator bool() const { return kind != Kind::kNone; }
  bool critical() const { return kind == Kind::kCritical; }

  static Fault Error(int code, int extended = 0) {
    return {Kind::kError, code, extended ? extended : code};
  }
  static Fault Critical(int code, int extended = 0) {
    return {Kind::kCritical, code, extended ? extended : kExtendedCriticalBase + code};
  }
};

// The kind of host call that failed; an I/O fault is a read fault while reading and a
// write fault while writing.
enum class HostCall : uint8_t { kOpen, kRead, kWrite, kSeek, kClose, kFind, kDelete };

// A host errno as DOS would have reported it. Faults of the medium (EIO, EROFS, ENOSPC,
// ENXIO, ...) come back as critical errors; a locked region as a critical error with the
// lock-violation extended error; everything else as a DOS function error.
Fault FaultFromErrno(int err, HostCall call);

}  // namespace dos
