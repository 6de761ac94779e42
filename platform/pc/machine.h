// The emulated PC: memory, BIOS state, ports, timer, speaker, printer service and mouse
// driver, and the link to the host that shows its screen and feeds it input. The system's
// routines reach the machine through M(); main and each test fixture set it.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/pc/keyboard_bios.h"
#include "platform/pc/machine_profile.h"
#include "platform/pc/memory.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/printer_bios.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer.h"
#include "platform/pc/video_bios.h"

namespace pc {

class Machine;

// What a host (a real terminal, or the headless host of the tests) does for the machine.
class HostLink {
 public:
  virtual ~HostLink() = default;
  // Monotonic clock in seconds; the timer ticks follow it.
  virtual double Now() = 0;
  // Brings the shown screen up to date with video memory.
  virtual void Present(Machine& machine) = 0;
  // Delivers pending input into the keyboard buffer and the mouse driver, waiting up to
  // `waitMs` milliseconds for some when there is none.
  virtual void Pump(Machine& machine, int waitMs) = 0;
  // Waits for input for a program that has nothing to do until some comes: until it
  // comes, or until the clock reads `untilSeconds` (infinity: no limit). A host whose
  // clock only moves as the program idles waits `pollMs` as Pump would.
  virtual void AwaitInput(Machine& machine, int pollMs, double untilSeconds) {
    (void)untilSeconds;
    Pump(machine, pollMs);
  }
  // A short sound: the speaker started.
  virtual void Bell() {}
};

struct ShownCell {
  uint8_t character;
  uint8_t attribute;
};

class Machine {
 public:
  explicit Machine(const MachineProfile& profile);

  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  VideoBios& video() { return video_; }
  const VideoBios& video() const { return video_; }
  KeyboardBios& keyboard() { return keyboard_; }
  Timer& timer() { return timer_; }
  Speaker& speaker() { return speaker_; }
  PrinterBios& printer() { return printer_; }
  MouseDriver& mouse() { return mouse_; }
  const MouseDriver& mouse() const { return mouse_; }
  const MachineProfile& profile() const { return profile_; }

  // I/O ports: 3BAh and 3DAh status, 42h, 43h and 61h for the speaker.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  // Port reads so far (tests check that cached results touch no hardware).
  uint32_t PortReads() const { return portReads_; }

  // Distinct for every machine built in this process: state kept beside a machine (the
  // screen routines' shared record) starts afresh when a new machine takes over.
  uint64_t serial() const { return serial_; }

  // The row switch (25, 43, 50) of the video BIOS; the mouse limits follow it.
  bool SetRows(int rows);

  // Installs or removes the mouse driver (interrupt 33h vector).
  void SetMouseInstalled(bool installed);

  void AttachHost(HostLink* host);
  HostLink* host() const { return host_; }
  double Now();
  // The tick counter, brought up to date first.
  uint32_t Ticks();
  // Shows the screen and takes in input, waiting up to `waitMs` for some; without a host
  // it sleeps `waitMs`.
  void Idle(int waitMs);
  // A key read found no key: shows the screen and waits for input. A program that has read
  // the clock since its last wait is waiting for time too, and wakes at the next tick
  // (its timer deadline) at the latest; one that has not sleeps until input comes.
  // `pollMs`: the step of a host without a real clock, and without a host.
  void AwaitInput(int pollMs);
  void Present();

  // The active page as shown: video memory with the mouse pointer drawn over its cell.
  ShownCell Shown(int row, int column) const;
  int ShownRows() const { return video_.Rows(); }

 private:
  const MachineProfile& profile_;
  Memory memory_;
  VideoBios video_;
  KeyboardBios keyboard_;
  Timer timer_;
  Speaker speaker_;
  PrinterBios printer_;
  MouseDriver mouse_;
  HostLink* host_ = nullptr;
  bool clockRead_ = false;  // since the last wait for input
  uint8_t retraceToggle_ = 0;
  uint8_t herculesToggle_ = 0;
  uint32_t portReads_ = 0;
  uint64_t serial_;
};

// The machine the system's routines run on. Undefined until SetMachine.
Machine& M();
void SetMachine(Machine* machine);
bool HasMachine();

}  // namespace pc
