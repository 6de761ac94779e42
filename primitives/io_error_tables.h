// The two translation tables of the file routines into IoErrorNumber, the one numbering of
// I/O errors the whole system shares. Indexed by code; a code past the end counts as the
// last entry.
#pragma once
#include <array>
#include <cstdint>

namespace prim {

// DOS function error codes 0 to 18, then the file routines' own condition codes.
constexpr std::array<int16_t, 34> DosErrorTable = {
    0,    //  0 no error
    127,  //  1 invalid function
    53,   //  2 file not found
    76,   //  3 path not found
    78,   //  4 too many open files
    75,   //  5 access denied
    52,   //  6 invalid handle
    127,  //  7 memory control blocks destroyed
    127,  //  8 insufficient memory
    127,  //  9 invalid memory block address
    127,  // 10 invalid environment
    127,  // 11 invalid format
    127,  // 12 invalid access code
    127,  // 13 invalid data
    127,  // 14 reserved
    77,   // 15 invalid drive
    75,   // 16 attempt to remove the current directory
    74,   // 17 not the same device
    53,   // 18 no more files
    64,   // 19 bad file name: empty or longer than 64 characters
    58,   // 20
    61,   // 21
    67,   // 22
    62,   // 23 end of data: fewer bytes than asked for, or nothing left
    80,   // 24
    81,   // 25
    82,   // 26
    83,   // 27 bad length: empty buffer, count 0, line longer than the buffer
    84,   // 28
    73,   // 29
    85,   // 30 lock violation (extended error 21h)
    86,   // 31 sharing violation (extended error 20h)
    87,   // 32
    127,  // 33 and above
};

// Critical-error codes as DOS hands them to the critical-error handler.
constexpr std::array<int16_t, 14> CriticalErrorTable = {
    70,   //  0 write-protected disk
    68,   //  1 bad unit number
    71,   //  2 drive not ready
    57,   //  3 bad device command
    57,   //  4 data error (CRC)
    57,   //  5 bad request structure length
    57,   //  6 seek error
    72,   //  7 media type not recognised
    57,   //  8 sector not found
    27,   //  9 printer out of paper
    25,   // 10 write fault
    57,   // 11 read fault
    57,   // 12 general failure
    127,  // 13 and above
};

}  // namespace prim
