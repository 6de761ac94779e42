// CapNum: the Caps Lock and Num Lock indicators in the bottom-right corner, " CAP " at row 25,
// columns 69 to 73 and " NUM " at columns 75 to 79 in attribute 112 while the lock is on,
// blanks in attribute 7 when it is off. An indicator is drawn only when its lock changed
// since it was last shown (both taken as off at program start). The text cursor is put back.
#pragma once

namespace widgets {

void CapNum();

}  // namespace widgets
