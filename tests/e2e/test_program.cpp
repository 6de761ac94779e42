// A stand-in for the system's programs in end-to-end tests: it draws into video memory,
// reads keys from the BIOS buffer, chains to its partner and back, and ends in the ways a
// program can. The first word of the command line picks what it does; after a chain the
// screen it finds tells it where it is.
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "platform/dos/end_files.h"
#include "platform/host/program_runner.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/machine.h"

namespace {

pc::Machine& M() { return pc::M(); }

void PutCell(int row, int column, uint8_t character, uint8_t attribute) {
  uint16_t offset = static_cast<uint16_t>((row * 80 + column) * 2);
  M().memory().write16(M().video().VideoSegment(), offset, pc::KeyWord(character, attribute));
}

void PutText(int row, int column, const std::string& text, uint8_t attribute) {
  for (char c : text) PutCell(row, column++, static_cast<uint8_t>(c), attribute);
}

std::string RowText(int row, int length) {
  std::string s;
  for (int c = 0; c < length; ++c)
    s += static_cast<char>(M().memory().read8(M().video().VideoSegment(), static_cast<uint16_t>((row * 80 + c) * 2)));
  return s;
}

uint16_t WaitKey() {
  uint16_t k = 0;
  while (!M().keyboard().Pop(k)) M().Idle(100);
  return k;
}

std::string Hex(unsigned v, int digits) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", digits, v);
  return b;
}

// Every byte in a 16 x 16 grid, one attribute a row; below, the sixteen foregrounds and
// the eight backgrounds, blinking and not.
void Glyphs() {
  static const uint8_t kRowAttr[16] = {0x07, 0x1F, 0x4E, 0x70, 0x0A, 0x2C, 0x3B, 0x5D,
                                       0x6F, 0x17, 0x0F, 0x09, 0x74, 0x47, 0x8E, 0x1B};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) PutCell(r, c, static_cast<uint8_t>(r * 16 + c), kRowAttr[r]);
  for (int i = 0; i < 16; ++i) PutCell(17, i, 'F', static_cast<uint8_t>(i));
  for (int i = 0; i < 8; ++i) PutCell(18, i, 'B', static_cast<uint8_t>(i << 4 | 0x07));
  for (int i = 0; i < 8; ++i) PutCell(18, 8 + i, 'K', static_cast<uint8_t>(0x80 | i << 4 | 0x0F));
  PutText(19, 0, "\x01\x01mono", 0x01);
  PutText(19, 8, "bold", 0x0F);
  PutText(19, 16, "rev", 0x70);
  PutText(19, 24, "hid", 0x00);
  PutText(24, 0, "glyphs ready", 0x07);
  while (WaitKey() != pc::KeyWord('q', 0x10)) {
  }
}

// Shows each key as its BIOS word and the Alt bit seen when it was read; Ctrl-Q ends.
void Keys() {
  PutText(0, 0, "keys ready", 0x07);
  int line = 1, lastX = -1, lastY = -1, lastButtons = -1;
  for (;;) {
    uint16_t k = 0;
    if (M().keyboard().Pop(k)) {
      if (k == pc::KeyWord(0x11, 0x10)) return;
      bool alt = (M().keyboard().Flags() & pc::bda::kAlt) != 0;
      PutText(line, 0, Hex(k, 4) + (alt ? " alt" : "    "), 0x07);
      line = line % 20 + 1;
      PutText(line, 0, "        ", 0x07);
    }
    int16_t x, y, b;
    M().mouse().GetPosition(x, y, b);
    if (x != lastX || y != lastY || b != lastButtons) {
      PutText(22, 0, "mouse " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b) + "    ", 0x07);
      lastX = x, lastY = y, lastButtons = b;
    }
    PutText(23, 0, (M().keyboard().Flags() & pc::bda::kAlt) ? "alt down" : "alt up  ", 0x07);
    PutText(23, 10, (M().keyboard().Flags() & pc::bda::kInsert) ? "insert" : "      ", 0x07);
    M().Idle(20);
  }
}

// A menu that selects when Alt is released, in the order such a menu works: it looks at
// the Alt bit, then reads a key without waiting for one.
void AltMenu() {
  PutText(0, 0, "altmenu ready", 0x07);
  bool seen = false, used = false;
  for (;;) {
    bool altNow = (M().keyboard().Flags() & pc::bda::kAlt) != 0;
    if (altNow) seen = true;
    uint16_t k = 0;
    bool got = M().keyboard().Pop(k);
    if (!got) {
      M().Idle(5);
      got = M().keyboard().Pop(k);
    }
    if (!altNow && seen && used) {
      PutText(2, 0, "released after the letter", 0x07);
      seen = used = false;
    }
    if (!got) continue;
    if (k == pc::KeyWord(0, 0x2F)) {
      PutText(1, 0, altNow ? "V with Alt held" : "V without Alt  ", 0x07);
      used = altNow;
    } else if (static_cast<uint8_t>(k) == 'q') {
      return;
    }
  }
}

