// Texts put at a place on the screen, the white-on-blue notice box the programs draw their
// notices, questions and error boxes in, the notice of an empty list that sends the user
// back to the main menu, and the polled Y/N answer. Called by the frame and the programs.
#pragma once
#include <cstdint>
#include <string>

namespace frame {

inline constexpr const char* kPressKeyToContinue = "                   PRESS A KEY TO CONTINUE.";

// `text` at 1-based `row`, `column` in the current colours; the cursor stays behind it.
void PrintAt(int row, int column, const std::string& text);
// The same with the line ended: the cursor goes on to column 1 of the next row.
void PrintLineAt(int row, int column, const std::string& text);

// A double-line box over the rectangle, keeping the attributes under it, then the whole
// rectangle given attribute 31 (white on blue), on the active page.
void NoticeBox(int16_t top, int16_t left, int16_t bottom, int16_t right);

// The notice that a list the program needs is empty ("YOU MUST SET UP ..."): `line` and
// `pressKeyLine` at rows 10 and 11, column 7 (each line ended) over the current screen, in
// the notice box over rows 8 to 13, columns 4 to 75; then one key, which it returns. The
// caller then goes back to the main menu.
std::string ShowSetUpNotice(const std::string& line, const std::string& pressKeyLine = kPressKeyToContinue);

// `text` printed at the cursor and the line ended, then a line input taken and dropped.
void PrintLineAndWait(const std::string& text);

// Waits for Esc, Y or N (either case) and returns the key as read; other keys are passed over.
std::string WaitForYesNoOrEsc();

// Polls the key read until Y, y, N or n; true for Y. Every other key is ignored, Esc too.

bool AnswerYes();

}  // namespace frame
