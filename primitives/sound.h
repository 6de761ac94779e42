// The speaker tunes and the printer test: PlayTune sounds one of ten built-in signals
// through timer channel 2 and port 61h; ProbePrinter asks the BIOS printer service whether
// a parallel printer takes a blank and a backspace.
#pragma once
#include <cstdint>

namespace prim {

// Waits one tick, then plays tune 1 to 10; any other number gives only the wait.
void PlayTune(int16_t tune);
// -1 when printer `printer` (1 = the first parallel port) took both test characters,
// else 0.
int16_t ProbePrinter(int16_t printer);

}  // namespace prim
