// A program of the build started in a pseudo-terminal of 80 x 25 for a benchmark, as a
// user's terminal runs it (xterm-256color, UTF-8), with what it sends kept.
#pragma once
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace bench {

struct PtyChild {
  pid_t pid = -1;
  int master = -1;
  std::string out;
};

// Starts `program` with one argument (none when null) in `dir` (here when null).
inline PtyChild StartInPty(const std::string& program, const char* argument = nullptr, const char* dir = nullptr) {
  PtyChild c;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    if (dir && chdir(dir) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  return c;
}

}  // namespace bench
