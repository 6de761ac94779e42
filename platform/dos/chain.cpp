// Ending a program and chaining to another.
#include "platform/dos/chain.h"

#include <strings.h>
#include <unistd.h>

#include "platform/dos/names.h"

namespace dos {
namespace {
// Ends a program by throwing a ProgramEnd, and maps program names to paths in one directory, "."
// until SetProgramDirectory is called.
std::string& Directory() {
  static std::string dir = ".";
  return dir;
}
}  // namespace

void ChainTo(const std::string& program) { throw ProgramEnd{0, program, ""}; }

void EndProgram(int exitCode) { throw ProgramEnd{exitCode, "", ""}; }

void FatalRuntimeError(const std::string& message) { throw ProgramEnd{1, "", message}; }

const std::string& ProgramDirectory() { return Directory(); }

void SetProgramDirectory(const std::string& directory) { Directory() = directory; }

std::string ProgramPath(const std::string& program) {
  std::string name = program;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // "VELMMENU.EXE" has 12 characters and is cut to 8; a bare ".EXE" is not longer than 4 and stays
  // whole.
  if (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".EXE") == 0)
    name.resize(name.size() - 4);
  if (!IsPlainName(name)) return "";
  return Directory() + "/" + name;
}

bool ProgramExists(const std::string& program) {
  std::string path = ProgramPath(program);
  // A file without execute permission counts as absent.
  return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace dos
