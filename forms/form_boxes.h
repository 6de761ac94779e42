// The boxes the form editor opens over a form and the display of field texts: the pop-up
// list of a ListChoiceField (its lines from ChoiceListTable), the message box that carries
// the F1 help text and the range message, and ShowFormFields.
//
// ChoiceListTable, owned by the program (one for the whole program): each column is one
// list; row 0 holds the FieldTable indexes of the fields that use it as decimal numbers
// separated by ","; rows 1 on hold its lines, up to the first empty row. Every program of
// the system leaves it 0 to 0 by 0 to 0 and empty, so no field of theirs has a list.
#pragma once
#include <cstdint>
#include <string>

#include "forms/form_file.h"

namespace forms {

using ChoiceListTable = TextTable;

// The program's table, read by the form engine; starts 0 to 0 by 0 to 0 and empty.
ChoiceListTable& ProgramChoiceLists();

// The box texts.
inline constexpr const char* kNoHelpText = "No help for this field.";
// "Value out of range!  " then three characters 196, the triangle 16 and "(".
inline constexpr const char* kRangeMessageStart = "Value out of range!  \xC4\xC4\xC4\x10(";
constexpr int kMessageBoxMaxLines = 4;
constexpr int kMessageBoxMaxWidth = 64;

// A non-empty text opens the box with it (below the text cursor's row, or above it when it
// would reach the last row); an empty text closes the open box and puts the screen back.
// A text that needs more than four lines shows its first four.
void FormMessageBox(const std::string& text);
bool FormMessageBoxOpen();

// Shows the texts of fields first to last (first raised to 1, a last of 0 becomes the first
// page's PageFieldCount, both written back) in the colours of the cells under them.
void ShowFormFields(int16_t& first, int16_t& last, FormText& formText, FieldTable& fieldTable);

// The list of ChoiceListTable that field `field` uses: its column, or -1 when none.
int FindChoiceList(const ChoiceListTable& lists, int16_t field);

}  // namespace forms
