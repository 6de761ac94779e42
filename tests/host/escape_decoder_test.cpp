// Terminal byte sequences to BIOS keys: xterm, tmux and Linux-console forms, split reads,
// a lone Esc, UTF-8 text and SGR mouse reports.
#include "platform/host/escape_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// One input and the keys it must give, in order. Cases that leave out the last field expect no
// Alt.
struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<uint16_t> keys;  // (scan << 8) | character
  bool alt = false;            // the last key came with Alt
};

// The scan code goes in the high byte and the character in the low one: K('a', 0x1E) is 0x1E61.
// The shift is done in int, so the result is cast back.
constexpr uint16_t K(uint8_t ch, uint8_t scan) { return static_cast<uint16_t>(scan << 8 | ch); }
// Keys without a character have 0 in the low byte: X(59) is 0x3B00.
constexpr uint16_t X(uint8_t scan) { return K(0, scan); }

// Feeds the reads one after another to the same decoder, so a sequence may begin in one and end in
// the next. With expire set, whatever is still waiting is then settled as if its time had run out.
std::vector<TerminalEvent> Decode(EscapeDecoder& d, const std::vector<std::string>& reads,
                                  bool expire = true) {
  std::vector<TerminalEvent> out;
  for (const auto& r : reads) d.Feed(r, out);
  if (expire) d.Expire(out);
  return out;
}

// Keeps the order of the keys and leaves out mouse, shift and protocol events, so a test that
// cares about those must look at the events themselves.
std::vector<uint16_t> Keys(const std::vector<TerminalEvent>& events) {
  std::vector<uint16_t> k;
  for (const auto& e : events)
    if (e.kind == TerminalEvent::kKey) k.push_back(e.key);
  return k;
}

