// Terminal input decoding.
#include "platform/host/escape_decoder.h"

#include <array>

#include "platform/host/headless_host.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/cp437.h"
#include "platform/pc/keyboard_bios.h"

namespace host {
namespace {

constexpr uint8_t kEsc = 0x1B;
// The longest sequence we wait for; a longer one that has not ended is noise and dropped.
constexpr size_t kMaxSequence = 128;

// The keys that terminals send as sequences, and their scan codes by modifier.
enum class Special : uint8_t {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kCount
};

struct SpecialScans {
  uint8_t plain, shift, ctrl, alt;
};

// Enhanced-keyboard BIOS scan codes; one row a key, in the order of Special.
constexpr std::array<SpecialScans, static_cast<size_t>(Special::kCount)> kSpecialScans = {{
    {72, 72, 141, 152},    // Up
    {80, 80, 145, 160},    // Down
    {77, 77, 116, 157},    // Right
    {75, 75, 115, 155},    // Left
    {71, 71, 119, 151},    // Home
    {79, 79, 117, 159},    // End
    {73, 73, 132, 153},    // PgUp
    {81, 81, 118, 161},    // PgDn
    {82, 82, 146, 162},    // Ins
    {83, 83, 147, 163},    // Del
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
}};

// "ESC [ n ~" forms: the number and its key (xterm, tmux, rxvt, Linux console).
struct TildeKey {
  int number;
  Special key;
};
constexpr std::array<TildeKey, 20> kTildeKeys = {{
    {1, Special::kHome}, {2, Special::kIns}, {3, Special::kDel}, {4, Special::kEnd},
    {5, Special::kPgUp}, {6, Special::kPgDn}, {7, Special::kHome}, {8, Special::kEnd},
    {11, Special::kF1}, {12, Special::kF2}, {13, Special::kF3}, {14, Special::kF4},
    {15, Special::kF5}, {17, Special::kF6}, {18, Special::kF7}, {19, Special::kF8},
    {20, Special::kF9}, {21, Special::kF10}, {23, Special::kF11}, {24, Special::kF12},
}};
// Shift with F3 to F10 on the Linux console and rxvt, which number them on from F11 and F12
// (so Shift-F1 and Shift-F2 read as F11 and F12 there).
constexpr std::array<TildeKey, 8> kShiftedTildeKeys = {{
    {25, Special::kF3}, {26, Special::kF4}, {28, Special::kF5}, {29, Special::kF6},
    {31, Special::kF7}, {32, Special::kF8}, {33, Special::kF9}, {34, Special::kF10},
}};

// Final letters of "ESC [ ... X" and "ESC O X" that name a key.
struct LetterKey {
  char letter;
  Special key;
};
constexpr std::array<LetterKey, 10> kLetterKeys = {{
    {'A', Special::kUp}, {'B', Special::kDown}, {'C', Special::kRight}, {'D', Special::kLeft},
    {'H', Special::kHome}, {'F', Special::kEnd}, {'P', Special::kF1}, {'Q', Special::kF2},
    {'R', Special::kF3}, {'S', Special::kF4},
}};

// xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl); key reports add 64 Caps Lock
// and 128 Num Lock.
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModCapsLock = 64, kModNumLock = 128;
constexpr uint8_t kShiftBits = pc::bda::kRightShift | pc::bda::kLeftShift | pc::bda::kCtrl | pc::bda::kAlt |
                               pc::bda::kCapsLock | pc::bda::kNumLock;

// Key reports of the modifier keys themselves, and the modifier each stands for.
struct ModifierKey {
  int code;
  int modifier;
};
constexpr std::array<ModifierKey, 6> kModifierKeys = {{
    {57441, kModShift}, {57447, kModShift},  // left and right Shift
    {57442, kModCtrl}, {57448, kModCtrl},    // left and right Ctrl
    {57443, kModAlt}, {57449, kModAlt},      // left and right Alt
}};

// Key reports ("CSI code u") of keys that have a BIOS scan code: the keypad's own codes.
struct ReportKey {
  int code;
  Special key;
};
constexpr std::array<ReportKey, 10> kReportKeys = {{
    {57417, Special::kLeft}, {57418, Special::kRight}, {57419, Special::kUp}, {57420, Special::kDown},
    {57421, Special::kPgUp}, {57422, Special::kPgDn}, {57423, Special::kHome}, {57424, Special::kEnd},
    {57425, Special::kIns}, {57426, Special::kDel},
}};

TerminalEvent SpecialEvent(Special key, int modifiers) {
  const SpecialScans& s = kSpecialScans[static_cast<size_t>(key)];
  uint8_t scan = s.plain;
  if (modifiers & kModCtrl)
    scan = s.ctrl;
  else if (modifiers & kModAlt)
    scan = s.alt;
  else if (modifiers & kModShift)
    scan = s.shift;
  TerminalEvent e;
  e.key = pc::KeyWord(0, scan);
  e.alt = (modifiers & kModAlt) != 0;
  return e;
}

TerminalEvent KeyEvent(uint16_t key, bool alt = false) {
  TerminalEvent e;
  e.key = key;
  e.alt = alt;
  return e;
}

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The key of an "ESC [ n ~" number with the modifiers; false when the number names none.
bool TildeEvent(int number, int modifiers, std::vector<TerminalEvent>& out) {
  for (const auto& k : kTildeKeys)
    if (k.number == number) {
      out.push_back(SpecialEvent(k.key, modifiers & 7));
      return true;
    }
  for (const auto& k : kShiftedTildeKeys)
    if (k.number == number) {
      out.push_back(SpecialEvent(k.key, (modifiers & 7) | kModShift));
      return true;
    }
  return false;
}

// The digits of s from `at`, when "$" follows them: rxvt's form of a key with Shift
// ("ESC [ 3 $" for Shift-Del). Returns the index of the "$", or 0 when the form is not this.
size_t RxvtShiftedKeyEnd(const std::string& s, size_t at, int& number) {
  number = 0;
  size_t i = at;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && i - at < 5; ++i) number = number * 10 + (s[i] - '0');
  return (i > at && i < s.size() && s[i] == '$') ? i : 0;
}

// Scans a control sequence's parameters from s[i]: ";" between parameters, ":" between
// sub-parameters, -1 for an empty one. Returns the index of the first byte after them.
size_t ScanParams(const std::string& s, size_t i, CsiParams& params) {
  params.p.assign(1, std::vector<int>(1, -1));
  for (; i < s.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    if (b >= '0' && b <= '9') {
      int& v = params.p.back().back();
      v = (v < 0 ? 0 : v) * 10 + (b - '0');
      if (v > 10000000) v = 10000000;
    } else if (b == ';') {
      params.p.emplace_back(1, -1);
    } else if (b == ':') {
      params.p.back().push_back(-1);
    } else if (b < 0x20 || b > 0x2F) {
      break;  // intermediate bytes 20h-2Fh are skipped: no key of ours has them
    }
  }
  return i;
}

}  // namespace

