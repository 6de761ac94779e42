// VELMMANL: the manual browser. Shows the user manual VELMMAN.DOC in the framed text viewer
// and then offers to print it on PRN. It does no display or mouse start-up of its own and
// reads only the first line of the hand-over file.
#pragma once
#include <string>

namespace utilities {

inline constexpr const char* kManualFile = "VELMMAN.DOC";

// The program's entry: ends by chaining to VELMMENU.
void ManualMain();

// The first line of VELMCONF.CNF without trailing blanks ("" for an empty file). A missing
// file ends the program with the run-time's own message.
std::string ReadConfigFirstLine();

}  // namespace utilities
