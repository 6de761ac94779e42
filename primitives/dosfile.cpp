// The file routines by DOS handle and the error trap they share.
#include "primitives/dosfile.h"

#include <algorithm>
#include <climits>

#include "platform/dos/chain.h"
#include "platform/dos/files.h"
#include "platform/dos/find_first.h"
#include "primitives/io_error_tables.h"

namespace prim {
namespace {

// Wraps DOS handle and search calls so that failures end up as one number in this variable, shared
// by all the routines. A routine builds an ErrorTrap, which clears the number, then passes the
// fault of each call through DosCallChecked, which translates it by table and says whether to give
// up. The number outlives the trap, so the caller can read it after the routine returns, but only
// until the next routine that builds a trap.
int16_t ioErrorNumber = 0;

// Normal, read-only, hidden, system and archive entries; no directories, no volume labels.
constexpr uint8_t kSearchMask = dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrSystem |
                                dos::kAttrArchive;

constexpr int kLastStandardHandle = dos::FileTable::kStandardHandles - 1;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr char kEndOfFileMark = 0x1A;

std::span<uint8_t> Bytes(std::string& text) {
  return {reinterpret_cast<uint8_t*>(text.data()), text.size()};
}

// "NAME.EXE" without wildcards: the system's executables live in the program directory,
// without the extension.
bool IsProgramName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // More than four characters are required, so a bare ".EXE" is not a program name. Trailing
  // spaces were dropped first, so they do not hide the extension.
  if (name.size() <= 4 || name.find_first_of("*?") != std::string_view::npos) return false;
  std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'e' && (ext[2] | 0x20) == 'x' && (ext[3] | 0x20) == 'e';
}

// The executables are named as delivered, in capitals; a DOS name finds them in any case.
bool ProgramFound(std::string name) {
  if (dos::ProgramExists(name)) return true;
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return dos::ProgramExists(name);
}

}  // namespace

int16_t GetIoErrorNumber() { return ioErrorNumber; }
void SetIoErrorNumber(int16_t value) { ioErrorNumber = value; }
int16_t IsIoError() { return ioErrorNumber != 0 ? -1 : 0; }

int16_t DosErrorNumber(int code) {
  // The last table entry serves as the catch-all for codes outside the table, negative ones
  // included.
  constexpr int kLast = static_cast<int>(DosErrorTable.size()) - 1;
  return DosErrorTable[code < 0 || code > kLast ? kLast : code];
}

int16_t MapCriticalErrorCode(int code) {
  constexpr int kLast = static_cast<int>(CriticalErrorTable.size()) - 1;
  return CriticalErrorTable[code < 0 || code > kLast ? kLast : code];
}

// Since the number is shared, a trap built inside another routine's trap also wipes an error the
// outer one has already recorded.
ErrorTrap::ErrorTrap() : majorVersion_(dos::kMajorVersion) { ioErrorNumber = 0; }

ErrorTrap::~ErrorTrap() = default;

// Sharing and lock violations are told apart by the extended error and go through the DOS table
// under their internal codes; other faults use the critical-error table, whose codes are numbered
// separately.
void ErrorTrap::CriticalErrorHandler(const dos::Fault& fault) {
  extended_ = fault.extended;
  if (majorVersion_ >= 3 && fault.extended == dos::kExtendedSharingViolation) {
    ioErrorNumber = DosErrorNumber(kCodeSharingViolation);
  } else if (majorVersion_ >= 3 && fault.extended == dos::kExtendedLockViolation) {
    ioErrorNumber = DosErrorNumber(kCodeLockViolation);
  } else {
    ioErrorNumber = MapCriticalErrorCode(fault.code);
  }
  criticalFlag_ = true;  // answered with "ignore": DOS returns from the call
}

// A call that succeeded leaves IoErrorNumber as it is, so an error set earlier in the same routine
// survives later good calls.
bool ErrorTrap::DosCallChecked(const dos::Fault& fault) {
  if (!fault) return false;
  if (fault.critical()) {
    CriticalErrorHandler(fault);
    criticalFlag_ = false;
    return true;
  }
  extended_ = fault.extended;
  return SetErrorFromCode(fault.code);
}

