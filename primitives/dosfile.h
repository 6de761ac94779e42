// Byte-level file access by DOS handle for the form engine and the file viewer, existence
// and size tests by name, and the one error convention of the system's file routines: a
// routine never stops the program and never shows a message; it leaves a number in
// IoErrorNumber (0 = no error), which the caller tests afterwards with IsIoError or
// GetIoErrorNumber. Every file routine clears it when it starts.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/dos/errors.h"

namespace prim {

// Internal condition codes, numbered on from the DOS function error codes and translated
// through DosErrorTable like them.
constexpr int kCodeBadFileName = 19;     // empty, or longer than 64 characters
constexpr int kCodeEndOfData = 23;       // fewer bytes than asked for, or nothing left
constexpr int kCodeBadLength = 27;       // empty buffer, count 0, line longer than buffer,
                                         // or a count beyond the destination's size
constexpr int kCodeLockViolation = 30;
constexpr int kCodeSharingViolation = 31;

constexpr size_t kMaxFileName = 64;

// IoErrorNumber values a caller tests for.
constexpr int16_t kIoFileNotFound = 53;
constexpr int16_t kIoEndOfData = 62;
constexpr int16_t kIoBadLength = 83;

int16_t GetIoErrorNumber();
void SetIoErrorNumber(int16_t value);
// -1 when IoErrorNumber is not 0, else 0.
int16_t IsIoError();
// major x 100 + minor (500); clears IoErrorNumber.
int16_t GetDosVersion();

// IoErrorNumber for a DOS or internal code (codes above 33 count as 33, below 0 as 33).
int16_t DosErrorNumber(int code);
// IoErrorNumber for a critical-error code (codes above 13 count as 13, below 0 as 13).
int16_t MapCriticalErrorCode(int code);

// The frame of every file routine. Constructing it installs the trap (InstallErrorTrap:
// IoErrorNumber and the critical-error flag cleared, the DOS version read); destroying it
// removes it (RemoveErrorTrap). Each DOS call's result goes through DosCallChecked; when
// it answers true the routine returns at once with its failure value (the resume point),
// and the destructor removes the trap. Each routine has a trap of its own, so a file
// routine may call another.
class ErrorTrap {
 public:
  ErrorTrap();
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // True when the call failed: a critical error went through CriticalErrorHandler (flag
  // raised, then lowered here), a DOS error through SetErrorFromCode.
  bool DosCallChecked(const dos::Fault& fault);
  // Sets IoErrorNumber from a DOS or internal code; always true, for `return` chains.
  bool SetErrorFromCode(int code);
  // The extended error of the last failed call (0 when none).
  int GetExtendedErrorCode() const { return extended_; }
  // Access denied refined by the extended error: sharing violation 31, lock violation 30,
  // else 5.
  int RefineAccessDenied(const dos::Fault& fault) const;

 private:
  void CriticalErrorHandler(const dos::Fault& fault);
  bool criticalFlag_ = false;
  int extended_ = 0;
  int majorVersion_ = 0;
};

// Copies a file name for a DOS call: 1 to 64 characters, else code 19 (set through `trap`)
// and false.
bool CopyFileName(std::string_view name, std::string& copy, ErrorTrap& trap);

// Opens the file for reading and writing; handle = the DOS handle, or -1 on any failure
// (missing 53, bad name 64, read-only or a directory 75, a name with a path 76).
void OpenHandle(std::string_view name, int16_t& handle);
// Handles 0 to 4 are refused with code 6 and not closed.
void CloseHandle(int16_t handle);
// Sets the absolute file position; handle 0 is refused with code 6.
void SeekHandle(int16_t handle, int32_t offset);

// Reads as many bytes as the text is long into its characters; an empty text gives code
// 27, fewer bytes code 23 (the bytes read stay in the text).
void ReadHandleToString(int16_t handle, std::string& buffer);
// Reads `count` bytes into the front of `buffer`. A count of 0 or below, or one beyond the
// buffer's size, gives code 27 and reads nothing; fewer bytes give code 23.
void ReadHandleToBuffer(int16_t handle, std::span<uint8_t> buffer, int32_t count);
// The same into the bytes of a variable of the program's data.
template <class T>
void ReadHandleToVariable(int16_t handle, T& variable, int32_t count) {
  static_assert(std::is_trivially_copyable_v<T>, "reads raw bytes into the variable");
  ReadHandleToBuffer(handle, std::span<uint8_t>(reinterpret_cast<uint8_t*>(&variable), sizeof(T)),
                     count);
}
// The next line of the file: at most buffer.size() bytes are read at once into `buffer`
// (its length is the most a line may hold; its characters are working space). The line
// ends at a carriage return, and the file position is set over the line feed after it.
// A last line without an end comes back without error; a line that fills the buffer
// comes back cut with code 27; an empty buffer gives code 27 and nothing left to read
// code 23, both with an empty result. A final end-of-file mark 1Ah is dropped. An empty
// line and the end of the file both give an empty text: IsIoError tells them apart.
std::string ReadHandleLine(int16_t handle, std::string& buffer);

// -1 at the end of the file (a one-byte read gets nothing) or on failure, else 0 with the
// file position unchanged.
int16_t IsHandleAtEnd(int16_t handle);
// The file's length with the position unchanged; -1 on failure.
int32_t GetHandleLength(int16_t handle);
// The file position (0-based); -1 on failure.
int32_t GetHandlePosition(int16_t handle);

// -1 when a file matches the name (wildcards allowed; normal, read-only, hidden, system and
// archive entries, no directories or volume labels), else 0. No match leaves IoErrorNumber
// 0; any other failure (a bad name, a name with a path, a fault of the disk) answers 0 with
// IoErrorNumber set. A caller that would create a missing data file from its template must
// test IsIoError after a 0: only 0 with no error means the file is absent. A name
// "NAME.EXE" that no file of the current directory matches stands for the executable NAME
// of the program directory, where the system's programs are.
int16_t FileExists(std::string_view name);
// The size of the first matching entry (same mask); -1 when none (IoErrorNumber 53) or on
// any other failure.
int32_t FindFileSize(std::string_view name);

}  // namespace prim