// For the benchmark: x changes one cell, f the whole screen, q ends.
void Cells() {
  PutText(0, 0, "cells ready", 0x07);
  uint8_t fill = 'a';
  for (;;) {
    uint16_t k = WaitKey();
    uint8_t ch = static_cast<uint8_t>(k);
    if (ch == 'q') return;
    if (ch == 'x') {
      uint8_t old = M().memory().read8(M().video().VideoSegment(), (10 * 80 + 40) * 2);
      PutCell(10, 40, old == 'X' ? 'Y' : 'X', 0x1E);
    } else if (ch == 'f') {
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) PutCell(r, c, fill, static_cast<uint8_t>(0x10 + (fill & 0x0F)));
      fill = fill == 'z' ? 'a' : static_cast<uint8_t>(fill + 1);
    }
  }
}

void Chain() {
  if (RowText(1, 6) == "second") {
    PutText(2, 0, "back in the first", 0x2F);
    M().video().SetCursorPosition(0, 12, 20);
    WaitKey();
    dos::EndProgram(0);
  }
  M().video().Reset();
  PutText(0, 0, "first program \x03\xB0\xDB", 0x1E);
  M().video().SetCursorPosition(0, 5, 10);
  M().mouse().Show();
  M().mouse().HostMove(8 * 30, 8 * 15);
  WaitKey();
  dos::ChainTo("VTESTB.EXE");
}

void Partner() {
  PutText(1, 0, "second program", 0x4F);
  M().video().SetCursorPosition(0, 7, 3);
  WaitKey();
  dos::ChainTo("VTESTA");
}

// A tune of four notes without a gap, through the speaker ports.
void Tune() {
  PutText(0, 0, "tune", 0x07);
  M().Out(0x43, 0xB6);
  for (uint16_t divisor : {1805, 2275, 1805, 2275}) {
    M().Out(0x42, static_cast<uint8_t>(divisor));
    M().Out(0x42, static_cast<uint8_t>(divisor >> 8));
    M().Out(0x61, static_cast<uint8_t>(M().In(0x61) | 3));
    uint32_t until = M().Ticks() + 1;
    while (M().Ticks() < until) M().Idle(10);
  }
  M().Out(0x61, static_cast<uint8_t>(M().In(0x61) & ~3));
  PutText(0, 0, "tune played " + std::to_string(M().speaker().Notes().size()), 0x07);
  WaitKey();
}

void Cursor() {
  M().video().SetCursorShape(0, 7);  // block: insert
  M().video().SetCursorPosition(0, 3, 5);
  PutText(0, 0, "cursor block", 0x07);
  WaitKey();
  M().video().SetCursorShape(6, 7);  // underline: overtype
  M().video().SetCursorPosition(0, 4, 6);
  PutText(0, 0, "cursor under", 0x07);
  WaitKey();
  M().video().SetCursorShape(0x20, 7);  // hidden
  PutText(0, 0, "cursor hidden", 0x07);
  WaitKey();
}

void HiddenFromTheStart() {
  M().video().SetCursorShape(0x20, 7);
  PutText(0, 0, "no cursor", 0x07);
  WaitKey();
}

void Rows50() {
  M().SetRows(50);
  PutText(49, 0, "row fifty", 0x07);
  WaitKey();
}

// Two files of one run on the list of files to delete if the program ends here: listed
// before the terminal is taken ("endfiles-early", as main does it) or after ("endfiles").
constexpr const char* kRunFiles[] = {"RUN.WRK", "RUN.NDX"};
void EndFiles(bool listed) {
  for (const char* name : kRunFiles) {
    if (!listed) dos::DeleteIfEndedHere(name);
    if (std::FILE* f = std::fopen(name, "w")) std::fclose(f);
  }
  PutText(0, 0, "files ready", 0x07);
  WaitKey();
}

void Program() {
  std::string mode = console::CommandLine();
  if (mode.empty()) {
    if (RowText(0, 5) == "first") return Chain();
    if (RowText(0, 6) == "second") return Partner();
    mode = "idle";
  }
  if (mode == "glyphs") return Glyphs();
  if (mode == "keys") return Keys();
  if (mode == "cells") return Cells();
  if (mode == "chain") return Chain();
  if (mode == "partner") return Partner();
  if (mode == "tune") return Tune();
  if (mode == "cursor") return Cursor();
  if (mode == "rows50") return Rows50();
  if (mode == "hidden") return HiddenFromTheStart();
  if (mode == "altmenu") return AltMenu();
  if (mode == "endfiles" || mode == "endfiles-early") return EndFiles(mode == "endfiles-early");
  if (mode == "console-idle") {  // the console run-time's own key read
    PutText(0, 0, "idle ready", 0x07);
    while (console::WaitKey() != "q") {
    }
    return;
  }
  if (mode == "fatal") dos::FatalRuntimeError("File not found: NOFILE.DAT");
  if (mode == "badchain") dos::ChainTo("NOSUCH");
  if (mode == "crash") {
    PutText(0, 0, "crashing", 0x07);
    M().Present();
    std::raise(SIGSEGV);
  }
  PutText(0, 0, "idle ready", 0x07);
  while (WaitKey() != pc::KeyWord('q', 0x10)) {
  }
}

#ifdef VELM_E2E_PARTNER
// The partner program names itself by its executable.
void PartnerProgram() {
  if (RowText(1, 6) == "second" || console::CommandLine().empty()) return Partner();
  Program();
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "endfiles-early")
    for (const char* name : kRunFiles) dos::DeleteIfEndedHere(name);
#ifdef VELM_E2E_PARTNER
  return host::RunProgram(argc, argv, PartnerProgram);
#else
  return host::RunProgram(argc, argv, Program);
#endif
}