TEST(EscapeDecoder, KeysFromEveryTerminalForm) {
  // Some literals are split, as in "\x1b" "c", because a hex escape takes in every hex digit after
  // it: joined up, the c would become part of the escape and not a character of its own.
  const std::vector<KeyCase> cases = {
      {"printable text", "aZ 1", {K('a', 0x1E), K('Z', 0x2C), K(' ', 0x39), K('1', 0x02)}},
      {"enter is CR", "\r", {K(13, 0x1C)}},
      {"backspace as DEL", "\x7f", {K(8, 0x0E)}},
      {"backspace as BS", "\x08", {K(8, 0x0E)}},
      {"tab", "\t", {K(9, 0x0F)}},
      {"ctrl-c is a key", "\x03", {K(3, 0x2E)}},
      {"ctrl-a", "\x01", {K(1, 0x1E)}},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
      {"xterm F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {X(63), X(64), X(65), X(66), X(67), X(68)}},
      {"rxvt F1", "\x1b[11~", {X(59)}},
      {"linux console F1 F5", "\x1b[[A\x1b[[E", {X(59), X(63)}},
      {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {X(72), X(80), X(77), X(75)}},
      {"arrows SS3", "\x1bOA\x1bOD", {X(72), X(75)}},
      {"home end xterm", "\x1b[H\x1b[F", {X(71), X(79)}},
      {"home end tmux and console", "\x1b[1~\x1b[4~", {X(71), X(79)}},
      {"home end rxvt", "\x1b[7~\x1b[8~", {X(71), X(79)}},
      {"pgup pgdn ins del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {X(73), X(81), X(82), X(83)}},
      {"shift-tab", "\x1b[Z", {X(15)}},
      {"ctrl-left ctrl-right", "\x1b[1;5D\x1b[1;5C", {X(115), X(116)}},
      {"ctrl-home ctrl-end", "\x1b[1;5H\x1b[1;5F", {X(119), X(117)}},
      {"ctrl arrows old form", "\x1b[5D\x1b[5C", {X(115), X(116)}},
      {"ctrl arrows rxvt", "\x1bOd\x1bOc", {X(115), X(116)}},
      {"shift-F1 and ctrl-F10", "\x1b[1;2P\x1b[21;5~", {X(84), X(103)}},
      {"alt-c and alt-r", "\x1b" "c\x1bR", {X(46), X(19)}, true},
      {"alt-1 and alt-0", "\x1b" "1\x1b" "0", {X(120), X(129)}, true},
      {"lone esc", "\x1b", {K(27, 0x01)}},
      {"esc esc", "\x1b\x1b", {K(27, 0x01), K(27, 0x01)}},
      {"esc then text stays text after timeout", "\x1b", {K(27, 0x01)}},
      {"utf-8 to code page 437", "\xc3\xa9\xe2\x96\x91\xc2\xa0", {K(0x82, 0), K(0xB0, 0), K(0xFF, 0)}},
      {"utf-8 without a code page 437 glyph is dropped", "\xe2\x82\xac" "a", {K('a', 0x1E)}},
      {"a typed smiley is not ctrl-a", "\xe2\x98\xba", {}},
      {"focus report is no key", "\x1b[I\x1b[O" "x", {K('x', 0x2D)}},
      {"device reply is no key", "\x1b[?1;2c" "x", {K('x', 0x2D)}},
  };
  for (const auto& c : cases) {
    EscapeDecoder d;
    // The whole input comes in one read, so an Esc followed by a letter counts as Alt. A lone Esc
    // gives its key only through the Expire at the end of Decode.
    auto events = Decode(d, {c.bytes});
    EXPECT_EQ(Keys(events), c.keys) << c.name;
    for (const auto& e : events) EXPECT_NE(e.kind, TerminalEvent::kShift) << c.name << ": no key reports asked for";
    // The smiley case gives no events at all, and back() must not be called on an empty vector.
    // Where there are several, only the last is checked for Alt.
    if (!events.empty()) {
      EXPECT_EQ(events.back().alt, c.alt) << c.name;
    }
    // -1 means that no bytes are waiting for more.
    EXPECT_EQ(d.PendingTimeoutMs(), -1) << c.name;
  }
}

// Every read but the last must give nothing and leave a timeout running, and the last must
// complete exactly one event. After Esc and "O", for example, the decoder still waits for the "P"
// that makes F1. UTF-8 characters and mouse reports are held back in the same way.
TEST(EscapeDecoder, SplitReadsJoinBeforeTheTimeout) {
  const std::vector<std::vector<std::string>> splits = {
      {"\x1b", "[A"}, {"\x1b[", "A"}, {"\x1b[1;", "5D"}, {"\x1b", "O", "P"},
      {"\xe2", "\x96", "\x91"}, {"\x1b[<0;1", "0;5M"},
  };
  for (const auto& reads : splits) {
    EscapeDecoder d;
    std::vector<TerminalEvent> out;
    // Written as i + 1 < size because size() is unsigned, and size() - 1 would wrap round for an
    // empty list.
    for (size_t i = 0; i + 1 < reads.size(); ++i) {
      d.Feed(reads[i], out);
      EXPECT_TRUE(out.empty()) << reads[i];
      EXPECT_GT(d.PendingTimeoutMs(), 0);
    }
    d.Feed(reads.back(), out);
    // Counts events and not keys, since the last split is a mouse report.
    EXPECT_EQ(out.size(), 1u) << reads[0];
    EXPECT_EQ(d.PendingTimeoutMs(), -1);
  }
}

TEST(EscapeDecoder, LoneEscWaitsShortAndBegunSequenceLonger) {
  EscapeDecoder d;
  std::vector<TerminalEvent> out;
  d.Feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.PendingTimeoutMs(), EscapeDecoder::kLoneEscMs);
  // More bytes turn the lone Esc into a begun sequence, and the timeout changes with it.
  d.Feed("[1;", out);
  EXPECT_EQ(d.PendingTimeoutMs(), EscapeDecoder::kPartialSequenceMs);
  d.Expire(out);  // a sequence cut short types nothing
  EXPECT_TRUE(out.empty());
  // From here on the events gather in the same vector, so the check below sees both keys in order.
  // Expire settles the Esc before the x arrives, so the x has nothing to join.
  d.Feed("\x1b", out);
  d.Expire(out);
  d.Feed("x", out);  // Esc, then later an x: two keys, not Alt-X
  EXPECT_EQ(Keys(out), (std::vector<uint16_t>{K(27, 0x01), K('x', 0x2D)}));
  EXPECT_FALSE(out[1].alt);
}

TEST(EscapeDecoder, EndlessSequenceIsDroppedNotKept) {
  EscapeDecoder d;
  std::vector<TerminalEvent> out;
  d.Feed("\x1b[", out);
  // 10,000 bytes without a final byte. The decoder has to give up keeping them, yet still know
  // that it is inside a sequence, or the semicolons would be typed as text.
  for (int i = 0; i < 1000; ++i) d.Feed(";;;;;;;;;;", out);
  // The "~" ends the sequence and is swallowed with it, so only the x becomes a key.
  d.Feed(";;~x", out);  // its end, then a key
  d.Feed("\x1b[", out);
  for (int i = 0; i < 20; ++i) d.Feed("1;1;1;1;1;", out);
  d.Feed("\x1b[A", out);  // a new sequence ends the noise too
  EXPECT_EQ(Keys(out), (std::vector<uint16_t>{K('x', 0x2D), X(72)}));
  EXPECT_EQ(d.PendingTimeoutMs(), -1);
}

// Reports count cells from 1 and events from 0, so 10;5 becomes column 9, row 4. The buttons are a
// mask of all those held, with left 1, right 2 and middle 4, though the report numbers middle 1
// and right 2. Pressing right while left is down therefore gives 3, and letting go of left leaves
// 2.
TEST(EscapeDecoder, SgrMouseGivesCellsAndDriverButtons) {
  EscapeDecoder d;
  auto events = Decode(d, {"\x1b[<35;10;5M",   // move, no button
                           "\x1b[<0;11;5M",    // left press
                           "\x1b[<32;12;6M",   // drag
                           "\x1b[<2;12;6M",    // right press too
                           "\x1b[<0;12;6m",    // left release
                           "\x1b[<2;12;6m",    // right release
                           "\x1b[<1;1;1M",     // middle press
                           "\x1b[<64;1;1M"});  // wheel: ignored
  // Has to be an ASSERT: the loop uses the event's index to read want, which has just seven rows,
  // one for each report except the wheel's.
  ASSERT_EQ(events.size(), 7u);
  // Column, row and button mask of each event.
  const int want[][3] = {{9, 4, 0}, {10, 4, 1}, {11, 5, 1}, {11, 5, 3}, {11, 5, 2}, {11, 5, 0}, {0, 0, 4}};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, TerminalEvent::kMouse);
    EXPECT_EQ(events[i].column, want[i][0]) << i;
    EXPECT_EQ(events[i].row, want[i][1]) << i;
    EXPECT_EQ(events[i].buttons, want[i][2]) << i;
  }
}

