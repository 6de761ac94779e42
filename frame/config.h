// The configuration hand-over file VELMCONF.CNF that the main menu writes before it starts
// a program, three CR LF lines:
//   line 1  the product title          ConfigTitle, trailing blanks removed
//   line 2  empty                      read and ignored
//   line 3  the capacity "500"         PickCapacity, the value to the nearest integer
#pragma once
#include <cstdint>
#include <string>

namespace frame {

inline constexpr const char* kConfigFile = "VELMCONF.CNF";
constexpr int16_t kMaxPickCapacity = 500;

struct ProgramConfig {
  std::string ConfigTitle;
  std::string ignoredLine;   // the second line
  std::string capacityText;  // the third line as read
};

// Reads the file into `config`. An empty file leaves all three as they were; missing lines
// of a shorter file read as empty. A missing file ends the program with the run-time's
// "File not found", as any input file does.
void ReadConfig(ProgramConfig& config);

// PickCapacity from the capacity text: its value to the nearest integer, with a value below 1
// or above 500 (an empty text included) taken as 500.
int16_t PickCapacityFrom(const std::string& capacityText);

}  // namespace frame
