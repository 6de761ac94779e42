// The parts of a file's path the library needs: the folder it lies in and its own name.
#pragma once
#include <string>

namespace dbase {

// The folder of `path`: "." for a bare name, "/" for a file at the root.
inline std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The name of `path` without its folder.
inline std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `name` in `directory`, left bare for the current one.
inline std::string PathIn(const std::string& directory, const std::string& name) {
  return directory == "." ? name : directory + "/" + name;
}

}  // namespace dbase
