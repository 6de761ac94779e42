// The sharing state machine of the data-file library's files (PROTOCOL.md, "Handle
// states"): BlockFile's sharing members are defined in file_sharing.cpp, beside the
// program's table of open handles, the watcher thread, the kept kInUse marks and the fork
// handling. This header is what the I/O side of block_file.cpp needs of it.
#pragma once
#include <fcntl.h>

#include <cstdint>

#include "platform/dbase/block_file.h"
#include "platform/dbase/lock_bytes.h"

namespace dbase {

inline constexpr uint64_t kPresence = lock_bytes::kPresence;
inline constexpr uint64_t kSoleMark = lock_bytes::kSole;
inline constexpr uint64_t kInUseMark = lock_bytes::kInUse;

// An open-file-description lock request over a byte range (length 0: to the end).
inline struct flock Range(short type, uint64_t offset, uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required by open-file-description locks
  return fl;
}

// While this program waits for another: each of its taken-over files that someone waits
// for is given back (the watcher cannot run meanwhile, and the one holding us up may be
// waiting for a file of ours).
void GiveBackWhatOthersWaitFor();

}  // namespace dbase
