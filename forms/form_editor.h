// The form editor's working state and the pieces of one FormEdit call, shared by the files
// of the editor only (form_edit, form_field_keys, form_list, form_notes). Programs include
// form_edit.h instead.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_file.h"
#include "forms/form_hooks.h"
#include "primitives/keys.h"
#include "widgets/screen_settings.h"

namespace forms::editor {

namespace keys = prim::keys;

struct Editor {
  int16_t CursorBottomLine = 7;
  int16_t ScreenRows = 25;
  int16_t RowDivisor = 8;
  int16_t EnteredField = 0;
  int16_t LastFieldOfPage = 0;
  int16_t FieldColumn = 1;
  int16_t CursorPosition = 1;
  int16_t PreviousCursorPosition = 1;
  int16_t ClearOnType = -1;
  int16_t EffectiveType = 0;
  int16_t InputClass = 0;
  std::string CursorTemplate;
  std::string Letters;
  int16_t FieldEdited = 0;
  int16_t LeaveFlag = 0;
  std::string KeyText;
  int16_t ListOpen = 0;
  int16_t NotesActive = 0;
  std::string MessageText;

  // The open list.
  std::vector<std::string> ChoiceLines;
  int16_t ChoiceNumber = 1;
  int16_t ChoiceCount = 0;
  int16_t ListCallMode = 1;
  bool listFromTypedKey = false;

  // The active notes field.
  std::vector<std::string> NotesLines;
  NotesGeometry geometry;
  int16_t heldNotesKey = 0;  // carries over from one notes field to the next
};

// The editor of the running program (fresh for each new machine).
Editor& E();

// One FormEdit call's arguments.
struct Call {
  FormText& text;
  FieldTable& table;
  FormState& state;
  const widgets::ScreenSettings& settings;
  int16_t& callMode;

  FieldRecord& Field(int i) { return table[static_cast<size_t>(i)]; }
  std::string& Text(int i) { return text(i, kTextColumn); }
  FieldRecord& Entered() { return Field(E().EnteredField); }
  std::string& EnteredText() { return Text(E().EnteredField); }
  int Width(int i) { return Field(i).LastColumn - Field(i).FirstColumn + 1; }
};

// form_edit.cpp
void SetCursorShape(const Call& c);
void ShowField(Call& c, int i);

// form_field_keys.cpp: the keys of editing inside the entered field. Returns false for a
// key that is not one of them. `endCall` is set when the call ends at once (a refused
// character, or a character of a list field).
bool EditKey(Call& c, int16_t key, bool& endCall);
void NormalizeCursor(Call& c);
// Typed characters through the entered field's key filter; false when refused.
bool FilterCharacter(Call& c, uint8_t& ch);

// form_list.cpp
// Opens the entered field's list; false (cursor moved on to the next field) when it has none.
bool OpenFieldList(Call& c);
// A typed character in a field of the list class: list opened and the character put back.
void OpenListFromKey(Call& c, uint8_t ch);
// One list poll; true when the key dispatch is to run after it.
bool PollList(Call& c);

// form_notes.cpp
void EnterNotesField(Call& c);
// One notes poll; true when the key dispatch is to run after it.
bool PollNotes(Call& c);
void LeaveNotesField(Call& c);

}  // namespace forms::editor
