// The screens the record programs (the master file programs and the history program) share:
// the two-line error box, the delete question over the record menu, the stored form screen
// with its failure messages, and the end of a program whose form cannot be used.
#pragma once
#include <cstdint>
#include <string>

#include "forms/form_file.h"

namespace frame {

// Clears the screen and shows "A PROGRAM ERROR HAS OCCURRED" with the two lines (and the
// advice under them, when there is one) in a double box over rows 9 to 15, then waits for a
// key; returns it.
std::string ShowRecordErrorBox(const std::string& errorText, const std::string& libraryText,
                               const std::string& advice = "");

// A template error shown in that error box: the error text over the shell's message.
void ShowTemplateError(const std::string& errorText, const std::string& detail);

// "DO YOU REALLY WANT TO DELETE <line>? Y,N " at row 22 in a double box over rows 21 to 23,
// drawn over the menu screen; returns the key pressed.
std::string AskDeleteQuestion(const std::string& line);

// Loads the form file `formName` (".Frm" added) into the field table and form text, sized to
// its field count. Returns 0, or -1 when the file is missing ("Can't find NAME.FRM"), or is
// damaged, cannot be read or has fewer than `fieldsNeeded` fields (the program would write
// beyond them): "NAME.FRM is damaged (" + the reason + ")". The message is printed at the
// cursor and kept in `trouble`.
int16_t LoadRecordForm(const std::string& formName, int16_t fieldsNeeded, forms::FieldTable& fieldTable,
                       forms::FormText& formText, std::string& trouble);

// Ends the program after a form trouble: with the message, which the run-time shows once the
// terminal is back, or silently (exit code 1) when there is none.
[[noreturn]] void EndForFormTrouble(const std::string& message);

// Clears the screen and shows the form's stored screen. A screen that is missing, does not
// fit or is not compatible is told at the cursor, a line input waits for Enter, and the
// program ends.
void ShowFormScreenOrEnd(const std::string& formName, int16_t colorMode, int16_t& showOptions,
                         int16_t& screenErrorCode);

}  // namespace frame
