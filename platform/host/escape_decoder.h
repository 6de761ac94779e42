// Terminal input decoding: the bytes a terminal sends (the key sequences of xterm, tmux and
// screen, rxvt and the Linux console, UTF-8 text, xterm SGR mouse reports) turned into the
// (character, scan code) words of the PC keyboard BIOS and into mouse moves. It keeps an
// incomplete sequence across reads; the caller ends one with Expire when no more bytes came
// in time, which is how a lone Esc is told from the start of a sequence. Terminals that
// offer the progressive keyboard reports ("CSI key ; modifiers : event u") also tell presses
// from releases and the lock keys' state; those reports are decoded too.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct TerminalEvent {
  // kShift: the shift and lock keys' state as the terminal reported it (key release
  // reports); kProtocol: the terminal answered that it can send such reports.
  enum Kind : uint8_t { kKey, kMouse, kShift, kProtocol };
  Kind kind = kKey;
  uint16_t key = 0;   // kKey: (scan << 8) | character
  bool alt = false;   // kKey: typed with Alt held
  int column = 0;     // kMouse: 0-based cell
  int row = 0;
  int buttons = 0;    // kMouse: held buttons, bit 0 left, 1 right, 2 middle
  uint8_t flags = 0;  // kShift: bits of the BIOS shift flags byte 0040:0017
  uint8_t known = 0;  // kShift: which of those bits the report gives
};

// A control sequence's parameters, each with its sub-parameters; -1 for an empty one.
struct CsiParams {
  std::vector<std::vector<int>> p;
  int Get(size_t n, int dflt, size_t sub = 0) const {
    return n < p.size() && sub < p[n].size() && p[n][sub] >= 0 ? p[n][sub] : dflt;
  }
};

class EscapeDecoder {
 public:
  // How long an Esc may wait for the rest of a sequence; longer for a sequence already
  // begun, which only a slow link splits.
  static constexpr int kLoneEscMs = 40;
  static constexpr int kPartialSequenceMs = 400;

  // The terminal sends key reports now: the modifiers of every key sequence are the true
  // shift state.
  void SetKeyReports(bool on) { keyReports_ = on; }
  bool keyReports() const { return keyReports_; }

  // Decodes `bytes` after whatever was pending; complete events are appended to `out`.
  void Feed(std::string_view bytes, std::vector<TerminalEvent>& out);
  // Milliseconds after the last byte to wait before Expire; -1 when nothing is pending.
  int PendingTimeoutMs() const;
  // No more bytes came: a lone Esc becomes the Esc key, Esc and one byte an Alt key, any
  // longer incomplete sequence is dropped.
  void Expire(std::vector<TerminalEvent>& out);

 private:
  // Decodes one event at the start of pending_; returns the bytes used, 0 when incomplete.
  size_t DecodeOne(std::vector<TerminalEvent>& out);
  size_t DecodeCsi(std::vector<TerminalEvent>& out);
  void DecodeCsiKey(char final, const CsiParams& params, std::vector<TerminalEvent>& out);
  void DecodeKeyReport(const CsiParams& params, std::vector<TerminalEvent>& out);
  size_t DecodeSs3(std::vector<TerminalEvent>& out);
  size_t DecodeUtf8(std::vector<TerminalEvent>& out);
  void Mouse(int code, int x, int y, bool release, std::vector<TerminalEvent>& out);
  static void ShiftReport(int modifiers, std::vector<TerminalEvent>& out);

  std::string pending_;
  int mouseButtons_ = 0;
  bool keyReports_ = false;
  bool discarding_ = false;  // in the rest of an overlong sequence
};

// Asks the terminal whether it offers the progressive keyboard reports; the answer comes
// as a kProtocol event. kKeyReportsOn turns them on (keys told apart, press and release,
// every key as a report, with its text); kKeyReportsOff turns them off again.
constexpr const char* kKeyReportsQuery = "\x1b[?u";
constexpr const char* kKeyReportsOn = "\x1b[>27u";
constexpr const char* kKeyReportsOff = "\x1b[<u";

// The BIOS key of an ordinary byte from the terminal (printable, control, Backspace 127).
uint16_t KeyForByte(uint8_t b);
// The BIOS key of Alt and that byte (ESC prefix), 0 when there is none.
uint16_t AltKeyForByte(uint8_t b);

}  // namespace host
