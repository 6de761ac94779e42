// Every byte range the data-file library locks, in one place (the map with who holds what,
// for how long and who waits is in PROTOCOL.md, "Lock bytes"). Record ranges are a
// record's own bytes (DbfTable::LockRecords); the directory's lock is a flock of the
// directory (DirectoryLock).
#pragma once
#include <cstdint>

namespace dbase::lock_bytes {

// .DBF: the record count, for one append or cut while the file is shared.
inline constexpr uint64_t kRecordCount = 4;
inline constexpr uint64_t kRecordCountLength = 4;
// .DBF: the append lock, from a pending append's or deletion's record write to its key.
inline constexpr uint64_t kAppends = (uint64_t{1} << 62) - 1;
// .NDX: the header block, for one tree operation while shared and a whole-file write.
inline constexpr uint64_t kIndexHeader = 0;
inline constexpr uint64_t kIndexHeaderLength = 512;
// Any shared file, far beyond any data: presence, sole use and use by a program.
inline constexpr uint64_t kPresence = uint64_t{1} << 62;
inline constexpr uint64_t kSole = kPresence + 1;
inline constexpr uint64_t kInUse = kPresence + 2;

}  // namespace dbase::lock_bytes
