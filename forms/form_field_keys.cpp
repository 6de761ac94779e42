// Editing inside the entered field: typed characters through the field's key filter, in
// overtype or insert mode, Backspace and Del within the template's runs, the cursor keys,
// and the cursor normalisation that carries the cursor over fixed punctuation and out of
// the field at either end.
#include <algorithm>

#include "forms/field_values.h"
#include "forms/form_edit.h"
#include "forms/form_editor.h"
#include "platform/console/console.h"
#include "primitives/strings.h"
#include "primitives/video.h"

namespace forms::editor {
namespace {

// Turns one key at a time into a change of the entered field's text or of Editor.CursorPosition.
// EditKey sorts the key, and typed characters pass FilterCharacter before TypeCharacter stores
// them. These steps may leave the cursor on skipped punctuation or outside the text;
// NormalizeCursor has to run afterwards to settle it, by comparing with PreviousCursorPosition.
// Positions count from 1 and match the characters of CursorTemplate.
constexpr char kBlank = ' ';
constexpr int16_t kFirstTyped = 32;
constexpr int16_t kLastTyped = 254;
constexpr int kDateCenturyPosition = 7;
constexpr int kDateYearPosition = 9;

// A position outside the template is not skipped, so with an empty template the whole text is one
// run.
bool IsSkip(const Editor& e, int position) {
  return position >= 1 && static_cast<size_t>(position) <= e.CursorTemplate.size() &&
         e.CursorTemplate[static_cast<size_t>(position - 1)] == kTemplateSkip;
}

// The first position at or after `from` that the template skips, or length + 1.
int NextSkip(const Editor& e, int from, int length) {
  for (int p = std::max(from, 1); p <= length; ++p)
    if (IsSkip(e, p)) return p;
  return length + 1;
}

// Writes the entered field's text again from `from` to its end, colours kept.
void Rewrite(Call& c, int from) {
  Editor& e = E();
  const std::string& t = c.EnteredText();
  if (from < 1 || static_cast<size_t>(from) > t.size()) return;
  console::ShowCursor(false);
  console::Locate(c.Entered().FieldRow, e.FieldColumn + from - 1);
  prim::PrintAtCursor(t.substr(static_cast<size_t>(from - 1)), prim::kKeepAttribute);
}

// Characters from the cursor to the next skipped position move one left; a blank comes in.
void DeleteAtCursor(Call& c) {
  Editor& e = E();
  std::string& t = c.EnteredText();
  const int length = static_cast<int>(t.size());
  const int pos = e.CursorPosition;
  if (pos < 1 || pos > length) return;
  // The search starts one past the cursor. With "ABC-DE", position 4 skipped and the cursor on 2,
  // p is 4: C moves to 2, a blank goes to 3, and the text is "AC -DE".
  const int p = NextSkip(e, pos + 1, length);
  for (int i = pos; i < p - 1; ++i) t[static_cast<size_t>(i - 1)] = t[static_cast<size_t>(i)];
  t[static_cast<size_t>(p - 2)] = kBlank;
}

void TypeCharacter(Call& c, uint8_t typed) {
  Editor& e = E();
  std::string& t = c.EnteredText();
  if (e.ClearOnType == -1 && IsNumberType(e.EffectiveType)) {
    t.assign(t.size(), kBlank);
    e.CursorPosition = 1;
  }
  const int length = static_cast<int>(t.size());
  const int pos = e.CursorPosition;
  if (pos >= 1 && pos <= length) {
    if (c.state.InsertMode != 0) {
      const int p = NextSkip(e, pos, length);
      // Shifting runs from the right so that no character is overwritten before it is copied.
      // Typing X on 2 of "ABC-DE" gives "AXB-DE": C, at the end of the run, is lost. On a skipped
      // position p equals pos and nothing is written.
      for (int i = p - 1; i > pos; --i) t[static_cast<size_t>(i - 1)] = t[static_cast<size_t>(i - 2)];
      if (p > pos) t[static_cast<size_t>(pos - 1)] = static_cast<char>(typed);
    } else {
      t[static_cast<size_t>(pos - 1)] = static_cast<char>(typed);
    }
  }
  Rewrite(c, 1);
  e.FieldEdited = -1;
  if (e.InputClass == kLetterChoiceKeys) {
    int16_t field = e.EnteredField;
    RecalcHook(c.state, field, c.text, c.table);
    // A space swaps the letter in place: this step back cancels the step forward below. Typing the
    // letter itself moves the cursor on.
    if (c.state.LastKey == kBlank) --e.CursorPosition;
  }
  if (e.EffectiveType != ListChoiceField) ++e.CursorPosition;
}

void Backspace(Call& c) {
  Editor& e = E();
  std::string& t = c.EnteredText();
  // The cursor moves before anything is checked, so from position 1 it becomes 0 and
  // NormalizeCursor goes to the field before. On skipped punctuation it only moves.
  --e.CursorPosition;
  const int pos = e.CursorPosition;
  if (pos >= 1 && static_cast<size_t>(pos) <= t.size())
    console::Locate(c.Entered().FieldRow, e.FieldColumn + pos - 1);
  if (pos < 1 || static_cast<size_t>(pos) > t.size() || IsSkip(e, pos)) return;
  if (c.state.InsertMode != 0)
    DeleteAtCursor(c);
  else
    t[static_cast<size_t>(pos - 1)] = kBlank;
  Rewrite(c, pos);
  e.FieldEdited = -1;
}

// The position after the last character, but not past the field: "AB" in five columns gives 3, a
// full field of five gives 5, a blank one 1.
int16_t EndPosition(const std::string& t) {
  size_t last = t.find_last_not_of(kBlank);
  if (last == std::string::npos) return 1;
  return static_cast<int16_t>(std::min(last + 2, t.size()));
}

}  // namespace

// Looks at single characters, not at the number they form, so "1-2" passes as an integer here.
// Letters must already hold both letters when InputClass is kLetterChoiceKeys.
bool FilterCharacter(Call& c, uint8_t& ch) {
  Editor& e = E();
  const std::string& t = c.EnteredText();
  auto upper = [](uint8_t x) { return x >= 'a' && x <= 'z' ? static_cast<uint8_t>(x - 32) : x; };
  auto oneOf = [&](const char* set) { return ch != 0 && std::string(set).find(static_cast<char>(ch)) != std::string::npos; };
  switch (e.InputClass) {
    case kAnyCharacter: return true;
    case kUpperCaseKeys: ch = upper(ch); return true;
    case kIntegerKeys: return oneOf(" +-1234567890");
    case kRealKeys: return oneOf(" +-.1234567890EeDd");
    case kCurrencyKeys: return oneOf(" $+-,.1234567890");
    case kCapitalizedKeys: {
      const int pos = e.CursorPosition;
      if (pos == 1 || (pos >= 2 && static_cast<size_t>(pos - 2) < t.size() &&
                       t[static_cast<size_t>(pos - 2)] == kBlank))
        ch = upper(ch);
      return true;
    }
    case kLetterChoiceKeys: {
      ch = upper(ch);
      const std::string second(1, e.Letters[1]);
      // With letters Y and N, a space gives Y when the text is N, and N when it is Y or blank.
      if (ch == kBlank)
        ch = static_cast<uint8_t>(prim::TrimRightBlanks(t) == second ? e.Letters[0] : e.Letters[1]);
      return ch != 0 && (ch == static_cast<uint8_t>(e.Letters[0]) ||
                         ch == static_cast<uint8_t>(e.Letters[1]));
    }
    default: return false;
  }
}

bool EditKey(Call& c, int16_t key, bool& endCall) {
  Editor& e = E();
  if (key >= kFirstTyped && key <= kLastTyped) {
    uint8_t ch = static_cast<uint8_t>(key);
    if (e.InputClass == kListKeys) {
      OpenListFromKey(c, ch);
      endCall = true;
    } else if (!FilterCharacter(c, ch)) {
      endCall = true;
    } else {
      TypeCharacter(c, ch);
    }
    return true;
  }
  switch (key) {
    case keys::kBackspace.code(): Backspace(c); return true;
    case keys::kDel.code():
      DeleteAtCursor(c);
      Rewrite(c, e.CursorPosition);
      e.FieldEdited = -1;
      return true;
    case keys::kLeft.code(): --e.CursorPosition; return true;
    case keys::kRight.code(): ++e.CursorPosition; return true;
    case keys::kHome.code(): e.CursorPosition = 1; return true;
    case keys::kEnd.code(): e.CursorPosition = EndPosition(c.EnteredText()); return true;
    case keys::kIns.code():
      // The complement swaps 0 and -1, the two values of InsertMode.
      c.state.InsertMode = static_cast<int16_t>(~c.state.InsertMode);
      SetCursorShape(c);
      return true;
    default: return false;
  }
}

void NormalizeCursor(Call& c) {
  Editor& e = E();
  const int d = e.CursorPosition - e.PreviousCursorPosition;
  // With d at 0 the loop below could stand on a skipped position for good. A CurrentField that
  // already differs means a move to another field is chosen, and it is left alone.
  if (d != 0 && c.state.CurrentField == e.EnteredField) {
    const int length = static_cast<int>(c.EnteredText().size());
    for (;;) {
      if (e.CursorPosition > length) {
        ++c.state.CurrentField;
        e.CursorPosition = 1;
        break;
      }
      if (e.CursorPosition < 1) {
        --c.state.CurrentField;
        e.CursorPosition = 1;
        break;
      }
      if (!IsSkip(e, e.CursorPosition)) break;
      // The same distance is taken again, so the cursor goes on in the direction it came from. In
      // a date that skips 6, moving right from 5 gives 6, then 7, which becomes 9.
      e.CursorPosition = static_cast<int16_t>(e.CursorPosition + d);
      if (IsDateType(e.EffectiveType) && e.CursorPosition == kDateCenturyPosition)
        e.CursorPosition = kDateYearPosition;
    }
  }
  e.PreviousCursorPosition = e.CursorPosition;
}

}  // namespace forms::editor
