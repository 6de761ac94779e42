// Ending a program and chaining to another. A chain ends the current program and runs the
// named executable of the program directory in its place (no PATH search ever). Both travel
// as a ProgramEnd thrown to the program's one way out (the host's program runner), which
// restores the terminal, hands the screen over and executes the next program.
#pragma once
#include <string>

namespace dos {

struct ProgramEnd {
  int exitCode = 0;
  std::string chainTo;   // program name to run next, empty to end
  std::string message;   // the run-time's message for a fatal end, shown after the terminal is restored
};

// Ends this program and runs `program` ("VELMMENU", or "VELMMENU.EXE") in its place.
[[noreturn]] void ChainTo(const std::string& program);
// Ends the program back to the operating system.
[[noreturn]] void EndProgram(int exitCode = 0);
// Ends the program with the run-time's own message (a missing input file, a failed chain).
[[noreturn]] void FatalRuntimeError(const std::string& message);

// The directory of the running executable, which stands for the DOS directory of the
// executables; set by the program runner (tests may set it).
const std::string& ProgramDirectory();
void SetProgramDirectory(const std::string& directory);
// The host path of a program of the program directory: "NAME.EXE" and "NAME" both name the
// executable NAME there. Empty when the name is not a plain name.
std::string ProgramPath(const std::string& program);
// True when that executable exists.
bool ProgramExists(const std::string& program);

}  // namespace dos