bool ErrorTrap::SetErrorFromCode(int code) {
  ioErrorNumber = DosErrorNumber(code);
  return true;
}

int ErrorTrap::RefineAccessDenied(const dos::Fault& fault) const {
  if (fault.critical() || fault.code != dos::kAccessDenied || majorVersion_ < 3) return fault.code;
  if (fault.extended == dos::kExtendedSharingViolation) return kCodeSharingViolation;
  if (fault.extended == dos::kExtendedLockViolation) return kCodeLockViolation;
  return fault.code;
}

bool CopyFileName(std::string_view name, std::string& copy, ErrorTrap& trap) {
  if (name.empty() || name.size() > kMaxFileName) {
    trap.SetErrorFromCode(kCodeBadFileName);
    return false;
  }
  copy.assign(name);
  return true;
}

int16_t GetDosVersion() {
  ErrorTrap trap;
  return static_cast<int16_t>(dos::kMajorVersion * 100 + dos::kMinorVersion);
}

void OpenHandle(std::string_view name, int16_t& handle) {
  ErrorTrap trap;
  // Set before anything can fail, so each early return leaves the caller with -1; the opened
  // handle is stored only after the check.
  handle = -1;
  std::string copy;
  if (!CopyFileName(name, copy, trap)) return;
  int h = -1;
  dos::Fault fault = dos::Files().Open(copy, dos::Access::kReadWrite, h);
  // Refining must come before DosCallChecked, which translates fault.code as it stands: code 5
  // with an extended sharing violation becomes 31. Critical faults are left alone because their
  // handler makes the same distinction itself.
  if (fault && !fault.critical()) fault.code = trap.RefineAccessDenied(fault);
  if (trap.DosCallChecked(fault)) return;
  handle = static_cast<int16_t>(h);
}

void CloseHandle(int16_t handle) {
  ErrorTrap trap;
  if (handle >= 0 && handle <= kLastStandardHandle) {
    trap.SetErrorFromCode(dos::kInvalidHandle);
    return;
  }
  trap.DosCallChecked(dos::Files().Close(handle));
}

void SeekHandle(int16_t handle, int32_t offset) {
  ErrorTrap trap;
  if (handle == 0) {
    trap.SetErrorFromCode(dos::kInvalidHandle);
    return;
  }
  uint32_t position = 0;
  trap.DosCallChecked(dos::Files().Seek(handle, offset, dos::Origin::kStart, position));
}

void ReadHandleToString(int16_t handle, std::string& buffer) {
  // No trap is built here, as ReadHandleToBuffer has its own. An empty text becomes a count of 0,
  // which is refused there with kCodeBadLength.
  ReadHandleToBuffer(handle, Bytes(buffer), static_cast<int32_t>(std::min<size_t>(buffer.size(), INT32_MAX)));
}

void ReadHandleToBuffer(int16_t handle, std::span<uint8_t> buffer, int32_t count) {
  ErrorTrap trap;
  // The sign is tested first, because a negative count cast to size_t would turn into a huge one.
  if (count <= 0 || static_cast<size_t>(count) > buffer.size()) {
    trap.SetErrorFromCode(kCodeBadLength);
    return;
  }
  size_t got = 0;
  if (trap.DosCallChecked(dos::Files().Read(handle, buffer.first(count), got))) return;
  if (got < static_cast<size_t>(count)) trap.SetErrorFromCode(kCodeEndOfData);
}

