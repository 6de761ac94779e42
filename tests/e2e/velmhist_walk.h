// The walk through VELMHIST's first screens to the form of a new record, for a test whose
// session shows the vehicle list: the first vehicle, the first category, every date, then ADD.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/keys.h"
#include "tests/e2e/pty_session.h"

namespace e2e {

// Fails the test (a fatal failure of this function) at the first screen that does not come.
inline void WalkToNewHistoryRecord(PtySession& s) {
  const auto addShown = [&] {
    for (int r = 1; r <= 25; ++r)
      if (s.RowText(r).find("------- ADD A RECORD ------") != std::string::npos) return true;
    return false;
  };
  s.Type(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(4, 9, "Select the category")) << s.ScreenText();
  s.Type(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(10, 18, "ENTER THE BEGINNING DATE - ")) << s.ScreenText();
  s.Type(std::string(keys::kEnter) + keys::kEnter);
  ASSERT_TRUE(s.WaitForText(15, 25, "ARE THESE DATES CORRECT ?  Y,N"));
  s.Type("Y");
  ASSERT_TRUE(s.WaitUntil(addShown)) << s.ScreenText();
  s.Type(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(4, 27, "MAINTENANCE HISTORY RECORD")) << s.ScreenText();
}

}  // namespace e2e
