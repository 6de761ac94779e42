// The emulated PC.
#include "platform/pc/machine.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/pc/bios_data.h"

namespace pc {
namespace {

// Joins the emulated devices to one memory and to an optional host that supplies the clock, the
// display and the input. Without a host, the steady clock and plain sleeping take its place. Both
// waits, Idle and AwaitInput, show the screen before they block and sync the timer afterwards. Now
// records that the program looked at the clock, and that record decides whether AwaitInput gets a
// deadline.
Machine* current = nullptr;
std::atomic<uint64_t> nextSerial{1};

constexpr uint16_t kPortTimer2 = 0x42;
constexpr uint16_t kPortTimerControl = 0x43;
constexpr uint16_t kPortB = 0x61;
constexpr uint16_t kPortMonoStatus = 0x3BA;
constexpr uint16_t kPortColourStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 0x01;
constexpr uint8_t kVerticalRetraceBit = 0x08;
constexpr uint8_t kHerculesRetraceBit = 0x80;

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Machine::Machine(const MachineProfile& profile)
    : profile_(profile),
      video_(memory_, profile),
      keyboard_(memory_),
      timer_(memory_),
      serial_(nextSerial++) {
  memory_.write16(bda::kSegment, bda::kPrinterPorts, 0x378);
  SetMouseInstalled(profile.mouse);
  mouse_.SetScreenRows(25);
  timer_.Start(SteadySeconds(), TicksSinceMidnight());
  speaker_.onSound = [this] {
    // The host is looked up when the sound starts, so one attached later is heard too. The
    // callback holds `this`, so the machine must stay at its address.
    if (host_) host_->Bell();
  };
}

void Machine::SetMouseInstalled(bool installed) {
  mouse_.SetInstalled(installed);
  // Programs commonly take a zero vector to mean that no mouse driver is present.
  memory_.write16(0, bda::kIvtMouseOffset, installed ? 0x0010 : 0);
  memory_.write16(0, bda::kIvtMouseSegment, installed ? 0xC800 : 0);
}

bool Machine::SetRows(int rows) {
  if (!video_.SetRows(rows)) return false;
  mouse_.SetScreenRows(video_.Rows());
  return true;
}

void Machine::AttachHost(HostLink* host) {
  host_ = host;
  // The two clocks may count from different origins, so the tick count is carried over and the
  // timer restarted on the new clock.
  uint32_t ticks = timer_.Ticks();
  timer_.Start(host_ ? host_->Now() : SteadySeconds(), ticks);
}

double Machine::Now() {
  clockRead_ = true;
  return host_ ? host_->Now() : SteadySeconds();
}

uint32_t Machine::Ticks() {
  timer_.Sync(Now());
  return timer_.Ticks();
}

void Machine::AwaitInput(int pollMs) {
  if (!host_) {
    Idle(pollMs);
    return;
  }
  double until = std::numeric_limits<double>::infinity();
  // Taken from the timer directly: the deadline is the tick after the last one synced.
  if (clockRead_) until = timer_.SecondsAt(timer_.Ticks() + 1);
  host_->Present(*this);
  host_->AwaitInput(*this, pollMs, until);
  clockRead_ = false;
  // Asks the host, not Now(), which would set clockRead_ again and give the next wait a deadline
  // the program never caused.
  timer_.Sync(host_->Now());
}

void Machine::Present() {
  if (host_) host_->Present(*this);
}

void Machine::Idle(int waitMs) {
  if (host_) {
    host_->Present(*this);
    host_->Pump(*this, waitMs);
  } else if (waitMs > 0) {
    // No host to wait for input on: a polling loop still must not burn a core.
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  }
  timer_.Sync(host_ ? host_->Now() : SteadySeconds());
  clockRead_ = false;
}

uint8_t Machine::In(uint16_t port) {
  ++portReads_;
  switch (port) {
    case kPortColourStatus:
      // Both bits flip on each read (09h, 00h, 09h...), so a loop waiting for either edge of the
      // retrace ends within a few reads.
      retraceToggle_ ^= kRetraceBit | kVerticalRetraceBit;
      return retraceToggle_;
    case kPortMonoStatus:
      // On other adapters the byte stays 0, so a program watching bit 7 for changes sees none.
      if (profile_.herculesRetrace) herculesToggle_ ^= kHerculesRetraceBit;
      return herculesToggle_;
    case kPortB:
      return speaker_.PortB();
    default:
      return 0xFF;
  }
}

void Machine::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kPortTimerControl: speaker_.OutControl(value); break;
    case kPortTimer2: speaker_.OutDivisor(value); break;
    // Ticks() also marks the clock as read, so with a host the next AwaitInput has a deadline.
    case kPortB: speaker_.OutPortB(value, Ticks()); break;
    default: break;
  }
}

ShownCell Machine::Shown(int row, int column) const {
  // Two bytes a cell, 80 cells a row: row 1, column 2 lies 164 bytes into the page.
  uint32_t addr = video_.ActivePageAddress() + static_cast<uint32_t>((row * 80 + column) * 2);
  uint16_t cell = memory_.readLinear16(addr);
  const PointerLook pointer = mouse_.Look();
  if (pointer.visible && pointer.row == row && pointer.column == column) cell = pointer.Cell(cell);
  return {static_cast<uint8_t>(cell), static_cast<uint8_t>(cell >> 8)};
}

Machine& M() { return *current; }
void SetMachine(Machine* machine) { current = machine; }
bool HasMachine() { return current != nullptr; }

}  // namespace pc