// Reads a whole buffer at once, cuts the line at the first carriage return and seeks back over
// what was read too far. Successive calls therefore rely on the file position the previous one
// left.
std::string ReadHandleLine(int16_t handle, std::string& buffer) {
  ErrorTrap trap;
  if (buffer.empty()) {
    trap.SetErrorFromCode(kCodeBadLength);
    return {};
  }
  size_t got = 0;
  if (trap.DosCallChecked(dos::Files().Read(handle, Bytes(buffer), got))) return {};
  if (got == 0) {
    trap.SetErrorFromCode(kCodeEndOfData);
    return {};
  }
  std::string line;
  auto read = Bytes(buffer).first(got);
  auto cr = std::find(read.begin(), read.end(), kCarriageReturn);
  if (cr != read.end()) {
    size_t length = static_cast<size_t>(cr - read.begin());
    line.assign(buffer, 0, length);
    // On over the line feed that follows the carriage return.
    int64_t back = static_cast<int64_t>(length) + 2 - static_cast<int64_t>(got);
    uint32_t position = 0;
    // With 10 bytes read and the carriage return at index 3, back is 3 + 2 - 10 = -5, so the next
    // read starts at index 5. If the carriage return was the last byte read, back is +1 and skips
    // a line feed not yet read.
    if (trap.DosCallChecked(dos::Files().Seek(handle, back, dos::Origin::kCurrent, position))) return {};
  } else {
    line.assign(buffer, 0, got);
    // A full buffer without a carriage return means the line may go on, so the text is returned
    // with an error set; the next call continues right after it. A shorter read is taken as the
    // file's last line.
    if (got == buffer.size()) trap.SetErrorFromCode(kCodeBadLength);
  }
  // A file holding just this mark gives an empty text without error; the call after that reports
  // the end of data.
  if (!line.empty() && line.back() == kEndOfFileMark) line.pop_back();
  return line;
}

int16_t IsHandleAtEnd(int16_t handle) {
  ErrorTrap trap;
  uint8_t byte = 0;
  size_t got = 0;
  if (trap.DosCallChecked(dos::Files().Read(handle, {&byte, 1}, got))) return -1;
  if (got == 0) return -1;
  uint32_t position = 0;
  // Undoes the one-byte probe, so a following read still gets that byte.
  if (trap.DosCallChecked(dos::Files().Seek(handle, -1, dos::Origin::kCurrent, position))) return -1;
  return 0;
}

int32_t GetHandleLength(int16_t handle) {
  ErrorTrap trap;
  dos::FileTable& files = dos::Files();
  uint32_t saved = 0, length = 0, position = 0;
  // The order matters: the current position is saved before the seek to the end, whose resulting
  // position is the length, and is restored last. If a seek fails the routine returns at once, so
  // the position may not be restored.
  if (trap.DosCallChecked(files.Seek(handle, 0, dos::Origin::kCurrent, saved))) return -1;
  if (trap.DosCallChecked(files.Seek(handle, 0, dos::Origin::kEnd, length))) return -1;
  if (trap.DosCallChecked(files.Seek(handle, saved, dos::Origin::kStart, position))) return -1;
  // Lengths above INT32_MAX are capped, as a plain cast could turn them negative and look like the
  // failure value.
  return static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX));
}

int32_t GetHandlePosition(int16_t handle) {
  ErrorTrap trap;
  uint32_t position = 0;
  if (trap.DosCallChecked(dos::Files().Seek(handle, 0, dos::Origin::kCurrent, position))) return -1;
  return static_cast<int32_t>(std::min<uint32_t>(position, INT32_MAX));
}

int16_t FileExists(std::string_view name) {
  ErrorTrap trap;
  std::string copy;
  if (!CopyFileName(name, copy, trap)) return 0;
  dos::FoundEntry found;
  dos::Fault fault = dos::FindFirst(copy, kSearchMask, found);
  // Not found is answered before DosCallChecked sees it, which keeps IoErrorNumber at 0 for a file
  // that is merely absent.
  if (fault && !fault.critical() && fault.code == dos::kFileNotFound)
    return IsProgramName(copy) && ProgramFound(copy) ? -1 : 0;
  if (trap.DosCallChecked(fault)) return 0;
  return -1;
}

int32_t FindFileSize(std::string_view name) {
  ErrorTrap trap;
  std::string copy;
  if (!CopyFileName(name, copy, trap)) return -1;
  dos::FoundEntry found;
  // Here not found does go through the check and sets the error. Program names get no second
  // lookup, so FileExists can answer -1 for a name that has no size here.
  if (trap.DosCallChecked(dos::FindFirst(copy, kSearchMask, found))) return -1;
  return static_cast<int32_t>(std::min<uint32_t>(found.size, INT32_MAX));
}

}  // namespace prim
