// DOS file names in the current directory.
#include "platform/dos/names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace dos {

// Turns a DOS file name into a host name in the current directory. IsPlainName is the gate that
// ResolveName applies before it touches the disk, and it also refuses ".." inside a longer name
// such as "A..B". NameExists resolves the name first and then looks for the file.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return name.find("..") == std::string_view::npos;
}

int ResolveName(std::string_view name, std::string& hostPath) {
  // DOS ignores trailing blanks in a name.
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty()) return kFileNotFound;
  if (!IsPlainName(name)) return kPathNotFound;
  std::string wanted(name);
  struct stat st{};
  if (::lstat(wanted.c_str(), &st) == 0) {
    hostPath = wanted;
    return kOk;
  }
  // Set before the scan, so that an unreadable directory or a scan without a match still returns
  // the name as given.
  hostPath = wanted;
  DIR* dir = ::opendir(".");
  if (!dir) return kOk;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, wanted.c_str()) == 0) {
      hostPath = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return kOk;
}

bool NameExists(std::string_view name) {
  std::string path;
  if (ResolveName(name, path) != kOk) return false;
  struct stat st{};
  // kOk from ResolveName does not prove that the file exists, hence this check.
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace dos
