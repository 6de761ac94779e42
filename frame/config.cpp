// Reading the configuration hand-over file VELMCONF.CNF.
#include "frame/config.h"

#include <cmath>

#include "platform/console/console.h"
#include "primitives/strings.h"

namespace frame {

void ReadConfig(ProgramConfig& config) {
  console::TextFile file;
  file.Open(kConfigFile, console::FileMode::kInput);
  if (!file.Eof()) {
    config.ConfigTitle = file.ReadLine();
    config.ignoredLine = file.ReadLine();  // lines a shorter file lacks read as empty
    config.capacityText = file.ReadLine();
  }
  file.Close();
  config.ConfigTitle = prim::TrimRightBlanks(config.ConfigTitle);
}

int16_t PickCapacityFrom(const std::string& capacityText) {
  // A capacity of 0 or below would give the lists no room at all, and a large one would
  // outgrow them: both are taken as the capacity the main menu writes.
  double value = std::nearbyint(console::Val(capacityText));
  if (!(value >= 1 && value <= kMaxPickCapacity)) return kMaxPickCapacity;
  return static_cast<int16_t>(value);
}

}  // namespace frame
