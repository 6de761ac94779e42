// Directory search in the current directory.
#include "platform/dos/find_first.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/dos/files.h"

namespace dos {
namespace {

// Picks one directory entry for a DOS wildcard and attribute mask. FindFirst vets the pattern,
// walks the current directory and hands the names to MatchesDosPattern, which splits name and
// pattern at their last dot and compares the halves separately. A matching entry gets its DOS bits
// from AttributesOf and is dropped if it carries a bit of the set below that the mask lacks. The
// survivors are gathered before one is chosen, because readdir promises no order.
constexpr uint8_t kSpecialEntries = kAttrHidden | kAttrSystem | kAttrDirectory;

bool SameLetter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// One part (name or extension) as DOS matches a blank-padded 8.3 field: "?" also matches
// the padding after the part's end, "*" matches everything after it.
bool PartMatches(std::string_view name, std::string_view pattern) {
  size_t n = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (n < name.size()) ++n;
      continue;
    }
    if (n >= name.size() || !SameLetter(name[n], p)) return false;
    ++n;
  }
  return n == name.size();
}

void SplitAtLastDot(std::string_view s, std::string_view& base, std::string_view& ext) {
  size_t dot = s.rfind('.');
  // No dot and a final dot both give an empty extension. So "*" matches "README" but not "A.TXT",
  // while "*.*" matches both.
  if (dot == std::string_view::npos) {
    base = s;
    ext = {};
  } else {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

uint8_t AttributesOf(const std::string& name, const struct stat& st) {
  uint8_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  else if (S_ISREG(st.st_mode)) attributes |= kAttrArchive;
  else attributes |= kAttrSystem;  // devices, pipes and sockets are none of the system's files
  // A single write bit for owner, group or others is enough to clear this: mode 0444 is read-only,
  // 0644 is not.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.') attributes |= kAttrHidden;
  return attributes;
}

}  // namespace

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  std::string_view nameBase, nameExt, patBase, patExt;
  SplitAtLastDot(name, nameBase, nameExt);
  SplitAtLastDot(pattern, patBase, patExt);
  return PartMatches(nameBase, patBase) && PartMatches(nameExt, patExt);
}

Fault FindFirst(std::string_view pattern, uint8_t attributeMask, FoundEntry& found) {
  found = {};
  while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
  if (pattern.empty()) return Fault::Error(kFileNotFound);
  if (!IsPlainName(pattern)) return Fault::Error(kPathNotFound);
  if (auto& inject = Files().injectErrno; inject)
    if (int e = inject(HostCall::kFind)) return FaultFromErrno(e, HostCall::kFind);
  DIR* dir = ::opendir(".");
  if (!dir) return FaultFromErrno(errno, HostCall::kFind);
  std::vector<FoundEntry> matches;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !MatchesDosPattern(name, pattern)) continue;
    struct stat st{};
    if (::stat(name.c_str(), &st) != 0) continue;  // a dangling link is no entry
    uint8_t attributes = AttributesOf(name, st);
    // Read-only and archive bits never exclude an entry. A hidden directory has 12h; the mask 10h
    // leaves 02h over, so it is skipped, and only a mask with both bits admits it.
    if ((attributes & kSpecialEntries & ~attributeMask) != 0) continue;
    uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    // The cap comes before the cast, which would turn a size of exactly 4 GiB into 0.
    matches.push_back({name, static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)), attributes});
  }
  ::closedir(dir);
  if (matches.empty()) return Fault::Error(kFileNotFound);
  // Names compare byte by byte, so "B" comes before "a".
  found = *std::min_element(matches.begin(), matches.end(),
                            [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
  return {};
}

}  // namespace dos
