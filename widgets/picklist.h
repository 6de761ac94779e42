// PickList: choosing any number of lines of a list. A mark column is added to the caller's
// lines, which are shown in the vertical menu at the text cursor; Enter or the space bar
// toggles the mark of the highlighted line, F4 marks or clears every line, and Esc ends the
// choice with the numbers of the marked lines handed back in the order they were marked.
// The highlighted line is kept between calls: a program's next pick list starts on the line
// where the previous one ended.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "widgets/screen_settings.h"

namespace widgets {

// The mark of a chosen line (and of a linked category in the link and history programs).
constexpr uint8_t kPickMark = 251;

// `ListLines` is 1-based (element 0 unused): the list is elements 1 up to the first empty
// one. While the list runs each line carries a mark column (see picklist.cpp); at the end
// the marks are taken off and every line is right-trimmed.
// `PickedLines` is 1-based too (element 0 unused); its last index is the most lines that
// can be marked. In: numbers of preselected lines in ascending order, read up to the first
// that matches no later line. Out: the marked lines in marking order, `PickedCount` of them;
// the elements behind them are left as they were, except that F4 zeroes those of every line.
// Returns after Esc with the screen under the box put back. A list that does not fit on the
// screen at the cursor (or holds no line) is not shown: the preselection is taken and the
// lines come back trimmed at once.
void PickList(std::vector<std::string>& ListLines, std::span<int16_t> PickedLines,
              int16_t& PickedCount, const ScreenSettings& Settings);

}  // namespace widgets
