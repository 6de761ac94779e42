// The hooks the form engine calls, standing in for a calculation engine and a notes
// editor: RecalcHook after a field's value was stored, PrepareFormulaHook for each formula
// of a loaded form, NotesFieldHook for the multi-line area of a NotesField. In this system
// the first two do nothing and the notes hook only reads one key; the engine's side of each
// call is fixed, so a real body can be given without changing the engine.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_file.h"

namespace forms {

// The words passed to NotesFieldHook, 1-based as the hook numbers them (word 0 unused):
//   1 rows of the area, 2 width, 3 width - 1, 5 the area's attribute, 6 0;
//   editing only: 8, 9, 11 1; 12 the current line; 23 mouse presses, 24 and 25 the press's
//   row and column (read back after each poll); 26 non-zero asks F1 to leave; 27 the insert
//   mode (-1) or 1; 28 non-zero once the text was changed; 29 lines joined back.
struct NotesGeometry {
  std::array<int16_t, 30> word{};
  int16_t& operator[](int w) { return word.at(static_cast<size_t>(w)); }
  int16_t operator[](int w) const { return word.at(static_cast<size_t>(w)); }
};

// Lines of a NotesField's stored text are joined, each followed by this character.
constexpr char kNotesLineEnd = 20;

void RecalcHook(FormState& formState, int16_t& field, FormText& formText, FieldTable& fieldTable);
void PrepareFormulaHook(std::string& formula, FieldTable& fieldTable);
// Switches the text cursor on, reads one key without waiting and sets word 12 to 1.
void NotesFieldHook(std::vector<std::string>& NotesLines, std::string& key, int16_t& mode,
                    NotesGeometry& geometry);

// Test seams: how often the calculation hooks have run in this process.
int RecalcHookCalls();
int PrepareFormulaHookCalls();

}  // namespace forms
