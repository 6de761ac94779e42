// ViewFile: a text file in a framed window at the text cursor, with vertical and horizontal
// scrolling, scroll bars with thumbs in the right and bottom borders, tab expansion, optional
// cleaning of control characters and a text search on F3. The file is read line by line
// through one DOS handle; only the lines in the window and a table of line start offsets are
// held, and the offsets of lines not yet visited are found one line per idle key poll.
// One viewer is open at a time: its working state is kept here between calls.
//
// CallMode as the viewer reads it:
//   0 set up (save the screen, draw, open the file, first page), run until Esc, then put the
//     screen back, free the tables and close the file.
//   1 as 0, but the mode becomes 3 after the set-up and Esc returns with window and file kept.
//   2 draw the frame again at the cursor, continue with the kept file and position, until Esc.
//   3, 4 continue, nothing redrawn, until Esc (4 becomes 3).
//   5 put the screen back, free the tables, close the file; no key is read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace widgets {

// The most lines the window reaches: the line start table has one entry more.
constexpr int32_t kViewMaxLines = 16382;

// `ViewedFile` is rewritten trimmed and in upper case. `TextWidth` x `TextRows` is the text
// area inside the frame; the frame must fit on the screen from the cursor, at least 3 columns
// and 1 row of text, else nothing is drawn or opened and the viewer returns at once.
// Failures come back in IoErrorNumber (dosfile.h): the file's open error (the empty frame
// stays drawn and its saved screen held; a call with mode 5 puts it back), or 14 when a line
// is too long for the free string space (the viewer returns at once, all kept as it is).
void ViewFile(std::string& ViewedFile, int16_t TextWidth, int16_t TextRows, int16_t TextColor,
              int16_t CleanText, int16_t& CallMode);

// The text with every character 9 replaced by blanks up to the next stop; stops lie every
// `TabWidth` columns. A text with a tab is cut at its first character 0; one without a tab
// comes back unchanged. A width below 1 is taken as 1.
std::string ExpandTabs(std::string_view TabText, int16_t TabWidth);

// Prepares one line for the window in place: tabs expanded (width 8); with `CleanText`
// non-zero, bit 7 cleared and every character below 32 made a blank.
void CleanLine(std::string& LineText, int16_t CleanText);

// True while the viewer holds its saved screen (drawn and not yet closed).
bool ViewFileHoldsScreen();

}  // namespace widgets
