// The start-up every program but the manual browser runs (mouse reset, adapter detection,
// the colour or monochrome attribute set, "/B" on the command line forcing monochrome), and
// the small frame services: the key wait, the working banner and the two error screens.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/config.h"
#include "widgets/screen_settings.h"

namespace frame {

// Resets the mouse, detects the adapter and fills `settings`; from then on the data-file
// library's waits for other programs are told on the screen (wait_notice.h). The command
// line is the console's (console::CommandLine()).
void StartUp(widgets::ScreenSettings& settings);
// The start of a program that reads the hand-over file: StartUp, ReadConfig, and
// PickCapacity from the file's third line.
void StartProgram(widgets::ScreenSettings& settings, ProgramConfig& config, int16_t& PickCapacity);
// The attribute set for an adapter code and the "/B" choice (no hardware touched).
void ChooseScreenSet(widgets::ScreenSettings& settings, int16_t adapterCode, bool forceMono);

// Waits for a key without echo; returns it as the console's key read gives it.
std::string WaitForKey();

// "     * * * WORKING * * *     " at row 23, column 25 in blinking black on grey; the cursor
// is put there and hidden.
void ShowWorking();

// The error box over rows 9 to 13 with `ErrorText`, then a key wait; then the program's
// files are closed (their owners unwind) and the program chains to VELMMENU.
[[noreturn]] void ShowFatalError(const std::string& ErrorText);
// The same box and key wait; returns to the caller, which repaints its screen.
void ShowProgramError(const std::string& ErrorText);
// The two boxes with up to two more lines under `ErrorText` (the box grows by a row for each).
[[noreturn]] void ShowFatalError(const std::string& ErrorText, const std::vector<std::string>& moreLines);
void ShowProgramError(const std::string& ErrorText, const std::vector<std::string>& moreLines);

// True for the statuses with which an index search ends as ordinary flow: no such key, the
// end of the index, no position yet, a key longer than the index's. Any other status (a
// damaged block, a failed read) must not be taken for the end of the records.
bool IsSearchEnd(int16_t status);

// True for a data-file library status that says an index is damaged or does not agree with
// its data file (a key naming a record the file does not hold): the reorganiser rebuilds
// such an index from the data file.
bool NeedsReorganize(int16_t status);
// What the error screens tell the user to do then.
inline constexpr const char* kReorganizeAdvice = "Run Reorganize Files (MISCELLANEOUS) to rebuild indexes.";
// The advice for `status`, or "" when it is no such status.
std::string ReorganizeAdvice(int16_t status);

}  // namespace frame
