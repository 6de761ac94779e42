// The terminal as a program must leave it on every way out: cooked mode with echo and
// signals, the cursor shown, mouse reporting off, the main screen back.
#pragma once
#include <gtest/gtest.h>
#include <termios.h>

#include "tests/e2e/pty_session.h"

namespace e2e {

inline void ExpectTerminalRestored(const PtySession& s) {
  const termios t = s.Modes();
  EXPECT_TRUE(t.c_lflag & ICANON) << "cooked mode";
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(t.c_lflag & ISIG);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.MouseReporting());
  EXPECT_FALSE(s.AltScreen());
}

}  // namespace e2e
