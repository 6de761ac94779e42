// The files to delete if the program ends here.
#include "platform/dos/end_files.h"

#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/dos/names.h"

namespace dos {
namespace {

// An entry is written before it is marked in use and read only while it is: a handler that
// interrupts the program between the two sees the entry as free. `name` is the DOS name the
// program listed, `path` the host file it stood for then.
struct EndFile {
  std::atomic<bool> used{false};
  char name[256];
  char path[256];
};
constexpr size_t kMaxEndFiles = 4;
EndFile endFiles[kMaxEndFiles];
static_assert(std::atomic<bool>::is_always_lock_free, "read from signal handlers");

EndFile* Listed(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (EndFile& f : endFiles)
    if (f.used && name.size() == std::strlen(f.name) && ::strncasecmp(f.name, name.data(), name.size()) == 0)
      return &f;
  return nullptr;
}

void CopyInto(std::string_view text, char (&into)[256]) {
  std::memcpy(into, text.data(), text.size());
  into[text.size()] = 0;
}

}  // namespace

bool DeleteIfEndedHere(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string path;
  if (ResolveName(name, path) != kOk || path.size() >= sizeof EndFile::path || name.size() >= sizeof EndFile::name)
    return false;
  if (EndFile* f = Listed(name)) f->used = false;  // listed again: as it resolves now
  for (EndFile& f : endFiles) {
    if (f.used) continue;
    CopyInto(name, f.name);
    CopyInto(path, f.path);
    f.used = true;
    return true;
  }
  return false;
}

void KeepIfEndedHere(std::string_view name) {
  if (EndFile* f = Listed(name)) f->used = false;
}

void DeleteEndFiles() {
  for (EndFile& f : endFiles) {
    if (!f.used) continue;
    ::unlink(f.path);
    f.used = false;
  }
}

}  // namespace dos
