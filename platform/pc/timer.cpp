// The timer tick counter.
#include "platform/pc/timer.h"

#include <cmath>
#include <ctime>

#include "platform/pc/bios_data.h"

namespace pc {

// Derives ticks from elapsed clock seconds and stores them in the BIOS data area, where Ticks
// reads them back. Start sets the base that Sync and SecondsAt count from, so it has to come
// first.
Timer::Timer(Memory& memory) : memory_(memory) {}

void Timer::Start(double nowSeconds, uint32_t ticksAtStart) {
  startSeconds_ = nowSeconds;
  startTicks_ = ticksAtStart;
  memory_.write32(bda::kSegment, bda::kTimerTicks, ticksAtStart);
}

void Timer::Sync(double nowSeconds) {
  double elapsed = nowSeconds - startSeconds_;
  if (elapsed < 0) elapsed = 0;
  // Counting from the start instead of adding per call keeps rounding from building up: 10 seconds
  // give floor(182.065) = 182 ticks.
  uint32_t ticks = startTicks_ + static_cast<uint32_t>(std::floor(elapsed * kTicksPerSecond));
  // The counter only moves forward, whatever a program wrote into it.
  if (ticks > Ticks()) memory_.write32(bda::kSegment, bda::kTimerTicks, ticks);
}

uint32_t Timer::Ticks() const { return memory_.read32(bda::kSegment, bda::kTimerTicks); }

double Timer::SecondsAt(uint32_t ticks) const {
  // Subtracting as doubles lets a tick before the start give an earlier time instead of wrapping.
  return startSeconds_ + (static_cast<double>(ticks) - startTicks_) / kTicksPerSecond;
}

uint32_t TicksSinceMidnight() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  return static_cast<uint32_t>(seconds * Timer::kTicksPerSecond);
}

}  // namespace pc
