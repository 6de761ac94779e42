// Directory search (DOS functions 4Eh and 4Fh) in the current directory: a name that may
// hold the wildcards "*" and "?", matched without regard to case as DOS matches 8.3 names
// (the part before the last "." and the part after it each on its own; "*" matches the
// rest of its part), and an attribute mask that admits hidden, system and directory
// entries only when it names them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/errors.h"

namespace dos {

// Attribute bits of a directory entry.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

struct FoundEntry {
  std::string name;     // the host name of the entry
  uint32_t size = 0;    // file size, capped at 4 GiB - 1
  uint8_t attributes = 0;
};

// True when DOS would match `name` against `pattern`.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// The first entry, in name order, matching pattern and mask. A pattern with a path
// separator, a drive or ".." gives kPathNotFound; no match gives kFileNotFound. A fault
// injected through Files().injectErrno (HostCall::kFind) fails the search with it.
Fault FindFirst(std::string_view pattern, uint8_t attributeMask, FoundEntry& found);

}  // namespace dos
