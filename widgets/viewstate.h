// The text file viewer's working state and the line reads its search shares: one viewer at
// a time, kept between calls. Only viewfile.cpp and viewsearch.cpp include this.
//
// Line n of the file starts at byte LineStart(n) (1-based); entry n + 1 is set whenever line
// n is read, as entry n + the line's length as read + 2 (every line taken to end in CR LF),
// or where the read left the handle when that lies further on: a line whose end-of-file mark
// 1Ah the read dropped took one byte more of the file than its text holds.
// The handle's position is shared by all reads, so an end-of-file test first goes to the
// start of the line it is about (NextLine for Down and PgDn, IndexLine for the background
// step): a test made wherever the last read left the handle would answer for another line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "primitives/rect.h"

namespace widgets::view {

constexpr int32_t kTableEntries = 16383;  // line start entries 1 to 16383
constexpr int16_t kLowStringSpace = 14;   // IoErrorNumber when a line will not fit
// The string space the viewer's lines may take: the window's lines and the line being read.
constexpr int64_t kStringSpace = 1 << 20;
constexpr int64_t kStringSpaceReserve = 2048;
constexpr size_t kReadPiece = 82;

struct Viewer {
  bool tablesHeld = false;  // set up and not yet closed
  bool fileOpen = false;
  int16_t handle = -1;

  int16_t topRow = 1, leftColumn = 1, textWidth = 0, textRows = 0;
  int16_t textColor = 7, reverseColor = 0, cleanText = 0;
  std::string topBorder;
  std::vector<prim::SavedCell> saved;

  std::vector<int32_t> lineStart;        // 0 unused, 1 to kTableEntries; 0 = not known
  std::vector<std::string> windowLines;  // 0 unused, 1 to textRows
  int32_t nextLine = 1, indexLine = 1;
  bool indexDone = false;
  int32_t startColumn = 1, widestLine = 0;
  std::string readBuffer;
  int32_t readEnd = 0;  // 1-based position after the last line read when it lost a 1Ah, else 0

  int32_t verticalThumb = 0, horizontalThumb = 0, thumbStartColumn = 0;
  int16_t repaintAttribute = 7;
};

Viewer& State();

// Free string space as the viewer measures it: the budget less what its lines hold.
int64_t FreeSpace(const Viewer& v, size_t reading);

// Moves the handle to the start of line n; false (handle left alone) when n's start is not
// known.
bool SeekLine(Viewer& v, int32_t n);
bool AtEnd(const Viewer& v);
// The file ends where line n starts, or n's start is not known (the handle goes there).
bool EndsAtLine(Viewer& v, int32_t n);
// Reads the line at the handle's position into `text`, joining pieces. The free-space test
// is made before every piece, or before every piece after the first when `testFirst` is
// false. False when the space ran out (IoErrorNumber 14): the viewer must return at once.
bool ReadLine(Viewer& v, std::string& text, bool testFirst);
// Sets entry n + 1 from line n's text as read, the last line ReadLine read.
void SetNextEntry(Viewer& v, int32_t n, const std::string& asRead);
// Line n (its start known and sought) read into window row `row`, entry n + 1 set, prepared.
bool ReadIntoRow(Viewer& v, int32_t n, int row, bool widen);
// CleanLine with the viewer's setting, and WidestLine widened.
void Prepare(Viewer& v, std::string& text, bool widen);

// One background indexing step. `read` gets the line it read (empty when the indexing
// stopped instead). False when the space ran out.
bool IndexStep(Viewer& v, std::string* read = nullptr);
// Fills the window from line NextLine, the last page filling the whole window.
bool PageDown(Viewer& v);
// The text area written from WindowLines at StartColumn in `attribute`.
void RepaintRows(const Viewer& v, int16_t attribute);

}  // namespace widgets::view
