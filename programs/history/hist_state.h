// The working state of the history program and the routines that share it: the levels and
// menus (hist_program.cpp), the routines of the four file pairs (hist_files.cpp) and the
// record form with the writes (hist_form.cpp). One program runs at a time; HistoryMain
// starts it afresh. Only the files of this folder include this header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_file.h"
#include "frame/file_pair.h"
#include "frame/records.h"
#include "widgets/screen_settings.h"

namespace history {

inline constexpr const char* kAddingText = "     * * * ADDING * * *       ";
inline constexpr const char* kUpdatingText = "     * * * UPDATING * * *     ";
inline constexpr const char* kAddEntry = "------- ADD A RECORD ------";
inline constexpr char kPickMark = static_cast<char>(251);
constexpr int16_t kFieldBound = 15;  // every field array holds elements 0 to 15

// One data file with its index, and what the program keeps of it.
struct HistoryPair : frame::FilePair {
  HistoryPair(const frame::DataFileSpec& files, const char* readRoutine) : FilePair(files), readName(readRoutine) {}
  const char* readName;  // the READ routine's name in its error text
  std::string HitFlag = " ";
  std::vector<std::string> Fields;  // elements 0 to 15, element k = field k
};

struct HistoryState {
  widgets::ScreenSettings ScreenSettings;
  std::string ConfigTitle;
  int16_t PickCapacity = 0;

  forms::FieldTable FieldTable;
  forms::FormText FormText;
  forms::FormState FormState;

  HistoryPair S{frame::kVehicleFile, "SREADDATA"};
  HistoryPair A{frame::kCategoryFile, "AREADDATA"};
  HistoryPair I{frame::kVehicleCategoryFile, "IREADDATA"};
  HistoryPair D{frame::kHistoryFile, "DREADDATA"};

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
// How the program words and shows a failure of a file pair: ErrorText, then ShowError.
const frame::PairMessages& PairMessages();

// The routines of each pair: open (data file, index, measure), close, exact find with the
// pair's SearchKey, read of its RecordNumber into its field array (false when not read).
void OPENDATA(HistoryPair& p);
void CLOSEDATA(HistoryPair& p);
void FINDDATA(HistoryPair& p);
bool READDATA(HistoryPair& p);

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
// GetKEY with HistKey (D.SearchKey) and the mode in D.SearchMode; the hit read by DREADDATA.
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
