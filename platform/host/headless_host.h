// The headless host: the same emulated PC with keys and mouse events from a script and the
// shown screen read back as cells. Its clock is virtual: it stands still while the program
// works and moves on when the program idles or the script says to wait, so tests that count
// ticks do not depend on wall time. A program that keeps polling after the script has run
// out for an hour of virtual time gets ScriptExhausted thrown, rather than a hung test.
#pragma once
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/pc/machine.h"

namespace host {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("headless host: the script ran out of input") {}
};

class HeadlessHost : public pc::HostLink {
 public:
  double Now() override { return now_; }
  void Present(pc::Machine&) override { ++presents_; }
  void Pump(pc::Machine& machine, int waitMs) override;
  void Bell() override { ++bells_; }

  // Script, delivered one event per pump in order.
  // A key as the keyboard BIOS gives it: character and scan code (scan looked up for
  // ordinary characters when 0).
  HeadlessHost& Key(uint8_t character, uint8_t scan = 0);
  HeadlessHost& Text(std::string_view text);   // ordinary keys, one per character
  HeadlessHost& Extended(uint8_t scan);         // character 0 and a scan code (F1 59, Up 72 ...)
  HeadlessHost& Enter() { return Key(13, 0x1C); }
  HeadlessHost& Esc() { return Key(27, 0x01); }
  // The mouse moves to a cell (1-based row and column) with these buttons held
  // (bit 0 left, 1 right, 2 middle).
  HeadlessHost& Mouse(int row, int column, int buttons = 0);
  HeadlessHost& MousePixels(int x, int y, int buttons = 0);
  // Sets or clears shift-flag bits of 0040:0017 (the Alt bit 08h, say).
  HeadlessHost& Flags(uint8_t mask, bool on);
  // Lets `ticks` timer ticks pass before the next event.
  HeadlessHost& WaitTicks(int ticks);

  size_t Pending() const { return script_.size(); }
  void Advance(double seconds) { now_ += seconds; }
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  double idleLimitSeconds = 3600;

 private:
  struct Event {
    enum Kind { kKey, kMouse, kFlags, kWait } kind;
    uint16_t key = 0;
    int x = 0, y = 0, buttons = 0;
    uint8_t mask = 0;
    bool on = false;
    int ticks = 0;
  };
  std::deque<Event> script_;
  double now_ = 1000.0;
  double idleAfterScript_ = 0;
  int bells_ = 0;
  int presents_ = 0;
};

// A ready machine for a test: a machine of the given adapter on a headless host, set as the
// current machine for the fixture's lifetime.
class HeadlessPc {
 public:
  explicit HeadlessPc(int adapterCode = 7, bool mouse = true);
  ~HeadlessPc();
  HeadlessPc(const HeadlessPc&) = delete;
  HeadlessPc& operator=(const HeadlessPc&) = delete;

  pc::Machine& machine() { return *machine_; }
  HeadlessHost& host() { return host_; }

  // Read-back of the shown screen, 1-based row and column.
  uint8_t Char(int row, int column) const;
  uint8_t Attr(int row, int column) const;
  // The characters of a row, columns `first` to `last`.
  std::string RowText(int row, int first = 1, int last = 80) const;

 private:
  HeadlessHost host_;
  std::unique_ptr<pc::Machine> machine_;
};

// The scan code the PC keyboard gives an ordinary character (0 when it has none).
uint8_t ScanCodeForCharacter(uint8_t character);

}  // namespace host
