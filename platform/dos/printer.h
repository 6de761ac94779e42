// The printer PRN: where its output goes (VELM_PRINTER: a command run without a shell,
// split into words as a command line is, default lp when it is on the PATH; or, when the
// first word holds a "/" and is no executable, a file or device path the output is appended
// to), whether that destination can be used now, and sending bytes to it. A command's own
// output is kept off the screen; its error text becomes the message of a failed print. A
// file or device destination is never waited for: one that cannot take bytes now is not
// ready, and one that stops taking them fails the print after a while.
#pragma once
#include <string>
#include <vector>

namespace dos {

struct PrinterDestination {
  enum Kind { kNone, kCommand, kPath };
  Kind kind = kNone;
  std::vector<std::string> argv;  // kCommand: program and arguments
  std::string program;            // kCommand: the executable found
  std::string path;               // kPath
};

// Splits a command line into words without a shell: blanks and tabs separate words; single
// or double quotes group what stands between them into a word (the quotes themselves are
// dropped, "" is an empty word, a"b c"d is the one word ab cd); nothing else is special, so
// $, ;, *, \ and the like stay as typed. False, with no words, when a quote is not closed.
bool SplitCommandLine(const std::string& text, std::vector<std::string>& words);
// The destination the environment names now; no printer when VELM_PRINTER leaves a quote
// open.
PrinterDestination CurrentPrinter();
// Whether the destination can take the bytes now: a command that can be run; a file that
// can be written or made (its folder there); a FIFO with a reader or a device that opens
// without waiting, kept open for the print that follows.
bool DestinationReady(const PrinterDestination& destination);
// Why the last readiness test said no ("" after one that said yes).
const std::string& PrinterTrouble();
// Sends the bytes of the open file `fd` (read from its start) to the destination.
// Returns 0, or non-zero with a message.
int PrintFromFd(const PrinterDestination& destination, int fd, std::string& message);
// Sends `bytes` to PRN. Returns 0, or non-zero with a message.
int PrintBytes(const std::string& bytes, std::string& message);

}  // namespace dos
