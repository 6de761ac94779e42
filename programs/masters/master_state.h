// The working state of a master program and the routines that share it: the menu loop
// (master_program.cpp), the record routines (master_records.cpp) and the form dialogue
// (master_form.cpp). One program runs at a time; RunMasterProgram starts it afresh. Only
// the files of this folder include this header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_file.h"
#include "frame/file_pair.h"
#include "programs/masters/master_program.h"
#include "widgets/screen_settings.h"

namespace masters {

inline constexpr const char* kAddingText = "     * * * ADDING * * *       ";
inline constexpr const char* kUpdatingText = "     * * * UPDATING * * *     ";
inline constexpr const char* kOnFileText = " THIS RECORD ALREADY ON FILE !";
constexpr int16_t kTitleRow = 1;
constexpr int16_t kKeyRow = 2;  // the key's first row

struct MasterState {
  const MasterTable* table = nullptr;

  widgets::ScreenSettings ScreenSettings;
  std::string ConfigTitle;
  int16_t PickCapacity = 0;

  forms::FieldTable FieldTable;
  forms::FormText FormText;
  forms::FormState FormState;

  std::vector<std::string> RecordFields;
  frame::FilePair Files;  // the table's data file and index
  std::string HitFlag = " ";

  std::vector<std::string> MenuLines;
  int16_t CurrentLine = 0;
  std::string ExitKey;
  int16_t CallMode = 0;
  int16_t ListCount = 0;
  double DeletedCount = 0;
  int16_t AddMode = 0;
  std::string ModeText;
  int16_t DupFlag = 0, KeyChecked = 0;
  std::string ErrorText, LibErrorText;
  std::string KeyPressed;

  std::string FieldValue, FieldName;
  int16_t RecordLocked = 0;
  std::string FormName;
  int16_t ColorMode = 0, ShowOptions = 0, ScreenErrorCode = 0;

  // Whether the last FINDDATA hit could read its record: only then is it changed or deleted.
  bool recordRead = false;
  // What LOADFORM printed before the program ends, empty when it printed nothing.
  std::string formTrouble;
};

// The program's one state, reached through State(). The record programs (these and the
// history program) keep their state so because their routines take no parameters and call
// one another, the table's hooks among them, as one program's routines do; the slot table of
// frame/slots.h is passed by hand instead because it is a library that five reports and the
// purge program share, each with a table of its own.
MasterState& State();

// The form row the key ends in.
int16_t LastKeyRow();

// Pieces of the menu loop that the link program's category level is built of.
// The common start-up (screen settings, configuration, RecordFields), without a clear.
void StartCommon();
// How the program words and shows a failure of a file pair: ErrorText, then ShowError.
const frame::PairMessages& PairMessages();
// Opens the table's data file and index and measures the data file; without both no record
// is added, changed or deleted.
void OpenFiles();
// The menu screen of the table's texts with `count` on row 24 and, when not empty, `row3`
// on row 3 at column 30.
void ShowMenuScreen(double count, const std::string& row3);
// The modal menu call on MenuLines with CurrentLine; AddMode is 0 afterwards.
void RunMenu();
// False, after a box, when the last menu build could not open both files.
bool FilesUsable();
// The delete question on the highlighted line; true when the record was deleted.
bool AskAndDelete();
// The add from the ADD entry, refused while the menu is full; true when the menu is to be
// built again.
bool Add();
// The record the last FINDDATA hit, changed through the form and written back, the files
// closed, unless it could not be read or Esc left the form; true when the menu is to be
// built again.
bool ChangeFound();

// The menu loop's error screen (ErrorText and LibErrorText, and the advice under them when
// there is one), and the error display: LibErrorText and the advice from the status, then
// the screen.
void ERRORBOX(const std::string& advice = "");
void ShowError(int16_t status);

// Record routines.
void LISTDATA();
void FINDDATA();
// False when the record could not be read (RecordFields are then as they were).
bool READDATA();
// Writes RecordFields into record RecordNumber (0 appends); true when the record was
// written. A field that cannot be put, or a failed PutREC, is reported and leaves the file
// as it was.
bool WRITEDATA();
void ADDDATA();
void DELETEDATA();
void CLOSEDATA();

// The form dialogue.
void EDITDATA();
void LOADFORM();
void FILLFORM();
void FILLDATA();

}  // namespace masters
