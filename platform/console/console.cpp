// The console run-time: cursor, output at the cursor, colours, screen read-back, the row
// switch, key reads, command line, date and sounds, over the emulated PC.
#include "platform/console/console.h"

#include <cstdio>
#include <ctime>

#include "platform/pc/per_machine.h"

namespace console {
namespace {

constexpr int kColumns = 80;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kCursorHiddenBit = 0x20;
constexpr uint8_t kScanLineBits = 0x1F;
constexpr uint8_t kDefaultAttribute = 0x07;
// An empty key read waits for host input (until the next tick at the latest when the program
// watches the clock); this is its step on a host whose clock moves only as programs idle.
constexpr int kKeyIdleMs = 20;
constexpr int kTabWidth = 8;

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kExtendedPrefix = 0xE0;  // grey keys of the enhanced keyboard

// Output state of the running program. A fresh machine is a fresh program.
struct State {
  uint8_t attribute = kDefaultAttribute;
  // The last character went into column 80: the cursor stays there and the wrap happens
  // before the next character, so writing the bottom-right cell does not scroll.
  bool wrapPending = false;
  int pendingRow = 0;
};

State& S() {
  static pc::PerMachine<State> state;
  return state.Get();
}

std::string& CommandLineText() {
  static std::string text;
  return text;
}

uint8_t ActivePage() { return pc::M().video().QueryMode().page; }

uint32_t CellAddress(int row, int column) {
  return pc::M().video().ActivePageAddress() + static_cast<uint32_t>((row * kColumns + column) * 2);
}

void PutCell(int row, int column, uint8_t character, uint8_t attribute) {
  pc::M().memory().writeLinear16(CellAddress(row, column),
                                 static_cast<uint16_t>(character | (attribute << 8)));
}

void GetCursor(int& row, int& column) {
  uint8_t r = 0, c = 0;
  pc::M().video().GetCursorPosition(ActivePage(), r, c);
  row = r;
  column = c;
}

void SetCursor(int row, int column) {
  pc::M().video().SetCursorPosition(ActivePage(), static_cast<uint8_t>(row),
                                    static_cast<uint8_t>(column));
}

void ScrollUp() {
  pc::Memory& mem = pc::M().memory();
  int rows = pc::M().video().Rows();
  for (int r = 1; r < rows; ++r)
    for (int c = 0; c < kColumns; ++c) mem.writeLinear16(CellAddress(r - 1, c), mem.readLinear16(CellAddress(r, c)));
  for (int c = 0; c < kColumns; ++c) PutCell(rows - 1, c, kBlank, S().attribute);
}

// Column 1 of the next row, scrolling when the cursor is on the last row.
void AdvanceLine(int row) {
  if (row + 1 < pc::M().video().Rows()) {
    SetCursor(row + 1, 0);
  } else {
    ScrollUp();
    SetCursor(row, 0);
  }
}

// The pending wrap still applies only while the cursor stays where the output left it.
bool TakePendingWrap(int row, int column) {
  State& s = S();
  bool pending = s.wrapPending && row == s.pendingRow && column == kColumns - 1;
  s.wrapPending = false;
  return pending;
}

void PutChar(uint8_t character) {
  int row = 0, column = 0;
  GetCursor(row, column);
  if (TakePendingWrap(row, column)) {
    AdvanceLine(row);
    GetCursor(row, column);
  }
  PutCell(row, column, character, S().attribute);
  if (column + 1 < kColumns) {
    SetCursor(row, column + 1);
  } else {
    S().wrapPending = true;
    S().pendingRow = row;
  }
}

void NewLine() {
  int row = 0, column = 0;
  GetCursor(row, column);
  TakePendingWrap(row, column);
  AdvanceLine(row);
}

void PutTab() {
  int row = 0, column = 0;
  GetCursor(row, column);
  do {
    PutChar(kBlank);
  } while (++column % kTabWidth != 0 && column < kColumns);
}

std::string KeyText(uint16_t keyWord) {
  uint8_t character = static_cast<uint8_t>(keyWord);
  uint8_t scan = static_cast<uint8_t>(keyWord >> 8);
  if (character == 0 || (character == kExtendedPrefix && scan != 0))
    return std::string{'\0', static_cast<char>(scan)};
  return std::string(1, static_cast<char>(character));
}

void EraseBack() {
  int row = 0, column = 0;
  GetCursor(row, column);
  if (TakePendingWrap(row, column)) {
    PutCell(row, column, kBlank, S().attribute);
    return;
  }
  if (column > 0) {
    --column;
  } else if (row > 0) {
    --row;
    column = kColumns - 1;
  } else {
    return;
  }
  PutCell(row, column, kBlank, S().attribute);
  SetCursor(row, column);
}

}  // namespace

void Locate(int row, int column) {
  int rows = pc::M().video().Rows();
  row = row < 1 ? 1 : (row > rows ? rows : row);
  column = column < 1 ? 1 : (column > kColumns ? kColumns : column);
  S().wrapPending = false;
  SetCursor(row - 1, column - 1);
}

int CursorRow() {
  int row = 0, column = 0;
  GetCursor(row, column);
  return row + 1;
}

int CursorColumn() {
  int row = 0, column = 0;
  GetCursor(row, column);
  return column + 1;
}

void ShowCursor(bool visible) {
  uint8_t start = 0, end = 0;
  pc::M().video().GetCursorShape(start, end);
  start = static_cast<uint8_t>(visible ? (start & ~kCursorHiddenBit) : (start | kCursorHiddenBit));
  pc::M().video().SetCursorShape(start, end);
}

void SetCursorShape(int firstLine, int lastLine) {
  pc::M().video().SetCursorShape(static_cast<uint8_t>(firstLine & kScanLineBits),
                                 static_cast<uint8_t>(lastLine & kScanLineBits));
}

void Print(const std::string& text) {
  for (unsigned char ch : text) {
    switch (ch) {
      case kCarriageReturn:
      case kLineFeed: NewLine(); break;
      case kBell: Beep(); break;
      case kTab: PutTab(); break;
      default: PutChar(ch); break;
    }
  }
}

void PrintLine(const std::string& text) {
  Print(text);
  NewLine();
}

void Color(int foreground, int background) {
  S().attribute = static_cast<uint8_t>((foreground & 16) * 8 + (foreground & 15) + (background & 7) * 16);
}

uint8_t CurrentAttribute() { return S().attribute; }

void Cls() {
  int rows = pc::M().video().Rows();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kColumns; ++c) PutCell(r, c, kBlank, S().attribute);
  S().wrapPending = false;
  SetCursor(0, 0);
}

