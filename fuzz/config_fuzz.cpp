// The configuration hand-over file VELMCONF.CNF from arbitrary bytes, read as a program's
// start-up reads it on a headless machine, its title then printed where the programs print
// it. Whatever the file says, the capacity must come out between 1 and 500 and the title
// without trailing blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "frame/config.h"
#include "frame/notice.h"
#include "frame/startup.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/host/headless_host.h"
#include "widgets/screen_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16 * 1024) return 0;
  static host::HeadlessPc pc(7);
  pc.host().idleLimitSeconds = 1e300;  // a title of bells beeps for as long as it takes
  static const fuzzsupport::FuzzScratch scratch("config_fuzz");
  scratch.Write(frame::kConfigFile, std::span<const uint8_t>(data, size));
  scratch.Enter();
  widgets::ScreenSettings settings;
  frame::ProgramConfig config;
  int16_t capacity = 0;
  frame::StartProgram(settings, config, capacity);
  scratch.Leave();
  if (capacity < 1 || capacity > frame::kMaxPickCapacity) std::abort();
  if (capacity != frame::PickCapacityFrom(config.capacityText)) std::abort();
  if (!config.ConfigTitle.empty() && config.ConfigTitle.back() == ' ') std::abort();
  frame::PrintLineAt(1, 30, config.ConfigTitle);
  return 0;
}
