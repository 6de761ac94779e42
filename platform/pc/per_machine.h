// State kept beside the machine by a routine of the running program (a field being edited,
// a menu's highlighted line, the console's colour). A fresh machine is a fresh program: the
// state starts again from its defaults whenever another machine has taken over since it was
// last used, so nothing of one run leaks into the next.
#pragma once
#include <cstdint>

#include "platform/pc/machine.h"

namespace pc {

template <typename T>
class PerMachine {
 public:
  // `fresh`, when given, finishes a value just started afresh with what its defaults cannot
  // know (a fact read from the new machine).
  explicit PerMachine(void (*fresh)(T&) = nullptr) : fresh_(fresh) {}

  T& Get() {
    if (HasMachine() && M().serial() != serial_) {
      value_ = T{};
      serial_ = M().serial();
      if (fresh_ != nullptr) fresh_(value_);
    }
    return value_;
  }

 private:
  T value_{};
  uint64_t serial_ = 0;
  void (*fresh_)(T&);
};

}  // namespace pc
