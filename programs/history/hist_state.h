// The working state of the history program and the routines that share it: the levels and
// menus (hist_program.cpp), the routines of the four file pairs (hist_files.cpp) and the
// record form with the writes (hist_form.cpp). One program runs at a time; HistoryMain
// starts it afresh. Only the files of this folder include this header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_file.h"
#include "frame/records.h"
#include "widgets/screen_settings.h"

namespace history {

inline constexpr const char* kAddingText = "     * * * ADDING * * *       ";
inline constexpr const char* kUpdatingText = "     * * * UPDATING * * *     ";
inline constexpr const char* kAddEntry = "------- ADD A RECORD ------";
inline constexpr char kPickMark = static_cast<char>(251);
constexpr int16_t kFieldBound = 15;  // every field array holds elements 0 to 15

// One data file with its index, and what the program keeps of it.
struct FilePair {
  FilePair(const frame::DataFileSpec& files, const char* readRoutine) : spec(files), readName(readRoutine) {}
  frame::DataFileSpec spec;
  const char* readName;  // the READ routine's name in its error text
  int16_t DbfHandle = 0, NdxHandle = 0;
  int16_t DbfStatus = 0, NdxStatus = 0, FieldStatus = 0;
  double RecordCount = 0;
  int16_t FieldCount = 0, RecordLength = 0;
  std::string RecordBuffer;
  std::string readBuffer;  // the record as READDATA last read it: a rewrite goes only over that
  std::string SearchKey;
  int16_t KeyMode = 0;
  std::string HitFlag = " ";
  double RecordNumber = 0;
  std::vector<std::string> Fields;  // elements 0 to 15, element k = field k

  // Whether both files opened and the data file was measured at the last OPEN; without
  // that nothing is written. openStatus is the first failing status.
  bool usable = false;
  int16_t openStatus = 0;
  bool dbfOpen = false, ndxOpen = false;
};

struct HistoryState {
  widgets::ScreenSettings ScreenSettings;
  std::string ConfigTitle;
  int16_t PickCapacity = 0;

  forms::FieldTable FieldTable;
  forms::FormText FormText;
  forms::FormState FormState;

  FilePair S{frame::kVehicleFile, "SREADDATA"};
  FilePair A{frame::kCategoryFile, "AREADDATA"};
  FilePair I{frame::kVehicleCategoryFile, "IREADDATA"};
  FilePair D{frame::kHistoryFile, "DREADDATA"};

  std::vector<std::string> MenuLines;
  std::vector<double> MenuRecordNumbers;
  int16_t ListCount = 0;
  int16_t VehicleMenuLine = 1, CategoryMenuLine = 1, RecordMenuLine = 1;
  std::string CurrentVehicle, CurrentCategory;
  int16_t LinkedFlag = 0;
  std::string DateFrom, DateTo;
  int16_t DateFromSet = 0, DateToSet = 0;
  int16_t ListOverflow = 0;
  std::string DateKey;
  std::string ExitKey;
  int16_t CallMode = 0;
  int16_t AddMode = 0;
  std::string ModeText;
  std::string ErrorText, LibErrorText;
  std::string KeyPressed;

  std::string FormName;
  int16_t ColorMode = 0, ShowOptions = 0, ScreenErrorCode = 0;
  // What LOADFORM printed before the program ends, empty when it printed nothing.
  std::string formTrouble;
};

HistoryState& State();

// The error screen (ErrorText and LibErrorText, and the advice under them when there is
// one), and the error display: LibErrorText and the advice from the status, then the screen.
void ERRORBOX(const std::string& advice = "");
void ShowError(int16_t status);

// The routines of each pair: open (data file, index, measure), close, exact find with the
// pair's SearchKey, read of its RecordNumber into its field array (false when not read).
void OPENDATA(FilePair& p);
void CLOSEDATA(FilePair& p);
void FINDDATA(FilePair& p);
bool READDATA(FilePair& p);

void SOPENDATA();
void SCLOSEDATA();
void SFINDDATA();
void AOPENDATA();
void ACLOSEDATA();
void AFINDDATA();
void IOPENDATA();
void ICLOSEDATA();
void IFINDDATA();
void DOPENDATA();
void DCLOSEDATA();
// GetKEY with HistKey (D.SearchKey) and the mode in D.KeyMode; the hit read by DREADDATA.
void DFINDDATA();
bool DREADDATA();

// The list builders.
void SLISTDATA();
void ALISTDATA();
void MARKLINKS();
void DLISTDATA();

// The record form and the writes.
void EDITDATA();
void LOADFORM();
void FILLFORM();
void FILLDATA();
void ADDDATA();
// Writes HistoryFields into record D.RecordNumber (0 appends; the new number comes back);
// true when the record was written. A field that cannot be put leaves the file as it was.
bool DWRITEDATA();
void DELETEDATA();

}  // namespace history
