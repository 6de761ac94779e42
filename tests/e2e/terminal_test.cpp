// The terminal host end to end: a stand-in program in a pseudo-terminal, its screen read
// back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "platform/host/cp437.h"
#include "tests/e2e/pty_session.h"

namespace e2e {
namespace {

std::string Program(const char* name = "VTESTA") { return ProgramDir() + "/" + name; }

TEST(Terminal, IdleProgramStartsAndEndsOnAKey) {
  PtySession s(Program(), {"idle"});
  ASSERT_TRUE(s.WaitForText(1, 1, "idle ready"));
  s.Type("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