uint8_t ScreenAttribute(int row, int column) {
  return static_cast<uint8_t>(pc::M().memory().readLinear16(CellAddress(row - 1, column - 1)) >> 8);
}

uint8_t ScreenChar(int row, int column) {
  return pc::M().memory().readLinear8(CellAddress(row - 1, column - 1));
}

bool SetRows(int rows) {
  S().wrapPending = false;
  return pc::M().SetRows(rows);
}

int Rows() { return pc::M().video().Rows(); }

// A key from the keyboard buffer, else one that came while `wait` waited for host input.
template <class Wait>
std::string KeyAfter(const Wait& wait) {
  pc::Machine& m = pc::M();
  uint16_t key = 0;
  if (m.keyboard().Pop(key)) return KeyText(key);
  wait(m);
  if (m.keyboard().Pop(key)) return KeyText(key);
  return "";
}

std::string Inkey() {
  return KeyAfter([](pc::Machine& m) { m.AwaitInput(kKeyIdleMs); });
}

std::string KeyWithin(int waitMs) {
  return KeyAfter([waitMs](pc::Machine& m) { m.Idle(waitMs); });
}

std::string WaitKey() {
  for (;;) {
    std::string key = Inkey();
    if (!key.empty()) return key;
  }
}

std::string LineInput(const std::string& prompt) {
  Print(prompt);
  std::string line;
  for (;;) {
    std::string key = WaitKey();
    if (key.size() != 1) continue;  // extended keys do not edit the line
    uint8_t ch = static_cast<uint8_t>(key[0]);
    if (ch == kCarriageReturn) break;
    if (ch == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        EraseBack();
      }
    } else if (ch == kEscape) {
      for (; !line.empty(); line.pop_back()) EraseBack();
    } else if (ch >= 32) {
      line.push_back(key[0]);
      PutChar(ch);
    }
  }
  NewLine();
  return line;
}

const std::string& CommandLine() { return CommandLineText(); }

void SetCommandLine(const std::string& text) { CommandLineText() = text; }

std::string Date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

int32_t FreeStringSpace() { return kFreeStringSpace; }

}  // namespace console
