// The field editor, the keystroke queue and the Alt test. The editor works on the cells of
// video memory through the cell primitives and reads keys straight from the BIOS keyboard
// buffer; one field's state is kept here so that a caller can resume it.
#include "primitives/keyboard.h"

#include <algorithm>

#include "platform/pc/bios_data.h"
#include "platform/pc/per_machine.h"
#include "primitives/keys.h"
#include "primitives/video.h"

namespace prim {
namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kExtendedPrefix = 0xE0;  // grey keys of the enhanced keyboard
constexpr int kKeyIdleMs = 5;
constexpr uint8_t kScanLineBits = 0x1F;
constexpr int kInsertShapeSpan = 4;  // last line minus first of 4 or more reads as insert

constexpr int kMaxQueuedKeys = 15;

// The field being edited, kept between calls.
struct Field {
  uint16_t segment = 0;
  uint8_t page = 0;
  int row = 0;          // 0-based
  int firstColumn = 0;  // 0-based
  int width = 0;        // 0 until a non-empty field has been started
  bool insert = false;
  uint8_t attributeDuring = 0;
  bool upperCase = false;
  int cursor = 0;  // cell index within the field at the last exit
  uint8_t shapeStart = 0, shapeEnd = 0;
};

Field& F() {
  static pc::PerMachine<Field> field;
  return field.Get();
}

uint16_t CellAt(const Field& f, int index) {
  return static_cast<uint16_t>(CellOffset(f.row, f.firstColumn + index));
}

uint16_t Peek(const Field& f, int index) {
  return PeekVideoCell(f.segment, CellAt(f, index), Video().snowWaitPort);
}

void Poke(const Field& f, int index, uint16_t cell) {
  PokeVideoCell(f.segment, CellAt(f, index), cell, Video().snowWaitPort);
}

uint8_t CharOf(uint16_t cell) { return static_cast<uint8_t>(cell); }
uint16_t CellOf(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(character | (attribute << 8));
}
uint16_t WithChar(uint16_t cell, uint8_t character) {
  return static_cast<uint16_t>((cell & 0xFF00) | character);
}
uint16_t WithAttribute(uint16_t cell, uint8_t attribute) {
  return static_cast<uint16_t>((cell & 0x00FF) | (attribute << 8));
}

uint8_t Shown(uint8_t character, bool upperCase) {
  if (upperCase && character >= 'a' && character <= 'z') return static_cast<uint8_t>(character - 32);
  return character;
}

bool NumericCharacter(uint8_t c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e';
}

// Writes the text's characters over the field with the attribute during; cells past the
// end of a shorter text get blanks.
void WriteText(const Field& f, const std::string& text) {
  for (int i = 0; i < f.width; ++i) {
    uint8_t c = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[static_cast<size_t>(i)]) : kBlank;
    Poke(f, i, CellOf(Shown(c, f.upperCase), f.attributeDuring));
  }
}

void SetEditingShape(const Field& f) {
  bool narrowLines = Video().adapterCode == 1 || Video().adapterCode == 2;
  if (f.insert)
    pc::M().video().SetCursorShape(narrowLines ? 6 : 3, narrowLines ? 13 : 7);
  else
    pc::M().video().SetCursorShape(narrowLines ? 12 : 6, narrowLines ? 13 : 7);
}

uint16_t ReadKeyBlocking() {
  pc::Machine& m = pc::M();
  uint16_t key = 0;
  while (!m.keyboard().Pop(key)) m.AwaitInput(kKeyIdleMs);
  return key;
}

// Del at `at`: the cells after it move one left, a blank character enters the last cell.
void DeleteAt(const Field& f, int at) {
  for (int i = at; i < f.width - 1; ++i) Poke(f, i, Peek(f, i + 1));
  Poke(f, f.width - 1, WithChar(Peek(f, f.width - 1), kBlank));
}

// The cell after the last non-blank, kept within the field; 0 when all are blank.
int EndPosition(const Field& f) {
  int last = f.width - 1;
  while (last >= 0 && CharOf(Peek(f, last)) == kBlank) --last;
  return std::min(last + 1, f.width - 1);
}

void StartField(Field& f, const std::string& text, int16_t upperCase, int16_t attributeDuring,
                int16_t row, int16_t column) {
  if (Video().videoSegment == 0) DetectVideoAdapter();
  f.page = pc::M().video().QueryMode().page;
  f.segment = PageSegment(kActivePage);
  pc::M().video().GetCursorShape(f.shapeStart, f.shapeEnd);
  f.insert = (f.shapeEnd & kScanLineBits) - (f.shapeStart & kScanLineBits) >= kInsertShapeSpan;
  if (text.empty()) return;
  f.row = row - 1;
  f.firstColumn = column - 1;
  f.width = static_cast<int>(text.size());
  f.attributeDuring = static_cast<uint8_t>(attributeDuring);
  f.upperCase = upperCase == 1;
  f.cursor = 0;
  WriteText(f, text);
}

void ResumeField(Field& f, int16_t mode, int16_t attributeDuring, int16_t column) {
  for (int i = 0; i < f.width; ++i)
    Poke(f, i, WithAttribute(Peek(f, i), static_cast<uint8_t>(attributeDuring)));
  if (mode == kEditResumeAtColumn) f.cursor = std::clamp(column - 1 - f.firstColumn, 0, f.width - 1);
}

