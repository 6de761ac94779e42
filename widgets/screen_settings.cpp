// The monochrome tests: the user's "/B" and the display's controller.
#include "widgets/screen_settings.h"

#include <string>

#include "platform/console/console.h"
#include "primitives/video.h"

namespace widgets {

bool MonochromeRequested() { return console::CommandLine().find("/B") != std::string::npos; }

bool MonochromeLook() { return prim::MonochromeController() || MonochromeRequested(); }

}  // namespace widgets
