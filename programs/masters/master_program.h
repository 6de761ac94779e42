// The master file programs: one program keeps one master file (a dBASE data file with its
// index on a 15-character name), lists its records sorted in a vertical menu under an ADD
// entry, and adds, changes and deletes them through a form. The vehicles and categories
// programs are this one core run on their own table of files, texts and form rows; the
// vehicle-category link program puts a vehicle menu in front of it and keeps its links, on a
// two-part key, with the same record routines and form dialogue.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "frame/records.h"

namespace masters {

// A form row that holds a number: its text is taken back without commas, read as a number
// and laid out by the picture into its record field.
struct NumberRow {
  int16_t formRow;
  int16_t recordField;
  const char* picture;
};

// What one master program keeps and shows. Form row 1 (the title) and the status line
// (row 7 unless statusRow says otherwise) are the core's; the rows between stand for the
// record fields in recordFieldOfRow. The key is row 2, 15 wide, or rows 2 to 1 + keyRows
// joined, each keyLength / keyRows wide (keyLength the index's). The DELETE field is never on the form.
struct MasterTable {
  const char* formName;         // form file NAME.Frm and screen file NAME.SCR
  const frame::DataFileSpec* files;  // the data file and its index
  const char* keyFieldName;     // the field the menu lines are read from, by name
  int16_t recordFieldBound;     // RecordFields holds elements 0 to this
  int16_t deleteField;          // number of the DELETE field
  const char* addEntry;         // menu line 1
  const char* heading;          // row 2, column 28
  const char* selectLine;       // row 4, column 9
  const char* deleteHint;       // row 5, column 25
  const char* countTail;        // behind the count on row 24
  std::array<int16_t, 9> recordFieldOfRow;  // form row -> record field, 0 for none
  std::span<const NumberRow> numberRows;
  int16_t newRecordRow;         // a row that a new record shows a text in (0: none)
  const char* newRecordText;
  bool highlightAddAfterRebuild;  // the menu opens on the ADD entry after every rebuild
  int16_t statusRow = 7;          // the form's last row
  int16_t keyRows = 1;            // form rows that make up the key, from row 2
  bool silentFind = false;        // FINDDATA says nothing of a key it does not find
  // Program hooks, each left empty for the core's own behaviour:
  void (*prepareAdd)() = nullptr;        // ADDDATA: fills RecordFields after emptying them
  void (*protectForm)() = nullptr;       // EDITDATA: sets the protections in place of the
                                         //   key row's (protected unless adding)
  std::string (*chosenKey)() = nullptr;  // DELETEDATA: the key of the highlighted line in
                                         //   place of the line itself
};

// Runs the program: start-up, the menu loop, and the chain back to the main menu on Esc.
// Ends the program (dos::ProgramEnd) and never returns.
[[noreturn]] void RunMasterProgram(const MasterTable& table);

}  // namespace masters