// Handles an ordinary character; true when it ends the edit.
bool TypeCharacter(Field& f, uint8_t c, int16_t numeric) {
  if (numeric == 1 && !NumericCharacter(c)) return false;
  if (f.insert)
    for (int i = f.width - 1; i > f.cursor; --i) Poke(f, i, Peek(f, i - 1));
  Poke(f, f.cursor, WithChar(Peek(f, f.cursor), Shown(c, f.upperCase)));
  if (f.cursor == f.width - 1) return true;
  ++f.cursor;
  return false;
}

// Handles an extended key; true when it ends the edit.
bool ExtendedKey(Field& f, const std::string& text, uint8_t scan) {
  switch (scan) {
    case keys::kLeft.scan():
      if (f.cursor == 0) return true;
      --f.cursor;
      return false;
    case keys::kRight.scan():
      if (f.cursor == f.width - 1) return true;
      ++f.cursor;
      return false;
    case keys::kDel.scan(): DeleteAt(f, f.cursor); return false;
    case keys::kHome.scan(): f.cursor = 0; return false;
    case keys::kEnd.scan(): f.cursor = EndPosition(f); return false;
    case keys::kIns.scan():
      f.insert = !f.insert;
      SetEditingShape(f);
      return false;
    case keys::kAltC.scan():
      for (int i = 0; i < f.width; ++i) Poke(f, i, CellOf(kBlank, f.attributeDuring));
      f.cursor = 0;
      return false;
    case keys::kAltR.scan(): WriteText(f, text); return false;
    default: return true;
  }
}

// Runs the key loop; returns the exit code.
EditFieldExitCode KeyLoop(Field& f, const std::string& text, int16_t numeric) {
  for (;;) {
    SetEditingShape(f);
    pc::M().video().SetCursorPosition(f.page, static_cast<uint8_t>(f.row),
                                      static_cast<uint8_t>(f.firstColumn + f.cursor));
    uint16_t key = ReadKeyBlocking();
    uint8_t c = static_cast<uint8_t>(key);
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    if (c == 0 || (c == kExtendedPrefix && scan != 0)) {
      if (ExtendedKey(f, text, scan)) return static_cast<EditFieldExitCode>(-scan);
    } else if (c == keys::kBackspace.character()) {
      if (f.cursor == 0) return keys::kBackspace.code();
      --f.cursor;
      DeleteAt(f, f.cursor);
    } else if (c < kFirstPrintable) {
      return c;
    } else if (TypeCharacter(f, c, numeric)) {
      return Shown(c, f.upperCase);
    }
  }
}

void EndField(const Field& f, std::string& text, int16_t& length, int16_t attributeAfter) {
  int last = f.width - 1;
  while (last >= 0 && CharOf(Peek(f, last)) == kBlank) --last;
  length = static_cast<int16_t>(last + 1);
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<int>(i) < f.width ? static_cast<char>(CharOf(Peek(f, static_cast<int>(i))))
                                            : static_cast<char>(kBlank);
  for (int i = 0; i < f.width; ++i)
    Poke(f, i, WithAttribute(Peek(f, i), static_cast<uint8_t>(attributeAfter)));
  pc::M().video().SetCursorShape(f.shapeStart, f.shapeEnd);
}

}  // namespace

void EditField(std::string& text, int16_t& length, int16_t& mode, int16_t numeric,
               int16_t upperCase, int16_t attributeAfter, int16_t attributeDuring, int16_t row,
               int16_t column) {
  Field& f = F();
  bool resume = (mode == kEditResumeAtCursor || mode == kEditResumeAtColumn) && f.width > 0;
  if (resume) {
    ResumeField(f, mode, attributeDuring, column);
  } else {
    StartField(f, text, upperCase, attributeDuring, row, column);
    if (text.empty()) {
      pc::M().video().SetCursorShape(f.shapeStart, f.shapeEnd);
      return;
    }
  }
  EditFieldExitCode exit = KeyLoop(f, text, numeric);
  mode = exit;
  EndField(f, text, length, attributeAfter);
}

void QueueKeystrokes(const std::string& keys) {
  uint16_t words[kMaxQueuedKeys];
  int count = 0;
  for (size_t i = 0; i < keys.size() && count < kMaxQueuedKeys; ++i) {
    uint8_t c = static_cast<uint8_t>(keys[i]);
    if (c != 0) {
      words[count++] = pc::KeyWord(c, 0);
    } else if (i + 1 < keys.size()) {
      words[count++] = pc::KeyWord(0, static_cast<uint8_t>(keys[++i]));
    }
  }
  if (count == 0) return;
  pc::Memory& mem = pc::M().memory();
  for (int k = 0; k < count; ++k)
    mem.write16(pc::bda::kSegment, static_cast<uint16_t>(pc::bda::kKeyboardBuffer + 2 * k), words[k]);
  mem.write16(pc::bda::kSegment, pc::bda::kKeyboardHead, pc::bda::kKeyboardBuffer);
  mem.write16(pc::bda::kSegment, pc::bda::kKeyboardTail,
              static_cast<uint16_t>(pc::bda::kKeyboardBuffer + 2 * count));
}

int16_t IsAltKeyHeld() {
  return (pc::M().memory().read8(pc::bda::kSegment, pc::bda::kKeyboardFlags) & pc::bda::kAlt) ? -1 : 0;
}

}  // namespace prim