uint16_t KeyForByte(uint8_t b) {
  switch (b) {
    case 0: return pc::KeyWord(0, 0x03);       // Ctrl-@
    case 8:
    case 127: return pc::KeyWord(8, 0x0E);     // Backspace, as either form arrives
    case 10: return pc::KeyWord(10, 0x1C);     // Ctrl-Enter
    case 28: return pc::KeyWord(28, 0x2B);     // Ctrl-backslash
    case 29: return pc::KeyWord(29, 0x1B);     // Ctrl-]
    case 30: return pc::KeyWord(30, 0x07);     // Ctrl-^
    case 31: return pc::KeyWord(31, 0x0C);     // Ctrl-_
    default: return pc::KeyWord(b, ScanCodeForCharacter(b));
  }
}

uint16_t AltKeyForByte(uint8_t b) {
  if (b >= '1' && b <= '9') return pc::KeyWord(0, static_cast<uint8_t>(0x78 + (b - '1')));
  switch (b) {
    case '0': return pc::KeyWord(0, 0x81);
    case '-': return pc::KeyWord(0, 0x82);
    case '=': return pc::KeyWord(0, 0x83);
    case 127:
    case 8: return pc::KeyWord(0, 0x0E);   // Alt-Backspace
    case 13: return pc::KeyWord(0, 0x1C);  // Alt-Enter
    default: break;
  }
  if (b > ' ' && b < 127) {
    uint8_t scan = ScanCodeForCharacter(b);
    if (scan != 0) return pc::KeyWord(0, scan);
  }
  return 0;
}

void EscapeDecoder::Feed(std::string_view bytes, std::vector<TerminalEvent>& out) {
  pending_.append(bytes);
  size_t used = 0;
  while (!pending_.empty()) {
    if (discarding_) {
      // The rest of an overlong sequence, up to and with its final byte.
      size_t n = 0;
      while (n < pending_.size() && static_cast<uint8_t>(pending_[n]) >= 0x20 &&
             static_cast<uint8_t>(pending_[n]) <= 0x3F)
        ++n;
      if (n < pending_.size()) {
        discarding_ = false;
        if (IsFinal(static_cast<uint8_t>(pending_[n]))) ++n;
      }
      pending_.erase(0, n);
      continue;
    }
    if ((used = DecodeOne(out)) == 0) break;
    pending_.erase(0, used);
  }
}

