// The terminal host: the emulated PC shown in the real terminal and fed from its keyboard
// and mouse. Frames go out at most about sixty times a second: from the program's thread
// when it presents or waits, and, while it works without waiting, from a presenter thread
// that takes a frame of video memory every sixtieth of a second, so working banners and
// progress bars are seen as they are drawn. One lock owns the terminal: a frame is written
// whole, in one write(), by whichever thread holds it. A program waiting for input sleeps
// in poll() until input, a resize, the end of a pending escape sequence or its own
// deadline; the presenter sleeps then too. It does not sleep in the wait that gave it
// input nor in the one after (it acts on what came first), nor when it did file work since
// its last key read (it works between its key reads). The terminal is put back on every
// way out, signals and crashes included. The host is the one owner of the signals: a
// program that must not leave a file behind when it is ended from outside lists it
// (dos::DeleteIfEndedHere), and installs no handler of its own.
#pragma once
#include <termios.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/escape_decoder.h"
#include "platform/host/ncurses_display.h"
#include "platform/host/screen_frame.h"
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
  // The machine whose screen is shown: the presenter starts, and shows its work from now
  // on. `continued`: the terminal shows the machine's screen already (handed over by the
  // previous program); it is taken as shown, and the program's first frame goes out at
  // once.
  void Attach(pc::Machine& machine, bool continued);
  // Puts the terminal back as it was found.
  void Close();
  // Shows the machine's screen now, whatever the frame rate.
  void Flush(pc::Machine& machine);
  // Sends what is still to be shown and leaves the terminal as it is, for the next program
  // of a chain to carry on with.
  void HandOver(pc::Machine& machine);
  // Why Open refused the terminal it found, for the user; empty when it found none.
  const std::string& refusal() const { return display_.refusal(); }
  const termios& shellModes() const { return shellModes_; }
  bool hasShellModes() const { return hasShellModes_; }

  double Now() override;
  void Present(pc::Machine& machine) override;
  void Pump(pc::Machine& machine, int waitMs) override;
  void AwaitInput(pc::Machine& machine, int pollMs, double untilSeconds) override;
  void Bell() override;

  // Frames sent to the terminal so far (each one write()).
  uint64_t framesSent() const { return display_.writes(); }

 private:
  void Wait(pc::Machine& machine, double untilSeconds);
  // Sends a frame now. True when anything was sent. The caller holds the terminal lock, or
  // has stopped the presenter, the only other thread that draws (HandOver does that, and
  // draws without the lock).
  bool DrawNow(pc::Machine& machine);
  // A resize or a continue after a stop, seen through the wake pipe (the lock held):
  // true when the screen is to be drawn again.
  bool TakeWakes();
  // The presenter: started by Attach, stopped before the terminal is handed on or closed.
  void StartPresenter();
  void StopPresenter();
  void PresenterLoop();
  // The program works (the presenter's clock runs) or waits (it stops).
  void Working(bool working);
  // Queued events into the keyboard buffer and the mouse driver; true when the program was
  // given anything.
  bool Deliver(pc::Machine& machine);
  void ReadInput(pc::Machine& machine);
  // Decoded events into the queue.
  void Take(pc::Machine& machine, const std::vector<TerminalEvent>& events);
  void SetRestoreSequence();
  void KeyReportsOff();
  void InstallSignals();
  void RemoveSignals();

  std::mutex terminal_;  // held while the display is used
  NcursesDisplay display_;
  Frame frame_;
  pc::Machine* machine_ = nullptr;
  std::thread presenter_;
  int tickFd_ = -1;  // the presenter's clock (a timerfd), running while the program works
  int stopFd_ = -1;  // tells the presenter to end (an eventfd)
  EscapeDecoder decoder_;
  std::deque<TerminalEvent> queue_;  // decoded, waiting for room in the keyboard buffer
  termios shellModes_{};
  bool hasShellModes_ = false;
  // Alt from a terminal that sends only "Esc letter": announced (the bit down, the key still
  // to come), down (the key in the buffer), up.
  enum class Alt : uint8_t { kUp, kAnnounced, kDown };
  Alt alt_ = Alt::kUp;
  uint64_t pumps_ = 0;            // waits so far
  uint64_t heldAt_ = 0;           // the wait whose delivery ended early
  bool deliveredBefore_ = false;  // the last wait gave the program something
  bool deferred_ = false;
  double lastDraw_ = -1;
  double lastByte_ = 0;
  double lastBell_ = -1;
  uint64_t fileOperations_ = 0;  // the DOS file operations at the last key wait
};

}  // namespace host
