// The date field: eight characters MM/DD/YY edited at the text cursor, one key poll per
// pass, with the lock indicator kept up to date while it waits. The parts are checked as
// texts, so a blank sorts below "0" and a half-typed part can pass (month "1 ").
#include "widgets/datein.h"

#include <string>

#include "platform/console/console.h"
#include "primitives/keys.h"
#include "primitives/video.h"
#include "widgets/capnum.h"

namespace widgets {
namespace {

namespace keys = prim::keys;

constexpr size_t kDateLength = 6;
constexpr int kFieldLength = 8;
constexpr int kPastEnd = kFieldLength + 1;  // the last character has been typed
constexpr char kSlash = '/';
const std::string kBlankField = "  /  /  ";

struct Field {
  std::string text;  // MM/DD/YY
  int position = 1;  // 1 to 8, never on a "/", or 9 after the last character
  int row = 1, column = 1;
  int16_t color = 7;
  int16_t& exitCode;
};

bool IsSlashPosition(int position) { return position == 3 || position == 6; }

void PlaceCursor(const Field& f) { console::Locate(f.row, f.column + f.position - 1); }

void Draw(const Field& f) {
  console::Locate(f.row, f.column);
  prim::PrintAtCursorOnPage(f.text, f.color, prim::kActivePage);
}

void MoveRight(Field& f) {
  ++f.position;
  if (IsSlashPosition(f.position)) ++f.position;
  PlaceCursor(f);
}

void MoveLeft(Field& f) {
  --f.position;
  if (IsSlashPosition(f.position)) --f.position;
  PlaceCursor(f);
}

// The error position of the field (1 month, 4 day, 7 year), 0 when it passes.
int ErrorPosition(const std::string& text) {
  if (text == kBlankField) return 0;
  std::string month = text.substr(0, 2), day = text.substr(3, 2), year = text.substr(6, 2);
  if (!(month > "00" && month < "13")) return 1;
  if (!(day > "00" && day < "32")) return 4;
  if (!(year > "00")) return 7;
  return 0;
}

// True when the field passes and DateText has been handed back.
bool Validate(Field& f, std::string& dateText) {
  int error = ErrorPosition(f.text);
  if (error != 0) {
    f.position = error;
    PlaceCursor(f);
    console::ErrorTune();
    f.exitCode = kDateForward;
    return false;
  }
  dateText = f.text.substr(0, 2) + f.text.substr(3, 2) + f.text.substr(6, 2);
  console::Color(7, 0);
  console::ShowCursor(false);
  return true;
}

void Type(Field& f, char c) {
  console::Locate(f.row, f.column + f.position - 1);
  prim::PrintAtCursorOnPage(std::string(1, c), f.color, prim::kActivePage);
  f.text[static_cast<size_t>(f.position - 1)] = c;
  MoveRight(f);
}

bool ExtendedKey(Field& f, uint8_t scan) {
  switch (scan) {
    case keys::kShiftTab.scan():
    case keys::kUp.scan(): f.exitCode = kDateBack; return true;
    case keys::kAltC.scan():
      f.text = kBlankField;
      f.position = 1;
      f.exitCode = kDateForward;
      Draw(f);
      return false;
    case keys::kLeft.scan():
      if (f.position == 1) {
        f.exitCode = kDateBack;
        return true;
      }
      MoveLeft(f);
      return false;
    case keys::kRight.scan():
      if (f.position == kFieldLength) return true;
      MoveRight(f);
      return false;
    case keys::kDown.scan(): return true;
    default: return false;
  }
}

// One key; true when it asks to leave the field (validation follows).
bool OrdinaryKey(Field& f, char c) {
  if ((c >= '0' && c <= '9') || c == ' ') {
    Type(f, c);
    return false;
  }
  switch (c) {
    case keys::kBackspace.character(): return ExtendedKey(f, keys::kLeft.scan());  // as Left: nothing is erased
    case keys::kTab.character():
    case keys::kEnter.character(): return true;
    case keys::kEsc.character(): f.exitCode = kDateEscape; return true;
    default: return false;  // other printable and control characters are ignored
  }
}

}  // namespace

void DateIn(std::string& DateText, int16_t& DateExitCode, int16_t TextColor) {
  DateExitCode = kDateForward;
  std::string date = DateText.empty() ? std::string(kDateLength, ' ') : DateText;
  if (date.size() != kDateLength) return;
  Field f{date.substr(0, 2) + kSlash + date.substr(2, 2) + kSlash + date.substr(4, 2),
          1,
          console::CursorRow(),
          console::CursorColumn(),
          TextColor,
          DateExitCode};
  Draw(f);
  console::ShowCursor(true);
  for (;;) {
    CapNum();
    if (f.position == kPastEnd && Validate(f, DateText)) return;
    std::string key = console::Inkey();
    if (key.empty()) continue;
    bool leave =
        key.size() == 1 ? OrdinaryKey(f, key[0]) : ExtendedKey(f, static_cast<uint8_t>(key[1]));
    if (leave && Validate(f, DateText)) return;
  }
}

}  // namespace widgets