int EscapeDecoder::PendingTimeoutMs() const {
  if (pending_.empty()) return -1;
  return pending_ == "\x1b" ? kLoneEscMs : kPartialSequenceMs;
}

void EscapeDecoder::Expire(std::vector<TerminalEvent>& out) {
  if (pending_.size() == 1 && static_cast<uint8_t>(pending_[0]) == kEsc) {
    out.push_back(KeyEvent(pc::KeyWord(27, 0x01)));
  } else if (pending_.size() == 2 && static_cast<uint8_t>(pending_[0]) == kEsc) {
    // "ESC [" or "ESC O" with nothing after it: Alt and that key.
    uint16_t k = AltKeyForByte(static_cast<uint8_t>(pending_[1]));
    if (k != 0) out.push_back(KeyEvent(k, true));
  }
  pending_.clear();
}

size_t EscapeDecoder::DecodeOne(std::vector<TerminalEvent>& out) {
  const uint8_t b = static_cast<uint8_t>(pending_[0]);
  if (b >= 0x80) return DecodeUtf8(out);
  if (b != kEsc) {
    out.push_back(KeyEvent(KeyForByte(b)));
    return 1;
  }
  if (pending_.size() < 2) return 0;
  const uint8_t c = static_cast<uint8_t>(pending_[1]);
  if (c == '\t') {
    // ESC TAB: Shift-Tab as the Linux console sends it.
    out.push_back(KeyEvent(pc::KeyWord(0, 15)));
    return 2;
  }
  if (c == '[') return DecodeCsi(out);
  if (c == 'O') return DecodeSs3(out);
  if (c == kEsc || c >= 0x80) {
    // Esc pressed twice, or before text: the first is a key of its own.
    out.push_back(KeyEvent(pc::KeyWord(27, 0x01)));
    return 1;
  }
  uint16_t alt = AltKeyForByte(c);
  if (alt != 0) {
    out.push_back(KeyEvent(alt, true));
  } else {
    out.push_back(KeyEvent(pc::KeyWord(27, 0x01)));
    out.push_back(KeyEvent(KeyForByte(c)));
  }
  return 2;
}

size_t EscapeDecoder::DecodeSs3(std::vector<TerminalEvent>& out) {
  if (pending_.size() < 3) return 0;
  const char f = pending_[2];
  for (const auto& k : kLetterKeys)
    if (k.letter == f) {
      out.push_back(SpecialEvent(k.key, 0));
      return 3;
    }
  switch (f) {
    case 'd': out.push_back(SpecialEvent(Special::kLeft, kModCtrl)); break;   // rxvt
    case 'c': out.push_back(SpecialEvent(Special::kRight, kModCtrl)); break;  // rxvt
    case 'a': out.push_back(SpecialEvent(Special::kUp, kModCtrl)); break;     // rxvt
    case 'b': out.push_back(SpecialEvent(Special::kDown, kModCtrl)); break;   // rxvt
    case 'M': out.push_back(KeyEvent(pc::KeyWord(13, 0x1C))); break;          // keypad Enter
    case 'w': out.push_back(SpecialEvent(Special::kHome, 0)); break;          // keypad 7
    case 'y': out.push_back(SpecialEvent(Special::kPgUp, 0)); break;          // keypad 9
    case 'q': out.push_back(SpecialEvent(Special::kEnd, 0)); break;           // keypad 1
    case 's': out.push_back(SpecialEvent(Special::kPgDn, 0)); break;          // keypad 3
    default: break;  // an unknown key is dropped
  }
  return 3;
}

