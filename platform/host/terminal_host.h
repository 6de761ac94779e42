// The terminal host: the emulated PC shown in the real terminal and fed from its keyboard
// and mouse. Present draws at most about sixty times a second (a later Present or Pump
// catches up); Pump waits in poll() for terminal input, a resize or the end of a pending
// escape sequence, so a program idling in a key read costs next to nothing. The terminal
// is put back on every way out, signals and crashes included.
#pragma once
#include <termios.h>

#include <deque>
#include <vector>

#include "platform/host/escape_decoder.h"
#include "platform/host/ncurses_display.h"
#include "platform/pc/machine.h"

namespace host {

class TerminalHost : public pc::HostLink {
 public:
  static constexpr double kMinFrameSeconds = 1.0 / 60;

  TerminalHost();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes over the terminal on standard input and output. `shellModes`: the terminal modes
  // to restore at the end (those the first program of a chain found); null to take the
  // current ones. `continued`: the terminal already shows the screen. `colours`: the adapter
  // is a colour one. False when there is no terminal.
  bool Open(const termios* shellModes, bool continued, bool colours);
  // Puts the terminal back as it was found.
  void Close();
  // Shows the machine's screen now, whatever the frame rate.
  void Flush(pc::Machine& machine);
  // Sends what is still to be shown and leaves the terminal as it is, for the next program
  // of a chain to carry on with.
  void HandOver(pc::Machine& machine);
  const termios& shellModes() const { return shellModes_; }
  bool hasShellModes() const { return hasShellModes_; }

  double Now() override;
  void Present(pc::Machine& machine) override;
  void Pump(pc::Machine& machine, int waitMs) override;
  void Bell() override;

 private:
  void Deliver(pc::Machine& machine);
  void ReadInput(pc::Machine& machine);
  void SetRestoreSequence();
  void KeyReportsOff();
  void InstallSignals();
  void RemoveSignals();

  NcursesDisplay display_;
  EscapeDecoder decoder_;
  std::deque<TerminalEvent> queue_;  // decoded, waiting for room in the keyboard buffer
  termios shellModes_{};
  bool hasShellModes_ = false;
  // Alt from a terminal that sends only "Esc letter": the Alt bit goes down one pump before
  // the key arrives, so a program that looks at the bit and then reads sees Alt held with
  // its key, and goes up once the key has been read.
  enum class Alt : uint8_t { kUp, kAnnounced, kDown };
  Alt alt_ = Alt::kUp;
  uint64_t pumps_ = 0;
  uint64_t altAnnouncedAt_ = 0;
  bool deferred_ = false;
  double lastDraw_ = -1;
  double lastByte_ = 0;
  double lastBell_ = -1;
};

}  // namespace host
