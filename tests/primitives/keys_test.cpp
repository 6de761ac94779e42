// The key table against the keyboard BIOS and the console's key read: each key typed as
// the BIOS buffers it reads back as its key text, and its key text gives its key number.
#include "primitives/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "primitives/keyboard.h"

namespace {

namespace keys = prim::keys;
using prim::Key;

struct KeyCase {
  const char* name;
  Key key;
  int16_t number;  // the key number the programs and the form editor compare
};

constexpr KeyCase kCases[] = {
    {"Backspace", keys::kBackspace, 8}, {"Tab", keys::kTab, 9},         {"Enter", keys::kEnter, 13},
    {"Esc", keys::kEsc, 27},            {"space", keys::kSpace, 32},     {"Shift-Tab", keys::kShiftTab, -15},
    {"Alt-R", keys::kAltR, -19},        {"Alt-C", keys::kAltC, -46},     {"F1", keys::kF1, -59},
    {"F3", keys::kF3, -61},             {"F4", keys::kF4, -62},          {"Home", keys::kHome, -71},
    {"Up", keys::kUp, -72},             {"PgUp", keys::kPgUp, -73},      {"Left", keys::kLeft, -75},
    {"Right", keys::kRight, -77},       {"End", keys::kEnd, -79},        {"Down", keys::kDown, -80},
    {"PgDn", keys::kPgDn, -81},         {"Ins", keys::kIns, -82},        {"Del", keys::kDel, -83},
    {"Ctrl-Left", keys::kCtrlLeft, -115}, {"Ctrl-End", keys::kCtrlEnd, -117},
    {"Ctrl-Home", keys::kCtrlHome, -119},
};

TEST(KeyTable, EachKeyTypedReadsBackAsItsTextAndGivesItsNumber) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    host::HeadlessPc pc;
    if (c.key.scan() != 0)
      pc.host().Extended(c.key.scan());
    else
      pc.host().Key(static_cast<uint8_t>(c.key.character()));
    std::string text;
    while (text.empty()) text = console::Inkey();
    EXPECT_EQ(text, c.key.text());
    EXPECT_EQ(prim::KeyCodeOf(text), c.number);
    EXPECT_EQ(c.key.code(), c.number);
  }
}

TEST(KeyTable, KeyTextsQueuedAsKeystrokesReadBackUnchanged) {
  host::HeadlessPc pc;
  std::string all;
  for (const Key& k : {keys::kEsc, keys::kUp, keys::kEnter, keys::kCtrlHome}) all += k.text();
  prim::QueueKeystrokes(all);
  for (const Key& k : {keys::kEsc, keys::kUp, keys::kEnter, keys::kCtrlHome}) EXPECT_EQ(console::Inkey(), k.text());
  EXPECT_EQ(console::Inkey(), "");
}

TEST(KeyTable, NoKeyIsNumberZero) { EXPECT_EQ(prim::KeyCodeOf(""), 0); }

}  // namespace
