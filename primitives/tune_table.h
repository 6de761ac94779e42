// The built-in tunes as 16-bit words: for each tune its number negated, its note count,
// then (frequency in Hz, length in timer ticks) for each note. 200 bytes in all.
#pragma once
#include <array>
#include <cstdint>

namespace prim {

constexpr std::array<int16_t, 100> TuneTable = {
    -1, 1, 100, 5,                                      // low buzz
    -2, 1, 200, 5,
    -3, 1, 400, 5,
    -4, 1, 800, 5,
    -5, 1, 1600, 5,                                     // high beep
    -6, 4, 659, 1, 523, 1, 659, 1, 523, 1,              // E C E C: the error signal
    -7, 10, 300, 1, 350, 1, 400, 1, 450, 1, 500, 1,     // rising run
    550, 1, 600, 1, 650, 1, 700, 1, 750, 1,
    -8, 8, 1000, 1, 1100, 1, 1200, 1, 1300, 1,          // high rising run
    1400, 1, 1500, 1, 1600, 1, 1700, 1,
    -9, 6, 200, 1, 400, 1, 800, 1, 1600, 1, 3200, 1, 6400, 1,  // octaves up
    -10, 7, 220, 1, 330, 1, 440, 1, 660, 1, 880, 1, 1319, 1, 1760, 1,  // A fanfare
};

}  // namespace prim
