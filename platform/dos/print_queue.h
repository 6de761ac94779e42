// What the print system (CUPS, through libcups) says of the queue a print command `lp`
// prints to: the queue named by its -d (or the default queue), on the server named by its
// -h (or the usual one). A queue that is missing, stopped or not accepting jobs is not
// ready, with the queue's own state text; where no print system answers, there is nothing
// to say and the command is left to try.
#pragma once
#include <string>
#include <vector>

namespace dos {

struct PrintQueueState {
  enum Kind { kNoPrintSystem, kReady, kNotReady };
  Kind kind = kNoPrintSystem;
  std::string text;  // kNotReady: the queue's name and state, in the print system's words
};

// `words`: the command and its arguments as the printer destination holds them. Waits at
// most a few seconds for the print system.
PrintQueueState AskPrintQueue(const std::vector<std::string>& words);

}  // namespace dos
