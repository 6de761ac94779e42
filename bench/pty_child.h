// A program of the build started in a pseudo-terminal of 80 x 25 for a benchmark, as a
// user's terminal runs it (xterm-256color, UTF-8), with what it sends kept, and what the
// benchmarks read of it.
#pragma once
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

// Waits up to `ms` for output and keeps what one read gives: its byte count, 0 when nothing
// came in time, -1 when the terminal has closed.
inline long ReadOnce(PtyChild& c, int ms) {
  pollfd p{c.master, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return 0;
  char buf[65536];
  const ssize_t n = read(c.master, buf, sizeof buf);
  if (n <= 0) return -1;
  c.out.append(buf, static_cast<size_t>(n));
  return n;
}

// The fields of a /proc stat file after the command's name: the state is 0, utime 11 and
// stime 12.
inline std::vector<std::string> StatFields(const std::string& file) {
  std::ifstream in(file);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream words(all.substr(all.rfind(')') + 2));
  std::vector<std::string> f;
  for (std::string w; words >> w;) f.push_back(w);
  return f;
}

}  // namespace bench