size_t EscapeDecoder::DecodeCsi(std::vector<TerminalEvent>& out) {
  const std::string& s = pending_;
  size_t i = 2;
  if (i >= s.size()) return 0;
  if (s[i] == '[') {  // Linux console F1-F5: ESC [ [ A to E
    if (i + 1 >= s.size()) return 0;
    char f = s[i + 1];
    if (f >= 'A' && f <= 'E')
      out.push_back(SpecialEvent(static_cast<Special>(static_cast<int>(Special::kF1) + (f - 'A')), 0));
    return i + 2;
  }
  char prefix = 0;
  if (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '=') prefix = s[i++];
  int number = 0;
  if (prefix == 0) {
    if (size_t dollar = RxvtShiftedKeyEnd(s, i, number)) {
      TildeEvent(number, kModShift, out);
      return dollar + 1;
    }
  }
  CsiParams params;
  i = ScanParams(s, i, params);
  if (i >= s.size()) {
    if (s.size() <= kMaxSequence) return 0;
    discarding_ = true;
    return s.size();
  }
  const uint8_t f = static_cast<uint8_t>(s[i]);
  const size_t used = i + 1;
  if (!IsFinal(f)) return i;  // malformed: drop what came before the odd byte
  if (prefix == '<') {
    if (f == 'M' || f == 'm') Mouse(params.Get(0, 0), params.Get(1, 1), params.Get(2, 1), f == 'm', out);
    return used;
  }
  if (prefix == '?' && f == 'u') {
    TerminalEvent e;
    e.kind = TerminalEvent::kProtocol;
    out.push_back(e);
    return used;
  }
  if (prefix != 0) return used;  // other replies to queries: nothing typed
  if (f == 'M' && params.p.size() == 1 && params.p[0][0] < 0) {  // X10 mouse: ESC [ M b x y
    if (s.size() < used + 3) return 0;
    int code = static_cast<uint8_t>(s[used]) - 32;
    int x = static_cast<uint8_t>(s[used + 1]) - 32, y = static_cast<uint8_t>(s[used + 2]) - 32;
    Mouse(code, x, y, false, out);  // a release there names no button
    return used + 3;
  }
  if (f == 'u')
    DecodeKeyReport(params, out);
  else
    DecodeCsiKey(static_cast<char>(f), params, out);
  return used;
}

void EscapeDecoder::DecodeCsiKey(char f, const CsiParams& params, std::vector<TerminalEvent>& out) {
  const int modifiers = params.Get(1, 1) - 1;
  if (keyReports_) ShiftReport(modifiers, out);
  if (params.Get(1, 1, 1) == 3) return;  // a release
  if (f == '~' || f == '^' || f == '@') {
    // rxvt marks Ctrl with "^" and Ctrl-Shift with "@" in place of the "~".
    const int rxvt = f == '^' ? kModCtrl : f == '@' ? kModCtrl | kModShift : 0;
    TildeEvent(params.Get(0, 0), (modifiers < 0 ? 0 : modifiers) | rxvt, out);
    return;
  }
  if (f >= 'a' && f <= 'd') {  // rxvt's Shift with the arrows
    for (const auto& k : kLetterKeys)
      if (k.letter == f - 'a' + 'A') out.push_back(SpecialEvent(k.key, kModShift));
    return;
  }
  if (f == 'Z') {
    out.push_back(KeyEvent(pc::KeyWord(0, 15)));  // Shift-Tab
    return;
  }
  // Old forms put the modifier first: ESC [ 5 D for Ctrl-Left.
  int mods = (params.p.size() == 1 && params.p[0][0] > 1) ? params.p[0][0] - 1 : modifiers;
  for (const auto& k : kLetterKeys)
    if (k.letter == f) {
      out.push_back(SpecialEvent(k.key, mods < 0 ? 0 : (mods & 7)));
      return;
    }
  // focus reports and other sequences are dropped
}

