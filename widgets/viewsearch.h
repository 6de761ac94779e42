// The viewer's search on F3: a text asked for in a box over the window, its next occurrence
// found ignoring case, the window moved so that it shows and the match highlighted until the
// next key; F3 with the same text again finds the following one, going on from line 1 after
// the end of the file. The text searched for is kept for the program's run.
#pragma once

#include "widgets/viewstate.h"

namespace widgets::view {

// Runs one F3. False when the viewer must return at once (IoErrorNumber 14: a line did not
// fit in the string space).
bool Search(Viewer& v);

// A new file was opened: the next F3 starts a new search (the text is still offered).
void ForgetMatch();

}  // namespace widgets::view
