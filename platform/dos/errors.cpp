// Host errno values as DOS reports them.
#include "platform/dos/errors.h"

#include <cerrno>

namespace dos {
namespace {

// A fault of the medium, or 0 when the errno is no such fault (then -1).
int CriticalCodeFor(int err, HostCall call) {
  switch (err) {
    case EROFS: return kCriticalWriteProtected;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case ETIMEDOUT:
    case ESTALE:
      return kCriticalNotReady;
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return kCriticalUnknownMedia;
#endif
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kCriticalWriteFault;
    case EIO:
      if (call == HostCall::kRead) return kCriticalReadFault;
      if (call == HostCall::kWrite) return kCriticalWriteFault;
      return kCriticalGeneralFailure;
    default: return -1;
  }
}

int DosCodeFor(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kInsufficientMemory;
    case EXDEV: return kNotSameDevice;
    default: return kInvalidFunction;
  }
}

}  // namespace

Fault FaultFromErrno(int err, HostCall call) {
  if (err == 0) return {};
  // A region another program has locked: DOS raises a critical error whose extended
  // error is the lock violation.
  if (err == EAGAIN || err == EDEADLK)
    return Fault::Critical(kCriticalGeneralFailure, kExtendedLockViolation);
  if (int critical = CriticalCodeFor(err, call); critical >= 0) return Fault::Critical(critical);
  // A file another program holds open for writing while it runs.
  if (err == ETXTBSY) return Fault::Error(kAccessDenied, kExtendedSharingViolation);
  return Fault::Error(DosCodeFor(err));
}

}  // namespace dos