void EscapeDecoder::DecodeKeyReport(const CsiParams& params, std::vector<TerminalEvent>& out) {
  const int code = params.Get(0, 0);
  int modifiers = params.Get(1, 1) - 1;
  const int event = params.Get(1, 1, 1);
  const int text = params.Get(2, 0);
  // A modifier key itself: its own bit goes with the press and comes off with the release.
  for (const auto& m : kModifierKeys)
    if (m.code == code) {
      modifiers = event == 3 ? (modifiers & ~m.modifier) : (modifiers | m.modifier);
      ShiftReport(modifiers, out);
      return;
    }
  ShiftReport(modifiers, out);
  if (event == 3) return;  // a release types nothing
  const int mods = modifiers & 7;
  for (const auto& k : kReportKeys)
    if (k.code == code) {
      out.push_back(SpecialEvent(k.key, mods));
      return;
    }
  uint16_t key = 0;
  bool alt = (mods & kModAlt) != 0;
  switch (code) {
    case 27: key = alt ? pc::KeyWord(0, 0x01) : pc::KeyWord(27, 0x01); break;
    case 13:
    case 57414: key = alt ? pc::KeyWord(0, 0x1C) : (mods & kModCtrl) ? pc::KeyWord(10, 0x1C) : pc::KeyWord(13, 0x1C); break;
    case 9: key = (mods & kModShift) ? pc::KeyWord(0, 15) : pc::KeyWord(9, 0x0F); break;
    case 127: key = alt ? pc::KeyWord(0, 0x0E) : pc::KeyWord(8, 0x0E); break;
    default: {
      if (code < 32 || code >= 57344) return;  // other function keys: none on the PC
      if (alt || (mods & kModCtrl)) {
        uint8_t base = code < 128 ? static_cast<uint8_t>(code) : 0;
        if (alt) {
          key = AltKeyForByte(base);
        } else if (base >= 'a' && base <= 'z') {
          key = KeyForByte(static_cast<uint8_t>(base - 'a' + 1));
        } else if (base == '2' || base == '@' || base == ' ') {
          key = base == ' ' ? pc::KeyWord(' ', 0x39) : KeyForByte(0);
        } else if (base == '[' || base == '\\' || base == ']' || base == '6' || base == '-') {
          static constexpr char kFrom[] = "[\\]6-";
          static constexpr uint8_t kTo[] = {27, 28, 29, 30, 31};
          uint8_t c = kTo[std::string_view(kFrom).find(static_cast<char>(base))];
          key = c == 27 ? pc::KeyWord(27, 0x1A) : KeyForByte(c);
        }
        break;
      }
      int shown = text > 0 ? text : code;
      if (text <= 0 && (mods & kModShift) && shown >= 'a' && shown <= 'z') shown -= 'a' - 'A';
      int ch = pc::UnicodeToCp437(static_cast<char32_t>(shown));
      if (ch < 0) return;
      key = ch < 128 ? KeyForByte(static_cast<uint8_t>(ch)) : pc::KeyWord(static_cast<uint8_t>(ch), 0);
    }
  }
  if (key != 0) out.push_back(KeyEvent(key, alt));
}

void EscapeDecoder::ShiftReport(int modifiers, std::vector<TerminalEvent>& out) {
  if (modifiers < 0) return;
  TerminalEvent e;
  e.kind = TerminalEvent::kShift;
  e.known = kShiftBits;
  if (modifiers & kModShift) e.flags |= pc::bda::kLeftShift;
  if (modifiers & kModCtrl) e.flags |= pc::bda::kCtrl;
  if (modifiers & kModAlt) e.flags |= pc::bda::kAlt;
  if (modifiers & kModCapsLock) e.flags |= pc::bda::kCapsLock;
  if (modifiers & kModNumLock) e.flags |= pc::bda::kNumLock;
  out.push_back(e);
}

void EscapeDecoder::Mouse(int code, int x, int y, bool release, std::vector<TerminalEvent>& out) {
  if (code & 64) return;  // the wheel: the mouse driver has none
  // Terminal buttons 0 left, 1 middle, 2 right; the driver's bits 0 left, 1 right, 2 middle.
  static constexpr int kDriverBit[4] = {1, 4, 2, 0};
  int bit = kDriverBit[code & 3];
  bool motion = (code & 32) != 0;
  if (release)
    mouseButtons_ &= ~bit;
  else if (!motion || bit != 0)
    mouseButtons_ |= bit;
  if ((code & 3) == 3 && !motion) mouseButtons_ = 0;  // a release that names no button
  TerminalEvent e;
  e.kind = TerminalEvent::kMouse;
  e.column = x > 0 ? x - 1 : 0;
  e.row = y > 0 ? y - 1 : 0;
  e.buttons = mouseButtons_;
  out.push_back(e);
}

size_t EscapeDecoder::DecodeUtf8(std::vector<TerminalEvent>& out) {
  const uint8_t b = static_cast<uint8_t>(pending_[0]);
  size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (len == 1) return 1;  // a stray continuation byte
  char32_t c = b & (0x3F >> (len - 1));
  for (size_t k = 1; k < len; ++k) {
    if (k >= pending_.size()) return 0;
    uint8_t cb = static_cast<uint8_t>(pending_[k]);
    if ((cb & 0xC0) != 0x80) return k;  // broken: drop the bytes before this one
    c = (c << 6) | (cb & 0x3F);
  }
  int ch = pc::UnicodeToCp437(c);
  if (ch >= 0) out.push_back(KeyEvent(ch < 128 ? KeyForByte(static_cast<uint8_t>(ch))
                                               : pc::KeyWord(static_cast<uint8_t>(ch), 0)));
  return len;
}

}  // namespace host
