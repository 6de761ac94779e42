// Texts put at a place on the screen, the white-on-blue notice box the programs draw their
// notices, questions and error boxes in, the notice of an empty list that sends the user
// back to the main menu, and the polled Y/N answer. Called by the frame and the programs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace frame {

inline constexpr const char* kPressKeyToContinue = "                   PRESS A KEY TO CONTINUE.";

// `text` at 1-based `row`, `column` in the current colours; the cursor stays behind it.
void PrintAt(int row, int column, const std::string& text);
// The same with the line ended: the cursor goes on to column 1 of the next row.
void PrintLineAt(int row, int column, const std::string& text);

// A double-line box over the rectangle, keeping the attributes under it, then the whole
// rectangle given attribute 31 (white on blue), on the active page.
void NoticeBox(int16_t top, int16_t left, int16_t bottom, int16_t right);

// `text` in pieces of at most `width` characters, broken at blanks (a word longer than
// `width` is split): blanks at a break are dropped, the leading blanks of the first piece
// kept, and nothing else is lost. An empty text gives no piece.
std::vector<std::string> BreakBetweenWords(const std::string& text, size_t width);

// The rectangle of a box's frame, 1-based and inclusive.
struct BoxFrame {
  int16_t top, left, bottom, right;
};
// A text of a box at the row and column it has when every text takes one row.
struct BoxText {
  int row, column;
  std::string text;
};

// The texts printed and the notice box drawn around them. Every text fits inside the frame:
// one that would run into its right side is broken between words onto the rows below its
// first, the texts under it and the frame's bottom moving down by the rows it added; a box
// that would then pass the screen's last row moves up. With `blankInside` the screen inside
// the frame is blanked first, so that nothing under the box reads as part of it. Returns the
// frame as drawn.
BoxFrame ShowBoxedTexts(BoxFrame frame, const std::vector<BoxText>& texts, bool blankInside = false);

// `text` at the cursor on a line of its own (the line ended first when the cursor is not at
// column 1), broken between words so that no row runs past the screen's last column; each
// row ended.
void PrintMessageLine(const std::string& text);

// A notice over the current screen: `line` and `pressKeyLine` at rows 10 and 11, column 7,
// in the notice box over rows 8 to 13, columns 4 to 75 (grown for a long line), blank inside;
// then one key, which it returns.
std::string ShowNotice(const std::string& line, const std::string& pressKeyLine = kPressKeyToContinue);

// The notice that a list the program needs is empty ("YOU MUST SET UP ..."): as ShowNotice,
// its texts written over what the screen holds inside the box. The caller then goes back to
// the main menu.
std::string ShowSetUpNotice(const std::string& line, const std::string& pressKeyLine = kPressKeyToContinue);

// `text` printed at the cursor and the line ended, then a line input taken and dropped.
void PrintLineAndWait(const std::string& text);

// Waits for Esc, Y or N (either case) and returns the key as read; other keys are passed over.
std::string WaitForYesNoOrEsc();

// Polls the key read until Y, y, N or n; true for Y. Every other key is ignored, Esc too.

bool AnswerYes();

}  // namespace frame