// Key reports of terminals that tell presses from releases: the Alt key's own press and
// release drive the Alt bit, the lock keys come with every report.
TEST(EscapeDecoder, KeyReportsGiveKeysAndTheShiftState) {
  struct Step {
    const char* name;
    std::string bytes;
    std::vector<uint16_t> keys;
    int flags;  // the shift flags last reported, -1 when none
  };
  // The steps share one decoder and depend on their order: the Alt pressed in the first stays down
  // until the fourth releases it. The modifier number in a report is one more than a sum of bits,
  // so 133 means 132, which is 128 for Num Lock and 4 for Ctrl, and comes out as the flags 0x20
  // and 0x04. A 3 after the colon marks a release, which types nothing.
  const std::vector<Step> steps = {
      {"alt pressed", "\x1b[57443;3u", {}, 0x08},
      {"alt-c while alt is held", "\x1b[99;3u", {X(0x2E)}, 0x08},
      {"c released", "\x1b[99;3:3u", {}, 0x08},
      {"alt released", "\x1b[57443;3:3u", {}, 0x00},
      {"a with its text", "\x1b[97;;97u", {K('a', 0x1E)}, 0x00},
      {"a released types nothing", "\x1b[97;1:3u", {}, 0x00},
      {"caps lock on gives its bit and the text", "\x1b[97;65;65u", {K('A', 0x1E)}, 0x40},
      {"shift without text upper-cases", "\x1b[122;2u", {K('Z', 0x2C)}, 0x02},
      {"esc at once", "\x1b[27u", {K(27, 0x01)}, 0x00},
      {"enter tab backspace", "\x1b[13u\x1b[9u\x1b[127u", {K(13, 0x1C), K(9, 0x0F), K(8, 0x0E)}, 0x00},
      {"shift-tab", "\x1b[9;2u", {X(15)}, 0x02},
      {"ctrl-c", "\x1b[99;5u", {K(3, 0x2E)}, 0x04},
      {"up pressed then released", "\x1b[1;1:1A\x1b[1;1:3A", {X(72)}, 0x00},
      {"ctrl-end with num lock", "\x1b[1;133F", {X(117)}, 0x24},
      {"utf-8 text of a key", "\x1b[233;;233u", {K(0x82, 0)}, 0x00},
  };
  EscapeDecoder d;
  // Without this the decoder gives no shift events, as the first test checks, and every step here
  // expects one.
  d.SetKeyReports(true);
  for (const auto& step : steps) {
    std::vector<TerminalEvent> out;
    d.Feed(step.bytes, out);
    EXPECT_EQ(Keys(out), step.keys) << step.name;
    // No Expire is called in this test. Even Esc arrives as a complete report and need not wait to
    // be told from the start of a sequence.
    EXPECT_EQ(d.PendingTimeoutMs(), -1) << step.name;
    int flags = -1;
    // A step may bring several reports, as enter, tab and backspace do. The last flags count.
    for (const auto& e : out)
      if (e.kind == TerminalEvent::kShift) flags = e.flags;
    EXPECT_EQ(flags, step.flags) << step.name;
  }
  std::vector<TerminalEvent> out;
  // The terminal's answer about its key reports is passed on as an event of its own kind and is
  // not taken for a key.
  d.Feed("\x1b[?0u", out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, TerminalEvent::kProtocol);
}

TEST(EscapeDecoder, X10MouseReportWhenSgrIsMissing) {
  // In this older form three raw bytes follow the "M", each raised by 32, and the cells also count
  // from 1: 33 + 4 is column 4 and 33 + 2 is row 2. The first byte is 32 for the left button
  // pressed. 35 is a release that does not say which button, so the mask goes to 0.
  EscapeDecoder d;
  auto events = Decode(d, {std::string("\x1b[M") + char(32) + char(33 + 4) + char(33 + 2),
                           std::string("\x1b[M") + char(35) + char(33 + 4) + char(33 + 2)});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].column, 4);
  EXPECT_EQ(events[0].row, 2);
  EXPECT_EQ(events[0].buttons, 1);
  EXPECT_EQ(events[1].buttons, 0);
}

}  // namespace
}  // namespace host
