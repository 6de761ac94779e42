// VELMREOR: mode and choice, the two sweeps over the chosen rows (the data files, then any
// ".DEL" files of theirs), and the pack and index rebuild of one file in two passes.
#include "programs/utilities/velmreor.h"

#include <cctype>
#include <string>
#include <vector>

#include "frame/notice.h"
#include "frame/progress.h"
#include "frame/records.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "primitives/dosfile.h"
#include "primitives/mouse.h"
#include "programs/utilities/velmprge.h"
#include "widgets/picklist.h"
#include "widgets/screen_settings.h"

namespace utilities {

namespace {

// The row of a data file: its names, key and template as the file is defined, its records
// marked deleted with "*" in DELETE.
constexpr ReorgRow RowOf(const char* title, const frame::DataFileSpec& f, int16_t keyFieldCount,
                         std::array<const char*, 4> keyFields) {
  return {title, f.dbfName, f.ndxName, "*", "DELETE", f.keyExpression, f.keyLength, keyFieldCount, keyFields,
          f.dbfTemplate};
}

}  // namespace

const std::array<ReorgRow, 5> ReorgTable = {{
    RowOf("       Vehicle Master         ", frame::kVehicleFile, 1, {"VEHICLE", "", "", ""}),
    RowOf("       Category Master        ", frame::kCategoryFile, 1, {"CATEGORY", "", "", ""}),
    RowOf("    Vehicle-Category Master   ", frame::kVehicleCategoryFile, 2, {"VEHICLE", "CATEGORY", "", ""}),
    RowOf("        History File          ", frame::kHistoryFile, 3, {"VEHICLE", "CATEGORY", "DATE", ""}),
    {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "", "", "", "", "", 0, 0, {"", "", "", ""}, ""},
}};

namespace {

constexpr const char* kMenuProgram = "VELMMENU";
constexpr size_t kMaxRows = 50;
constexpr const char* kDataDirectory = ".";
constexpr int16_t kOpenAccess = dbase::kSharedAccess;
using dbase::kHoldIndex;
using dbase::kPackOption;
using dbase::kStartEmpty;
constexpr int16_t kErrorExitCode = 1;

// The names of the data file and index one ReorganizeFile works on (the files themselves,
// their work copies or their ".DEL" files).
struct PairNames {
  std::string dataName, indexName;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Waits for a line of input (Enter) with an empty prompt.
void WaitForEnter() { console::LineInput(""); }

// "error ", the status as a printed number, the text and the value, as one line at the cursor.
void Message(int16_t status, const std::string& text, const std::string& value, bool wait) {
  console::PrintLine("error " + console::NumberItem(status) + text + value);
  if (wait) WaitForEnter();
}

// The same for the failures of this program's own steps (a delete, the replacement of a
// pair, a look for a file): on a line of its own, broken between words at the screen's
// edge, then the wait.
void StepMessage(int16_t status, const std::string& text) {
  frame::PrintMessageLine("error " + console::NumberItem(status) + text);
  WaitForEnter();
}

std::string WithExtension(const std::string& name, const std::string& extension) {
  return name.size() < 3 ? name + extension : name.substr(0, name.size() - 3) + extension;
}

// The shell's COPY; false after the failure has been told and waited for.
bool CopyFile(const std::string& from, const std::string& to) {
  const std::string command = "COPY " + from + " " + to;
  std::string message;
  const int code = console::Shell(command, message);
  if (code == 0) return true;
  frame::PrintMessageLine("error " + console::NumberItem(code) + " on " + command + " in reorg: " + message);
  WaitForEnter();
  return false;
}

// Deletes a file (a missing one is no failure); false after the failure has been told.
bool Delete(const std::string& name) {
  const int16_t status = dbase::RemoveFile(name);
  if (status == 0) return true;
  StepMessage(status, " on DELETE " + name + " in reorg");
  return false;
}

void DiscardWork(const PairNames& work) {
  Delete(work.dataName);
  Delete(work.indexName);
}

void LeftAsItWas(const PairNames& files) {
  frame::PrintMessageLine(" " + files.dataName + " AND " + files.indexName + " ARE LEFT AS THEY WERE.");
  WaitForEnter();
}

// A pair held against every other program's open while it is worked on and replaced: the
// data file through the packing option, the index through the hold (an index not there yet
// has nothing to hold).
struct HeldPair {
  int16_t dbf = 0, ndx = 0;
  bool dbfOpen = false, ndxOpen = false;
  void Release() {
    int16_t status = 0;
    if (dbfOpen) dbase::CloseDBF(dbf, status, 0);
    if (ndxOpen) dbase::CloseNDX(ndx, status);
    dbfOpen = ndxOpen = false;
  }
  ~HeldPair() { Release(); }
};

bool Hold(const ReorgRow& row, const PairNames& files, const char* dataText, HeldPair& held) {
  int16_t status = 0;
  dbase::OpenDBF(held.dbf, status, files.dataName, kOpenAccess, kPackOption);
  if (status != 0) {
    Message(status, dataText, " " + files.dataName, true);
    return false;
  }
  held.dbfOpen = true;
  dbase::OpenNDX(held.ndx, status, files.indexName, kOpenAccess, 0, row.keyExpression, row.keyLength, 0, kHoldIndex);
  if (status == dbase::kFileNotFound) return true;
  if (status != 0) {
    Message(status, " on .NDX open in reorg.", " " + files.indexName, true);
    return false;
  }
  held.ndxOpen = true;
  return true;
}

// The record count of an open data file; a failure ends the program (to DOS), the working
// files removed first and the old ones untouched.
double RecordCount(int16_t dbf, const std::string& text, const PairNames& work) {
  int16_t status = 0, info1 = 0, info2 = 0, fields = 0, length = 0;
  double count = 0;
  std::string date;
  dbase::StatusDBF(dbf, status, info1, info2, count, fields, length, date);
  if (status == 0) return count;
  Message(status, text, "", true);
  int16_t ignored = 0;
  dbase::CloseDBF(dbf, ignored, 0);
  DiscardWork(work);
  console::End(kErrorExitCode);
}

// The working copy of the data file opened for a pass, and its record count (a failure of
// the count ends the program). False, after the message, when it does not open.
bool OpenWorkData(const PairNames& work, const char* openText, const char* countText, int16_t& dbf,
                  double& count) {
  int16_t status = 0;
  dbase::OpenDBF(dbf, status, work.dataName, kOpenAccess, kPackOption);
  if (status != 0) {
    Message(status, openText, " " + work.dataName, true);
    return false;
  }
  count = RecordCount(dbf, countText, work);
  return true;
}

// Pass 1 over the working copy: the records kept move up over the dropped ones and the file
// is cut behind them. False when the copy cannot be trusted to hold every live record.
bool PackRecords(const ReorgRow& row, const PairNames& work, frame::ProgressBar& bar) {
  int16_t dbf = 3, status = 0;
  double count = 0;
  if (!OpenWorkData(work, " on .DBF open.-reorg", " in StatusDBF-reorg", dbf, count)) return false;
  // The copy is this program's alone until it replaces the old file: its records are read
  // and moved up a block at a time.
  dbase::WriteBehindDBF(dbf, status);
  double kept = 0;
  bool whole = true;
  std::string buffer, value;
  for (double r = 1; r <= count && whole; ++r) {
    bar.Advance(r, count);
    dbase::GetREC(dbf, status, r, buffer);
    if (status != 0) {
      Message(status, " on GetREC in reorg routine record ", console::NumberItem(r), true);
      whole = false;  // a record left out unread would be lost
      continue;
    }
    value.clear();  // a failed read must not leave another record's mark behind
    dbase::GetFLD(dbf, status, 0, row.deleteField, value, buffer);
    if (status != 0) Message(status, " on GetFLD in reorg for ", row.deleteField, true);
    if (status == 0 && value == row.deleteMark) continue;
    double at = ++kept;
    dbase::PutREC(dbf, status, at, buffer);
    if (status != 0) {
      Message(status, " on PutREC in reorg for ", buffer, true);
      whole = false;
    }
  }
  if (whole) {
    dbase::SizeDBF(dbf, status, kept);
    if (status != 0) {
      Message(status, " on SizeDBF in reorg for ", console::NumberItem(kept), true);
      whole = false;
    }
  }
  dbase::CloseDBF(dbf, status, 0);
  if (status != 0) {
    Message(status, " on CloseDBF in reorg routine", "", true);
    whole = false;  // what was written may not be on the disk
  }
  return whole;
}

// The key of the record in `buffer`: the stored values of the row's key fields, joined.
// False when a field could not be read (the record then gets no key).
bool RecordKey(const ReorgRow& row, int16_t dbf, const std::string& buffer, std::string& key) {
  key.clear();
  for (int16_t k = 0; k < row.keyFieldCount; ++k) {
    int16_t status = 0;
    std::string value;
    dbase::GetFLD(dbf, status, 0, row.keyFields[static_cast<size_t>(k)], value, buffer);
    if (status != 0) {
      Message(status, " on #2 GetFLD in reorg for ", row.keyFields[static_cast<size_t>(k)], true);
      return false;
    }
    key += value;
  }
  return true;
}

// Pass 2: the working index gets the key of every record of the packed copy, gathered and
// written whole (the index is a new file until it replaces the old one). False when the
// index cannot be trusted to be complete on the disk.
bool BuildIndex(const ReorgRow& row, const PairNames& work, frame::ProgressBar& bar) {
  int16_t dbf = 3, status = 0;
  double count = 0;
  if (!OpenWorkData(work, " on .DBF open#2 in reorg.", " in StatusDBF-reorg#2", dbf, count)) return false;
  int16_t ndx = 4;
  dbase::OpenNDX(ndx, status, work.indexName, kOpenAccess, 0, row.keyExpression, row.keyLength, 0, kStartEmpty);
  if (status != 0) {
    Message(status, " on .NDX open in reorg.", " " + work.indexName, true);
    dbase::CloseDBF(dbf, status, 0);
    return false;
  }
  dbase::CloseNDX(ndx, status);
  dbase::ReadAheadDBF(dbf, status);
  dbase::NdxBulk keys(row.keyLength);
  std::string buffer, key;
  for (double r = 1; r <= count; ++r) {
    bar.Advance(r, count);
    dbase::GetREC(dbf, status, r, buffer);
    if (status != 0) {
      Message(status, " on #2 GetREC in reorg routine record ", console::NumberItem(r), true);
      continue;
    }
    if (!RecordKey(row, dbf, buffer, key)) continue;
    status = keys.Add(key, static_cast<uint32_t>(r));
    // The key joins the gathered keys here, where it was once added to the index: the
    // message keeps its form.
    if (status != 0) Message(status, " on AddKEY for ", key + " in reorg", false);
  }
  dbase::CloseDBF(dbf, status, 0);
  if (status != 0) Message(status, " on CloseDBF", "", true);
  status = keys.Write(work.indexName, row.keyExpression);
  if (status != 0) {
    // The index is written whole and made durable here, the step its close once was: the
    // message keeps its form.
    Message(status, " on CloseNDX", "", true);
    return false;
  }
  return true;
}

void ShowFileTitle(const ReorgRow& row, int16_t ReorgSweep) {
  console::Cls();
  console::ShowCursor(false);
  if (ReorgSweep == 1) frame::PrintAt(9, 22, "          DELETED");
  frame::PrintAt(10, 24, row.title);
  frame::PrintAt(11, 22, "    IS BEING REORGANIZED    ");
  frame::NoticeBox(8, 10, 13, 65);
}

// Packs and re-indexes one file pair: in working copies first, which then replace the old
// pair as one step. The old pair is held from the start, the new one from its completion,
// so no other program opens either until the replacement is through. True when the new
// pair is in place.
bool ReorganizeFile(const ReorgRow& row, const PairNames& files, int16_t ReorgSweep) {
  ShowFileTitle(row, ReorgSweep);
  frame::ProgressBar bar(20);
  bar.Draw("PASS 1 OF 2");
  HeldPair old;
  if (!Hold(row, files, " on .DBF open.-reorg", old)) {
    old.Release();
    LeftAsItWas(files);
    return false;
  }
  const PairNames work{dbase::DataWorkName(files.dataName), dbase::IndexWorkName(files.indexName)};
  HeldPair made;
  bool built = CopyFile(files.dataName, work.dataName) && PackRecords(row, work, bar);
  if (built) {
    bar.Draw("PASS 2 OF 2");
    built = BuildIndex(row, work, bar) && Hold(row, work, " on .DBF open#2 in reorg.", made);
  }
  std::string step;
  bool committed = false;
  int16_t status = 0;
  if (built) status = dbase::ReplaceFiles({{work.dataName, files.dataName}, {work.indexName, files.indexName}},
                                          step, committed);
  made.Release();
  old.Release();
  if (built && status == 0) return true;
  if (status != 0) StepMessage(status, " on " + step + " in reorg");
  if (committed) {
    frame::PrintMessageLine(" " + files.dataName + " AND " + files.indexName + " ARE REPLACED AT THEIR NEXT OPEN.");
    WaitForEnter();
    return false;
  }
  DiscardWork(work);
  LeftAsItWas(files);
  return false;
}

// Makes a missing data file from its template; false when it is not there to work on.
// Only a file surely absent is copied: a look that fails is no absence.
bool EnsureDataFile(const ReorgRow& row) {
  if (prim::FileExists(row.dataFile) != 0) return true;
  if (prim::IsIoError() != 0) {
    StepMessage(prim::GetIoErrorNumber(), std::string(" looking for ") + row.dataFile);
    return false;
  }
  return CopyFile(row.dataTemplate, row.dataFile);
}

// True when the row's pair was done (or, in the second sweep, had nothing to do).
bool ReorganizeRound(const ReorgRow& row, int16_t ReorgSweep) {
  if (ReorgSweep == 0) return EnsureDataFile(row) && ReorganizeFile(row, {row.dataFile, row.indexFile}, ReorgSweep);
  const PairNames deleted{WithExtension(row.dataFile, "DEL"), WithExtension(row.indexFile, "DEX")};
  return prim::FileExists(deleted.dataName) == 0 || ReorganizeFile(row, deleted, ReorgSweep);
}

// A replacement journal that cannot be followed (a damaged one, or one that moves anything
// but a work file onto its own file) is set aside, told, and every pair is rebuilt from its
// data file before it is deleted: which pair it concerned cannot be known. True when one
// is set aside.
bool SetAsideJournal() {
  std::string why;
  bool setAside = false;
  if (const int16_t status = dbase::SetAsideJournal(kDataDirectory, why, setAside); status != 0) {
    StepMessage(status, " on RENAME REPLACE.JNL REPLACE.BAD in reorg");
  }
  if (!setAside) return false;
  frame::PrintMessageLine(" " + why + ": EVERY FILE IS REORGANIZED.");
  WaitForEnter();
  return true;
}

// The mode: the command line upper-cased, or ALL after a purge.
std::string ReadMode() {
  std::string ReorgMode = Trim(Upper(console::CommandLine()));
  if (prim::FileExists(kPurgeHandOverFile) != 0) {
    console::TextFile in;
    in.Open(kPurgeHandOverFile, console::FileMode::kInput);
    const std::string item = in.ReadItem();
    in.Close();
    if (item == kPurgeHandOverWord) ReorgMode = "ALL";
  }
  return ReorgMode;
}

// The rows chosen, in the order they were marked (in table order with ALL).
std::vector<int16_t> ChooseRows(const std::string& ReorgMode, const widgets::ScreenSettings& settings) {
  const int16_t rows = CountReorgTable();
  std::vector<int16_t> chosen;
  if (ReorgMode == "ALL") {
    for (int16_t i = 1; i <= rows; ++i) chosen.push_back(i);
    return chosen;
  }
  std::vector<std::string> FileList(static_cast<size_t>(rows) + 1);
  for (int16_t i = 1; i <= rows; ++i) FileList[static_cast<size_t>(i)] = std::string(ReorgTable[i - 1].title) + "   ";
  std::vector<int16_t> PickedLines(kMaxRows + 1, 0);
  int16_t PickedCount = 0;
  console::Cls();
  console::ShowCursor(false);
  frame::PrintAt(5, 10, "Choose the files to reorganize by pressing the space bar.");
  frame::PrintAt(6, 10, "          Use F4 to select/deselect ALL files.");
  frame::PrintAt(7, 10, "         Press [ESC] after selecting the files.");
  console::Locate(10, 20);
  prim::MouseSetPointerColors(-2, -2);
  prim::MouseShow();
  widgets::PickList(FileList, PickedLines, PickedCount, settings);
  prim::MouseHide();
  for (int16_t i = 1; i <= PickedCount; ++i) chosen.push_back(PickedLines[static_cast<size_t>(i)]);
  return chosen;
}

}  // namespace

int16_t CountReorgTable() {
  int16_t rows = 0;
  while (static_cast<size_t>(rows) < ReorgTable.size() && std::string(ReorgTable[rows].title).rfind("XXXXX", 0) != 0) {
    ++rows;
  }
  return rows;
}

void ReorgMain() {
  widgets::ScreenSettings settings;
  frame::StartUp(settings);
  const bool journalSetAside = SetAsideJournal();
  const std::string ReorgMode = journalSetAside ? "ALL" : ReadMode();
  const std::vector<int16_t> chosen = ChooseRows(ReorgMode, settings);
  if (chosen.empty()) console::Chain(kMenuProgram);
  bool allDone = true;
  for (int16_t ReorgSweep = 0; ReorgSweep <= 1; ++ReorgSweep) {
    for (int16_t row : chosen) {
      allDone = ReorganizeRound(ReorgTable[static_cast<size_t>(row - 1)], ReorgSweep) && allDone;
    }
  }
  // A journal set aside goes once every pair is rebuilt; until then no other program opens
  // a file here.
  if (allDone && journalSetAside) {
    if (const int16_t status = dbase::RetireJournal(kDataDirectory); status != 0) {
      StepMessage(status, " on DELETE REPLACE.BAD in reorg");
    }
  }
  // A purge's hand-over stays while any pair is left, so the next start does them all again.
  if (allDone && prim::FileExists(kPurgeHandOverFile) != 0) {
    if (const int code = console::DeleteFile(kPurgeHandOverFile); code != 0) {
      StepMessage(static_cast<int16_t>(code), std::string(" on DELETE ") + kPurgeHandOverFile + " in reorg");
    }
  }
  console::Chain(kMenuProgram);
}

}  // namespace utilities
