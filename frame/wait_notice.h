// The notice of a wait for another program: while the data-file library waits for a file,
// a record or the append lock that another program holds, a box over rows 19 to 23 says
// what it waits for and why, how long it goes on waiting, and that Esc stops the wait (a
// quarter of a second after the wait began, so that short waits show nothing); the screen
// under it comes back when the wait is over. Esc ends the wait at once, which then fails as
// one that ran out: the program goes on by its error path. Keys other than Esc typed
// meanwhile are kept for the program (as many as the keyboard buffer holds).
#pragma once
#include <array>
#include <string>

#include "platform/dbase/dbase.h"

namespace frame {

// How long a wait goes untold: short waits (another program's single write) show nothing.
inline constexpr int kWaitNoticeAfterMs = 250;

// The notice's lines: what `wait` waits for and why, then the one on Esc, `secondsLeft`
// before the wait runs out.
std::array<std::string, 2> WaitLines(const dbase::Wait& wait);
std::string WaitStopLine(int secondsLeft);

// Tells the waits of the data-file library from now on (StartUp does it).
void TellWaits();

}  // namespace frame
