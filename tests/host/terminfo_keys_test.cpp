// The key strings of the supported terminals' terminfo entries (linux, xterm, screen and
// rxvt-unicode, as infocmp gives them), each to the BIOS key a PC keyboard gives for that
// key; Shift-Tab in every form; text above 127 staying text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/escape_decoder.h"

namespace host {
namespace {

struct TerminfoKey {
  const char* terminal;
  const char* capability;
  std::string bytes;
  uint16_t key;  // (scan << 8) | character; 0: no PC key, nothing typed
};

// One row a capability; PC keys the terminal has no separate form for (Shift with a key the
// BIOS gives no code of its own, Ctrl-Shift, Alt-Shift) give the key without that shift.
const std::vector<TerminfoKey> kTerminfoKeys = {
    {"linux", "kb2", "\x1b[G", 0x0000},  // keypad centre: no key
    {"linux", "kbs", "\x7f", 0x0E08},  // Backspace
    {"linux", "kcbt", "\x1b\t", 0x0F00},  // Shift-Tab
    {"linux", "kcub1", "\x1b[D", 0x4B00},  // Left
    {"linux", "kcud1", "\x1b[B", 0x5000},  // Down
    {"linux", "kcuf1", "\x1b[C", 0x4D00},  // Right
    {"linux", "kcuu1", "\x1b[A", 0x4800},  // Up
    {"linux", "kdch1", "\x1b[3~", 0x5300},  // Del
    {"linux", "kend", "\x1b[4~", 0x4F00},  // End
    {"linux", "kf1", "\x1b[[A", 0x3B00},  // F1
    {"linux", "kf10", "\x1b[21~", 0x4400},  // F10
    {"linux", "kf11", "\x1b[23~", 0x8500},  // F11
    {"linux", "kf12", "\x1b[24~", 0x8600},  // F12
    {"linux", "kf13", "\x1b[25~", 0x5600},  // Shift-F3
    {"linux", "kf14", "\x1b[26~", 0x5700},  // Shift-F4
    {"linux", "kf15", "\x1b[28~", 0x5800},  // Shift-F5
    {"linux", "kf16", "\x1b[29~", 0x5900},  // Shift-F6
    {"linux", "kf17", "\x1b[31~", 0x5A00},  // Shift-F7
    {"linux", "kf18", "\x1b[32~", 0x5B00},  // Shift-F8
    {"linux", "kf19", "\x1b[33~", 0x5C00},  // Shift-F9
    {"linux", "kf2", "\x1b[[B", 0x3C00},  // F2
    {"linux", "kf20", "\x1b[34~", 0x5D00},  // Shift-F10
    {"linux", "kf3", "\x1b[[C", 0x3D00},  // F3
    {"linux", "kf4", "\x1b[[D", 0x3E00},  // F4
    {"linux", "kf5", "\x1b[[E", 0x3F00},  // F5
    {"linux", "kf6", "\x1b[17~", 0x4000},  // F6
    {"linux", "kf7", "\x1b[18~", 0x4100},  // F7
    {"linux", "kf8", "\x1b[19~", 0x4200},  // F8
    {"linux", "kf9", "\x1b[20~", 0x4300},  // F9
    {"linux", "khome", "\x1b[1~", 0x4700},  // Home
    {"linux", "kich1", "\x1b[2~", 0x5200},  // Ins
    {"linux", "knp", "\x1b[6~", 0x5100},  // PgDn
    {"linux", "kpp", "\x1b[5~", 0x4900},  // PgUp
    {"linux", "kspd", "\x1a", 0x2C1A},  // Ctrl-Z
    {"xterm", "kDC", "\x1b[3;2~", 0x5300},  // Shift-Del
    {"xterm", "kEND", "\x1b[1;2F", 0x4F00},  // Shift-End
    {"xterm", "kHOM", "\x1b[1;2H", 0x4700},  // Shift-Home
    {"xterm", "kIC", "\x1b[2;2~", 0x5200},  // Shift-Ins
    {"xterm", "kLFT", "\x1b[1;2D", 0x4B00},  // Shift-Left
    {"xterm", "kNXT", "\x1b[6;2~", 0x5100},  // Shift-PgDn
    {"xterm", "kPRV", "\x1b[5;2~", 0x4900},  // Shift-PgUp
    {"xterm", "kRIT", "\x1b[1;2C", 0x4D00},  // Shift-Right
    {"xterm", "ka1", "\x1bOw", 0x4700},  // keypad Home
    {"xterm", "ka3", "\x1bOy", 0x4900},  // keypad PgUp
    {"xterm", "kb2", "\x1bOu", 0x0000},  // keypad centre: no key
    {"xterm", "kbeg", "\x1bOE", 0x0000},  // keypad centre: no key
    {"xterm", "kbs", "\x7f", 0x0E08},  // Backspace
    {"xterm", "kc1", "\x1bOq", 0x4F00},  // keypad End
    {"xterm", "kc3", "\x1bOs", 0x5100},  // keypad PgDn
    {"xterm", "kcbt", "\x1b[Z", 0x0F00},  // Shift-Tab
    {"xterm", "kcub1", "\x1bOD", 0x4B00},  // Left
    {"xterm", "kcud1", "\x1bOB", 0x5000},  // Down
    {"xterm", "kcuf1", "\x1bOC", 0x4D00},  // Right
    {"xterm", "kcuu1", "\x1bOA", 0x4800},  // Up
    {"xterm", "kdch1", "\x1b[3~", 0x5300},  // Del
    {"xterm", "kend", "\x1bOF", 0x4F00},  // End
    {"xterm", "kent", "\x1bOM", 0x1C0D},  // keypad Enter
    {"xterm", "kf1", "\x1bOP", 0x3B00},  // F1
    {"xterm", "kf10", "\x1b[21~", 0x4400},  // F10
    {"xterm", "kf11", "\x1b[23~", 0x8500},  // F11
    {"xterm", "kf12", "\x1b[24~", 0x8600},  // F12
    {"xterm", "kf13", "\x1b[1;2P", 0x5400},  // Shift-F1
    {"xterm", "kf14", "\x1b[1;2Q", 0x5500},  // Shift-F2
    {"xterm", "kf15", "\x1b[1;2R", 0x5600},  // Shift-F3
    {"xterm", "kf16", "\x1b[1;2S", 0x5700},  // Shift-F4
    {"xterm", "kf17", "\x1b[15;2~", 0x5800},  // Shift-F5
    {"xterm", "kf18", "\x1b[17;2~", 0x5900},  // Shift-F6
    {"xterm", "kf19", "\x1b[18;2~", 0x5A00},  // Shift-F7
    {"xterm", "kf2", "\x1bOQ", 0x3C00},  // F2
    {"xterm", "kf20", "\x1b[19;2~", 0x5B00},  // Shift-F8
    {"xterm", "kf21", "\x1b[20;2~", 0x5C00},  // Shift-F9
    {"xterm", "kf22", "\x1b[21;2~", 0x5D00},  // Shift-F10
    {"xterm", "kf23", "\x1b[23;2~", 0x8700},  // Shift-F11
    {"xterm", "kf24", "\x1b[24;2~", 0x8800},  // Shift-F12
    {"xterm", "kf25", "\x1b[1;5P", 0x5E00},  // Ctrl-F1
    {"xterm", "kf26", "\x1b[1;5Q", 0x5F00},  // Ctrl-F2
    {"xterm", "kf27", "\x1b[1;5R", 0x6000},  // Ctrl-F3
    {"xterm", "kf28", "\x1b[1;5S", 0x6100},  // Ctrl-F4
    {"xterm", "kf29", "\x1b[15;5~", 0x6200},  // Ctrl-F5
    {"xterm", "kf3", "\x1bOR", 0x3D00},  // F3
    {"xterm", "kf30", "\x1b[17;5~", 0x6300},  // Ctrl-F6
    {"xterm", "kf31", "\x1b[18;5~", 0x6400},  // Ctrl-F7
    {"xterm", "kf32", "\x1b[19;5~", 0x6500},  // Ctrl-F8
    {"xterm", "kf33", "\x1b[20;5~", 0x6600},  // Ctrl-F9
    {"xterm", "kf34", "\x1b[21;5~", 0x6700},  // Ctrl-F10
    {"xterm", "kf35", "\x1b[23;5~", 0x8900},  // Ctrl-F11
    {"xterm", "kf36", "\x1b[24;5~", 0x8A00},  // Ctrl-F12
    {"xterm", "kf37", "\x1b[1;6P", 0x5E00},  // Ctrl-Shift-F1
    {"xterm", "kf38", "\x1b[1;6Q", 0x5F00},  // Ctrl-Shift-F2
    {"xterm", "kf39", "\x1b[1;6R", 0x6000},  // Ctrl-Shift-F3
    {"xterm", "kf4", "\x1bOS", 0x3E00},  // F4
    {"xterm", "kf40", "\x1b[1;6S", 0x6100},  // Ctrl-Shift-F4
    {"xterm", "kf41", "\x1b[15;6~", 0x6200},  // Ctrl-Shift-F5
    {"xterm", "kf42", "\x1b[17;6~", 0x6300},  // Ctrl-Shift-F6
    {"xterm", "kf43", "\x1b[18;6~", 0x6400},  // Ctrl-Shift-F7
    {"xterm", "kf44", "\x1b[19;6~", 0x6500},  // Ctrl-Shift-F8
    {"xterm", "kf45", "\x1b[20;6~", 0x6600},  // Ctrl-Shift-F9
    {"xterm", "kf46", "\x1b[21;6~", 0x6700},  // Ctrl-Shift-F10
    {"xterm", "kf47", "\x1b[23;6~", 0x8900},  // Ctrl-Shift-F11
    {"xterm", "kf48", "\x1b[24;6~", 0x8A00},  // Ctrl-Shift-F12
    {"xterm", "kf49", "\x1b[1;3P", 0x6800},  // Alt-F1
    {"xterm", "kf5", "\x1b[15~", 0x3F00},  // F5
    {"xterm", "kf50", "\x1b[1;3Q", 0x6900},  // Alt-F2
    {"xterm", "kf51", "\x1b[1;3R", 0x6A00},  // Alt-F3
    {"xterm", "kf52", "\x1b[1;3S", 0x6B00},  // Alt-F4
    {"xterm", "kf53", "\x1b[15;3~", 0x6C00},  // Alt-F5
    {"xterm", "kf54", "\x1b[17;3~", 0x6D00},  // Alt-F6
    {"xterm", "kf55", "\x1b[18;3~", 0x6E00},  // Alt-F7
    {"xterm", "kf56", "\x1b[19;3~", 0x6F00},  // Alt-F8
    {"xterm", "kf57", "\x1b[20;3~", 0x7000},  // Alt-F9
    {"xterm", "kf58", "\x1b[21;3~", 0x7100},  // Alt-F10
    {"xterm", "kf59", "\x1b[23;3~", 0x8B00},  // Alt-F11
    {"xterm", "kf6", "\x1b[17~", 0x4000},  // F6
    {"xterm", "kf60", "\x1b[24;3~", 0x8C00},  // Alt-F12
    {"xterm", "kf61", "\x1b[1;4P", 0x6800},  // Alt-Shift-F1
    {"xterm", "kf62", "\x1b[1;4Q", 0x6900},  // Alt-Shift-F2
    {"xterm", "kf63", "\x1b[1;4R", 0x6A00},  // Alt-Shift-F3
    {"xterm", "kf7", "\x1b[18~", 0x4100},  // F7
    {"xterm", "kf8", "\x1b[19~", 0x4200},  // F8
    {"xterm", "kf9", "\x1b[20~", 0x4300},  // F9
    {"xterm", "khome", "\x1bOH", 0x4700},  // Home
    {"xterm", "kich1", "\x1b[2~", 0x5200},  // Ins
    {"xterm", "kind", "\x1b[1;2B", 0x5000},  // Shift-Down
    {"xterm", "knp", "\x1b[6~", 0x5100},  // PgDn
    {"xterm", "kpp", "\x1b[5~", 0x4900},  // PgUp
    {"xterm", "kri", "\x1b[1;2A", 0x4800},  // Shift-Up
    {"screen", "kbs", "\x7f", 0x0E08},  // Backspace
    {"screen", "kcbt", "\x1b[Z", 0x0F00},  // Shift-Tab
    {"screen", "kcub1", "\x1bOD", 0x4B00},  // Left
    {"screen", "kcud1", "\x1bOB", 0x5000},  // Down
    {"screen", "kcuf1", "\x1bOC", 0x4D00},  // Right
    {"screen", "kcuu1", "\x1bOA", 0x4800},  // Up
    {"screen", "kdch1", "\x1b[3~", 0x5300},  // Del
    {"screen", "kend", "\x1b[4~", 0x4F00},  // End
    {"screen", "kf1", "\x1bOP", 0x3B00},  // F1
    {"screen", "kf10", "\x1b[21~", 0x4400},  // F10
    {"screen", "kf11", "\x1b[23~", 0x8500},  // F11
    {"screen", "kf12", "\x1b[24~", 0x8600},  // F12
    {"screen", "kf2", "\x1bOQ", 0x3C00},  // F2
    {"screen", "kf3", "\x1bOR", 0x3D00},  // F3
    {"screen", "kf4", "\x1bOS", 0x3E00},  // F4
    {"screen", "kf5", "\x1b[15~", 0x3F00},  // F5
    {"screen", "kf6", "\x1b[17~", 0x4000},  // F6
    {"screen", "kf7", "\x1b[18~", 0x4100},  // F7
    {"screen", "kf8", "\x1b[19~", 0x4200},  // F8
    {"screen", "kf9", "\x1b[20~", 0x4300},  // F9
    {"screen", "khome", "\x1b[1~", 0x4700},  // Home
    {"screen", "kich1", "\x1b[2~", 0x5200},  // Ins
    {"screen", "knp", "\x1b[6~", 0x5100},  // PgDn
    {"screen", "kpp", "\x1b[5~", 0x4900},  // PgUp
    {"rxvt-unicode", "kDC", "\x1b[3$", 0x5300},  // Shift-Del
    {"rxvt-unicode", "kEND", "\x1b[8$", 0x4F00},  // Shift-End
    {"rxvt-unicode", "kFND", "\x1b[1$", 0x4700},  // Shift-Find: Home
    {"rxvt-unicode", "kHOM", "\x1b[7$", 0x4700},  // Shift-Home
    {"rxvt-unicode", "kIC", "\x1b[2$", 0x5200},  // Shift-Ins
    {"rxvt-unicode", "kLFT", "\x1b[d", 0x4B00},  // Shift-Left
    {"rxvt-unicode", "kNXT", "\x1b[6$", 0x5100},  // Shift-PgDn
    {"rxvt-unicode", "kPRV", "\x1b[5$", 0x4900},  // Shift-PgUp
    {"rxvt-unicode", "kRIT", "\x1b[c", 0x4D00},  // Shift-Right
    {"rxvt-unicode", "ka1", "\x1bOw", 0x4700},  // keypad Home
    {"rxvt-unicode", "ka3", "\x1bOy", 0x4900},  // keypad PgUp
    {"rxvt-unicode", "kb2", "\x1bOu", 0x0000},  // keypad centre: no key
    {"rxvt-unicode", "kbs", "\x7f", 0x0E08},  // Backspace
    {"rxvt-unicode", "kc1", "\x1bOq", 0x4F00},  // keypad End
    {"rxvt-unicode", "kc3", "\x1bOs", 0x5100},  // keypad PgDn
    {"rxvt-unicode", "kcbt", "\x1b[Z", 0x0F00},  // Shift-Tab
    {"rxvt-unicode", "kcub1", "\x1b[D", 0x4B00},  // Left
    {"rxvt-unicode", "kcud1", "\x1b[B", 0x5000},  // Down
    {"rxvt-unicode", "kcuf1", "\x1b[C", 0x4D00},  // Right
    {"rxvt-unicode", "kcuu1", "\x1b[A", 0x4800},  // Up
    {"rxvt-unicode", "kdch1", "\x1b[3~", 0x5300},  // Del
    {"rxvt-unicode", "kel", "\x1b[8^", 0x7500},  // Ctrl-End
    {"rxvt-unicode", "kend", "\x1b[8~", 0x4F00},  // End
    {"rxvt-unicode", "kent", "\x1bOM", 0x1C0D},  // keypad Enter
    {"rxvt-unicode", "kf1", "\x1b[11~", 0x3B00},  // F1
    {"rxvt-unicode", "kf10", "\x1b[21~", 0x4400},  // F10
    {"rxvt-unicode", "kf11", "\x1b[23~", 0x8500},  // F11
    {"rxvt-unicode", "kf12", "\x1b[24~", 0x8600},  // F12
    {"rxvt-unicode", "kf13", "\x1b[25~", 0x5600},  // Shift-F3
    {"rxvt-unicode", "kf14", "\x1b[26~", 0x5700},  // Shift-F4
    {"rxvt-unicode", "kf15", "\x1b[28~", 0x5800},  // Shift-F5
    {"rxvt-unicode", "kf16", "\x1b[29~", 0x5900},  // Shift-F6
    {"rxvt-unicode", "kf17", "\x1b[31~", 0x5A00},  // Shift-F7
    {"rxvt-unicode", "kf18", "\x1b[32~", 0x5B00},  // Shift-F8
    {"rxvt-unicode", "kf19", "\x1b[33~", 0x5C00},  // Shift-F9
    {"rxvt-unicode", "kf2", "\x1b[12~", 0x3C00},  // F2
    {"rxvt-unicode", "kf20", "\x1b[34~", 0x5D00},  // Shift-F10
    {"rxvt-unicode", "kf3", "\x1b[13~", 0x3D00},  // F3
    {"rxvt-unicode", "kf4", "\x1b[14~", 0x3E00},  // F4
    {"rxvt-unicode", "kf5", "\x1b[15~", 0x3F00},  // F5
    {"rxvt-unicode", "kf6", "\x1b[17~", 0x4000},  // F6
    {"rxvt-unicode", "kf7", "\x1b[18~", 0x4100},  // F7
    {"rxvt-unicode", "kf8", "\x1b[19~", 0x4200},  // F8
    {"rxvt-unicode", "kf9", "\x1b[20~", 0x4300},  // F9
    {"rxvt-unicode", "kfnd", "\x1b[1~", 0x4700},  // Find: Home
    {"rxvt-unicode", "khome", "\x1b[7~", 0x4700},  // Home
    {"rxvt-unicode", "kich1", "\x1b[2~", 0x5200},  // Ins
    {"rxvt-unicode", "knp", "\x1b[6~", 0x5100},  // PgDn
    {"rxvt-unicode", "kpp", "\x1b[5~", 0x4900},  // PgUp
    {"rxvt-unicode", "kslt", "\x1b[4~", 0x4F00},  // Select: End
};

std::vector<uint16_t> Keys(const std::vector<TerminalEvent>& events) {
  std::vector<uint16_t> k;
  for (const auto& e : events)
    if (e.kind == TerminalEvent::kKey) k.push_back(e.key);
  return k;
}

constexpr uint16_t kA = 0x1E61;  // a key typed after the one under test: nothing swallows it

TEST(TerminfoKeys, EveryKeyStringOfTheSupportedTerminalsGivesItsPcKey) {
  for (const TerminfoKey& t : kTerminfoKeys) {
    SCOPED_TRACE(std::string(t.terminal) + " " + t.capability);
    EscapeDecoder d;
    std::vector<TerminalEvent> out;
    d.Feed(t.bytes + "a", out);
    EXPECT_EQ(d.PendingTimeoutMs(), -1) << "nothing left waiting";
    std::vector<uint16_t> expected;
    if (t.key != 0) expected.push_back(t.key);
    expected.push_back(kA);
    EXPECT_EQ(Keys(out), expected);
  }
}

TEST(TerminfoKeys, ShiftTabInEveryFormAndReadSplit) {
  const std::vector<std::vector<std::string>> forms = {
      {"\x1b\t"}, {"\x1b[Z"}, {"\x1b", "\t"}, {"\x1b", "[Z"}, {"\x1b[", "Z"},
  };
  for (const auto& reads : forms) {
    EscapeDecoder d;
    std::vector<TerminalEvent> out;
    for (const std::string& r : reads) d.Feed(r, out);
    EXPECT_EQ(Keys(out), std::vector<uint16_t>{0x0F00}) << reads.size() << " reads of " << reads[0];
    EXPECT_FALSE(out.empty() || out.back().alt) << "no Alt with it";
  }
  EscapeDecoder d;  // an Esc on its own, then later a Tab: the two keys
  std::vector<TerminalEvent> out;
  d.Feed("\x1b", out);
  d.Expire(out);
  d.Feed("\t", out);
  EXPECT_EQ(Keys(out), (std::vector<uint16_t>{0x011B, 0x0F09}));
}

TEST(TerminfoKeys, RxvtModifierForms) {
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t key;
  } cases[] = {
      {"shift-up", "\x1b[a", 0x4800},          {"shift-down", "\x1b[b", 0x5000},
      {"ctrl-pgup", "\x1b[5^", 0x8400},        {"ctrl-pgdn", "\x1b[6^", 0x7600},
      {"ctrl-home", "\x1b[7^", 0x7700},        {"ctrl-del", "\x1b[3^", 0x9300},
      {"ctrl-shift-ins", "\x1b[2@", 0x9200},   {"shift-F11", "\x1b[23$", 0x8700},
      {"ctrl-F1", "\x1b[11^", 0x5E00},         {"ctrl-shift-F12", "\x1b[24@", 0x8A00},
  };
  for (const Case& c : cases) {
    EscapeDecoder d;
    std::vector<TerminalEvent> out;
    d.Feed(c.bytes + "a", out);
    EXPECT_EQ(Keys(out), (std::vector<uint16_t>{c.key, kA})) << c.name;
  }
}

TEST(TerminfoKeys, TextAbove127StaysText) {
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t key;
  } cases[] = {
      {"o umlaut, which 8-bit meta makes of Alt-V", "\xc3\xb6", 0x0094},
      {"e acute", "\xc3\xa9", 0x0082},
      {"pound sign", "\xc2\xa3", 0x009C},
      {"shaded block", "\xe2\x96\x92", 0x00B1},
  };
  for (const Case& c : cases) {
    EscapeDecoder d;
    std::vector<TerminalEvent> out;
    d.Feed(c.bytes, out);
    ASSERT_EQ(Keys(out), std::vector<uint16_t>{c.key}) << c.name;
    EXPECT_FALSE(out.back().alt) << c.name;
  }
}

}  // namespace
}  // namespace host
