// The monochrome tests the layers above ask: "/B" on the command line and the display's
// controller.
#include "widgets/screen_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/console.h"
#include "platform/host/headless_host.h"

namespace {

// `requested` is the answer expected from the command line alone, `look` the one from the switch
// or the display's controller. The monochrome adapter without a switch is the case where the two
// differ.
struct LookCase {
  const char* name;
  int adapter;
  const char* commandLine;
  bool requested, look;
};

TEST(MonochromeLook, SlashBOrAMonochromeControllerEither) {
  const LookCase cases[] = {
      {"colour VGA, no switch", 7, "", false, false},
      {"colour VGA, /B among others", 7, "ALL /B", true, true},
      {"colour VGA, lower-case /b is no switch", 7, "/b", false, false},
      {"monochrome adapter, no switch", 1, "", false, true},
      {"VGA on a monochrome display, /B", 6, "/B", true, true},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::HeadlessPc pc(c.adapter);
    console::SetCommandLine(c.commandLine);
    EXPECT_EQ(widgets::MonochromeRequested(), c.requested);
    EXPECT_EQ(widgets::MonochromeLook(), c.look);
  }
  // The command line is not tied to the PC built in the loop, so it is emptied here to keep "/B"
  // from reaching tests that run later.
  console::SetCommandLine("");
}

}  // namespace
