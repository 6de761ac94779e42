// The timer tick counter at 0040:006C: 18.2065 ticks a second from the host's monotonic
// clock, starting from the ticks since midnight when the machine started, and never
// wrapping at midnight (a double-click test compares raw ticks).
#pragma once
#include <cstdint>

#include "platform/pc/memory.h"

namespace pc {

class Timer {
 public:
  static constexpr double kTicksPerSecond = 18.2065;

  explicit Timer(Memory& memory);
  // Starts counting at `ticksAtStart` when the clock reads `nowSeconds`.
  void Start(double nowSeconds, uint32_t ticksAtStart);
  // Brings 0040:006C up to date for the clock reading `nowSeconds`.
  void Sync(double nowSeconds);
  uint32_t Ticks() const;
  // Seconds of clock time at which the counter reaches `ticks`.
  double SecondsAt(uint32_t ticks) const;

 private:
  Memory& memory_;
  double startSeconds_ = 0;
  uint32_t startTicks_ = 0;
};

// Ticks since local midnight for the wall clock now.
uint32_t TicksSinceMidnight();

}  // namespace pc
