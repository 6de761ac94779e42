/*
 * Carries a report program from start-up back to the main menu, with all its state in one
 * ReportState. StartReport comes first, and the selections then fill Choice and SummaryOnly, which
 * the passes read. A first pass, where the report needs one, builds the index or the highest
 * mileages before BeginReportPass, WalkSlot and EndReportPass produce the work file. Report text
 * goes through ReportFile, which tracks the column, while LineCount in the state decides when a
 * new page starts. FinishReport shows and prints the work file and then leaves by way of CleanUp,
 * so nothing may need the file after that.
 */
#include "programs/reports/report_flow.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frame/loaders.h"
#include "frame/notice.h"
#include "frame/printing.h"
#include "frame/startup.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/ndx_bulk.h"
#include "platform/dos/chain.h"
#include "platform/dos/names.h"
#include "primitives/keys.h"
#include "primitives/mouse.h"
#include "widgets/picklist.h"
#include "widgets/viewfile.h"

namespace reports {

namespace {

frame::SlotMessages MessagesOf(const ReportDefinition& def) {
  return def.reportIndex ? frame::SlotMessages::kLibraryText : frame::SlotMessages::kErrorNumber;
}

std::string LibraryText(int16_t status) {
  std::string text;
  dbase::ErrorMSG(status, text);
  return text;
}

// The files a signal that ends the program from outside deletes: plain storage, written
// before the handler is installed and only read by it. The handler deletes them, puts back
// the handler it took the place of (the terminal's restore) and raises the signal again for
// it, which runs once this one returns.
constexpr int kEndSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr size_t kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];
// Fixed arrays, since a signal handler may not allocate memory. An empty path means there is no
// file to delete. previous[i] belongs to kEndSignals[i], so both are walked with the same index.
struct EndSignalFiles {
  char workFile[256];
  char reportIndex[256];
  struct sigaction previous[kEndSignalCount];
  bool installed;
};
// Static storage starts zeroed: both paths are empty and installed is false before the first
// report starts.
EndSignalFiles endSignalFiles;

// Restricted to unlink, sigaction and raise, which may be called from a handler; console or string
// work here could deadlock or corrupt the heap.
void OnEndSignal(int sig) {
  const int saved = errno;
  if (endSignalFiles.workFile[0] != 0) unlink(endSignalFiles.workFile);
  if (endSignalFiles.reportIndex[0] != 0) unlink(endSignalFiles.reportIndex);
  for (size_t i = 0; i < kEndSignalCount; ++i)
    if (kEndSignals[i] == sig) sigaction(sig, &endSignalFiles.previous[i], nullptr);
  raise(sig);
  // If the earlier handler lets the program go on, the interrupted code must find the errno it
  // had.
  errno = saved;
}

// The path stays empty when there is no name, when the name does not resolve, or when it would not
// fit with its closing zero: 255 characters fit, 256 do not. A cut path is never stored, as it
// could name another file.
void HostPathInto(const char* name, char (&path)[256]) {
  path[0] = 0;
  std::string hostPath;
  if (name == nullptr || dos::ResolveName(name, hostPath) != dos::kOk || hostPath.size() >= sizeof path) return;
  std::memcpy(path, hostPath.c_str(), hostPath.size() + 1);
}

// The flag makes a second call do nothing, so stale handlers are not put back over newer ones.
void KeepFilesOnEndSignal() {
  if (!endSignalFiles.installed) return;
  for (size_t i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &endSignalFiles.previous[i], nullptr);
  endSignalFiles.installed = false;
}

// The old handlers must be back before the new ones are installed. Otherwise `previous` would
// record OnEndSignal itself, and the signal raised again would return to it endlessly.
void DeleteFilesOnEndSignal(const ReportDefinition& def) {
  KeepFilesOnEndSignal();  // a report started again takes the place of the one before
  HostPathInto(def.workFile, endSignalFiles.workFile);
  HostPathInto(def.reportIndex ? def.reportIndex->ndxName : nullptr, endSignalFiles.reportIndex);
  // The flags stay 0, so a signal is blocked while its own handler runs; that holds the raised
  // signal back until OnEndSignal returns.
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &action, &endSignalFiles.previous[i]);
  endSignalFiles.installed = true;
}

// The passes only read their data files: records come from large blocks read ahead.
void ReadAhead(frame::SlotTable& t, int16_t firstSlot) {
  for (int16_t n = firstSlot; n <= t.SlotCount; ++n) {
    int16_t status = 0;
    if (t.Slot(n).dbfOpen) dbase::ReadAheadDBF(t.Slot(n).DbfHandle, status);
  }
}

}  // namespace

// --- Work file ----------------------------------------------------------------------------

template <class Step>
void ReportFile::Guarded(const Step& step) {
  // A ProgramEnd that names a program to chain to, or has no message, is an ordinary exit and
  // passes through. One with only a message is a failed file step: the buffered text is dropped
  // first, so no later Close tries to write it again, and the error is shown with the file's name.
  try {
    step();
  } catch (const dos::ProgramEnd& end) {
    if (!end.chainTo.empty() || end.message.empty()) throw;
    Abandon();
    frame::ShowFatalError(end.message + " on " + name_);
  }
}

void ReportFile::Create(const std::string& name) {
  name_ = name;
  column_ = 1;
  pending_.clear();
  Guarded([&] {
    if (console::FileExists(name)) console::DeleteFile(name);
    file_.Open(name, console::FileMode::kOutput);
  });
}

void ReportFile::Close() {
  // The buffered text must reach the file before it is closed. Flush has its own guard, so it
  // stands outside the one below.
  Flush();
  Guarded([&] {
    if (file_.IsOpen()) file_.Close();
  });
}

void ReportFile::Abandon() {
  pending_.clear();
  file_ = console::TextFile();
}

// The lines go to the file a few kilobytes at a time.
void ReportFile::Flush() {
  // With nothing buffered the file is not touched, so Close can also be called when no file is
  // open.
  if (pending_.empty()) return;
  Guarded([&] { file_.Write(pending_); });
  pending_.clear();
}

// The size is tested after an item is added, so the buffer can pass 16 KB by the length of that
// item.
void ReportFile::Wrote() {
  if (pending_.size() >= kPendingBytes) Flush();
}

// With column_ at 5, an item "AB" for column 8 gets 3 blanks before it and leaves column_ at 10.
// An item for column 4 then starts a new line with 3 blanks. The length of the item is taken as
// its width, so an item must not contain line breaks.
void ReportFile::At(int column, const std::string& item) {
  if (column_ < column) {
    pending_.append(static_cast<size_t>(column - column_), ' ');
  } else if (column_ > column) {
    pending_ += "\r\n";
    pending_.append(static_cast<size_t>(column - 1), ' ');
  }
  column_ = column;
  pending_ += item;
  column_ += static_cast<int>(item.size());
  Wrote();
}

void ReportFile::EndLine() {
  pending_ += "\r\n";
  column_ = 1;
  Wrote();
}

void ReportFile::FormFeed() {
  pending_ += '\f';
  Wrote();
}

// --- State and start ----------------------------------------------------------------------

ReportState::ReportState(const ReportDefinition& d)
    : def(d), ReportTitle(d.title), Table(d.reportIndex ? 5 : 4, MessagesOf(d)), Bar(d.progressRow) {}

// The slots and the work file are let go before their files are deleted, and the signal handlers
// are put back last, so a signal in the middle still deletes what is left. This can run twice,
// from ReturnToMenu and then from the guard; the existence tests and the installed flag let the
// second run pass over what is already gone.
void CleanUp(ReportState& s) {
  frame::ReleaseSlots(s.Table);
  s.Out.Abandon();
  if (console::FileExists(s.def.workFile)) console::DeleteFile(s.def.workFile);
  if (s.def.reportIndex && console::FileExists(s.def.reportIndex->ndxName))
    console::DeleteFile(s.def.reportIndex->ndxName);
  KeepFilesOnEndSignal();
}

CleanUpGuard::~CleanUpGuard() { CleanUp(s_); }

void StartReport(ReportState& s) {
  // Comes before the start-up and the slots, so that a report index made there is already covered
  // if a signal ends the program.
  DeleteFilesOnEndSignal(s.def);
  frame::StartProgram(s.ScreenSettings, s.Config, s.PickCapacity);
  s.ReportTitle = s.def.title;
  s.Bar.ProgressRow = s.def.progressRow;
  // SetUpSlots needs a specification in either case. Without a report index the table has four
  // slots, and kHistoryByCategory is passed to fill the argument.
  frame::SetUpSlots(s.Table, s.def.reportIndex ? *s.def.reportIndex : frame::kHistoryByCategory);
}

void ReturnToMenu(ReportState& s) {
  // Chain does not return, so the clean-up has to be done before it.
  CleanUp(s);
  console::Chain(kMenuProgram);
}

// --- Dialogs ------------------------------------------------------------------------------

void ShowPassBox(const std::string& text) {
  frame::PrintAt(10, 20, text);
  console::ShowCursor(false);
  frame::NoticeBox(8, 10, 13, 65);
}

int16_t RunPick(ReportState& s, PickKind kind, const PickTexts& texts) {
  frame::ShowWorking();
  // The lists count from 1, hence one element more than the capacity; element 0 is unused.
  std::vector<std::string> items(static_cast<size_t>(s.PickCapacity) + 1);
  int16_t itemCount = 0;
  if (kind == PickKind::kVehicles) {
    frame::LoadVehicleList(s.Table, s.PickCapacity, items, itemCount);
  } else {
    frame::LoadCategoryList(s.Table, s.PickCapacity, items, itemCount);
    frame::AddLinkCategories(s.Table, s.PickCapacity, items, itemCount);
  }
  if (itemCount == 0) {
    frame::ShowSetUpNotice(kind == PickKind::kVehicles
                               ? "       YOU MUST SET UP VEHICLES BEFORE REQUESTING REPORTS !"
                               : "      YOU MUST SET UP CATEGORIES BEFORE REQUESTING REPORTS !");
    // Does not return, so the pick below always has at least one line to show.
    ReturnToMenu(s);
  }
  std::vector<int16_t> picked(static_cast<size_t>(s.PickCapacity) + 1, 0);
  int16_t pickedCount = 0;
  console::Cls();
  console::ShowCursor(false);
  frame::PrintAt(1, 34, s.ReportTitle);
  for (int i = 0; i < 4; ++i) frame::PrintAt(3 + i, 9, texts[static_cast<size_t>(i)]);
  console::Locate(10, 25);
  prim::MouseSetPointerColors(-2, -2);
  prim::MouseShow();
  widgets::PickList(items, picked, pickedCount, s.ScreenSettings);
  prim::MouseHide();

  std::vector<std::string> chosen(1);
  for (int16_t i = 1; i <= pickedCount; ++i) chosen.push_back(items[static_cast<size_t>(picked[static_cast<size_t>(i)])]);
  if (kind == PickKind::kVehicles) {
    s.Choice.ChosenVehicles = chosen;
    s.Choice.ChosenVehicleCount = pickedCount;
    // One mileage for each chosen vehicle, at the same index as its name and starting at 0.
    // ScanHighestMileage relies on this size, so the vehicles must be picked before it runs.
    s.HighestMileage.assign(static_cast<size_t>(pickedCount) + 1, 0.0);
  } else {
    s.Choice.ChosenCategories = chosen;
    s.Choice.ChosenCategoryCount = pickedCount;
  }
  return pickedCount;
}

// A step can run more than once. If the second of three returns false, the first is asked again,
// and going on from there asks the second again, so each step has to set its results afresh.
void RunSelections(ReportState& s, const std::vector<SelectionStep>& steps) {
  size_t step = 0;
  while (step < steps.size()) {
    if (steps[step]()) {
      ++step;
    } else if (step == 0) {
      ReturnToMenu(s);
    } else {
      --step;
    }
  }
}

bool AskSummary(ReportState& s, const char* question) {
  for (;;) {
    // Reset on each round, so Esc leaves 0 even if an earlier visit to the question was answered
    // with Y. Any key other than Y, N and Esc draws the question again.
    s.SummaryOnly = 0;
    console::Cls();
    frame::PrintAt(10, 15, question);
    frame::PrintAt(11, 15, "                    (Y,N)");
    console::ShowCursor(false);
    frame::NoticeBox(8, 10, 13, 65);
    const std::string key = frame::WaitForKey();
    if (key == prim::keys::kEsc.text()) return false;
    if (key == "Y" || key == "y") {
      s.SummaryOnly = 1;
      return true;
    }
    if (key == "N" || key == "n") return true;
  }
}

void ViewReport(ReportState& s) {
  console::Color(0, 7);
  console::Cls();
  console::Locate(25, 17);
  console::ShowCursor(false);
  console::Print(std::string("USE PgUp, PgDn, ") + "\x18\x19\x1a\x1b" + " TO MOVE, OR <ESC> TO QUIT");
  console::Locate(1, 2);
  std::string name = s.def.workFile;
  int16_t callMode = 0;
  widgets::ViewFile(name, 74, 22, 112, 0, callMode);
}

// The view and the print both read the work file, so they come before ReturnToMenu, which deletes
// it.
void FinishReport(ReportState& s) {
  ViewReport(s);
  // A printer that does not answer and a print that fails are told alike, and wait for a key.
  frame::OfferToPrint(" DO YOU WANT TO PRINT THE REPORT ?  (Y,N) ", s.def.workFile);
  ReturnToMenu(s);
}

// --- Passes -------------------------------------------------------------------------------

void BeginReportPass(ReportState& s, int16_t firstSlot, const std::string& label) {
  s.GroupsOpen = false;
  s.PageNo = 1;
  // 99 is above the page limit of 58, so the first page test writes a header, and WritePageHeader
  // takes the same value as the sign to leave out the form feed.
  s.LineCount = kNoPageYet;
  s.Out.Create(s.def.workFile);
  frame::OpenSlots(s.Table, firstSlot);
  // Only slots whose data file is open are read ahead, so this has to follow OpenSlots.
  ReadAhead(s.Table, firstSlot);
  s.Table.Fields.Clear();
  frame::ShowWorking();
  s.Bar.Draw(label);
  s.RecordsRead = 0;
  // The fields were just emptied, so a category found in an earlier pass no longer has its units
  // there and must be looked up again.
  s.LastCategory.known = false;
}

bool WalkSlot(ReportState& s, int16_t slot, int keyLength, bool filter, const std::function<void()>& onSelected) {
  frame::SlotTable& t = s.Table;
  t.CurrentSlot = slot;
  // Blanks sort before letters and digits, so a search from a blank key starts at the front of the
  // index. Mode 3 makes this first search, and mode 1 below steps on to the next key.
  t.Current().SearchKey = std::string(static_cast<size_t>(keyLength), ' ');
  t.Current().SearchMode = 3;
  frame::GETBYKEY(t);
  // The first read is counted before its result is known, later ones only after a hit. Three keys
  // thus count 1, 2, 3, and the read that runs off the end adds nothing to the progress.
  s.RecordsRead += 1;
  if (t.HitFlag != "H") return false;
  for (;;) {
    // The flag starts as selected, so without the filter every record is passed on.
    std::string selectFlag = "X";
    if (filter) frame::FilterRecord(t, slot, s.Choice, selectFlag);
    if (selectFlag == "X") onSelected();
    // onSelected may have moved the current slot, as LookUpUnits does; without this the next read
    // would step through the wrong file.
    t.CurrentSlot = slot;
    t.Current().SearchMode = 1;
    frame::GETBYKEY(t);
    if (t.HitFlag != "H") break;
    s.RecordsRead += 1;
    s.Bar.Advance(s.RecordsRead, t.Slot(slot).RecordCount);
  }
  return true;
}

void NothingToReport(ReportState& s) {
  // CleanUp closes the slots, closes the work file and deletes it.
  ReturnToMenu(s);
}

// The form feed is only buffered, so it must come before Close, which writes the buffer out.
void EndReportPass(ReportState& s, int16_t firstSlot) {
  frame::CloseSlots(s.Table, firstSlot);
  s.Out.FormFeed();
  s.Out.Close();
}

namespace {

// One record by number into the slot's buffer and the named fields out of it, with the
// messages of the first passes. False when the record is to be passed over.
// The numbers of the named fields in the slot's file, 0 for a name no field has exactly (it
// is then looked up by name at each read, which tells its failure).
std::vector<int16_t> FieldNumbers(const frame::FileSlot& slot, const std::vector<const char*>& names) {
  // Done once before a pass, so the records can be read by field number. If VEHICLE is the second
  // field of the file, its entry becomes 2. A field whose description cannot be read is skipped,
  // and the first field of a name wins.
  std::vector<int16_t> numbers(names.size(), 0);
  for (int16_t k = 1; k <= slot.FieldCount; ++k) {
    std::string name, type;
    int16_t status = 0, width = 0, decimals = 0;
    dbase::ReturnSTR(slot.DbfHandle, status, k, name, type, width, decimals);
    for (size_t i = 0; status == 0 && i < names.size(); ++i)
      if (numbers[i] == 0 && name == names[i]) numbers[i] = k;
  }
  return numbers;
}

// After a failure `values` may hold a mix of this record and the one before, so the callers skip
// the record when this returns false.
bool ReadFields(ReportState& s, frame::FileSlot& slot, double record, const std::vector<const char*>& names,
                const std::vector<int16_t>& numbers, std::vector<std::string>& values) {
  int16_t status = 0;
  dbase::GetREC(slot.DbfHandle, status, record, slot.RecordBuffer);
  if (status != 0) {
    // The buffer still holds the record before: its fields must not be taken for this one.
    frame::ShowProgramError(LibraryText(status) + "-GetREC in REORG ");
    return false;
  }
  values.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    status = 0;
    dbase::GetFLD(slot.DbfHandle, status, numbers[i], names[i], values[i], slot.RecordBuffer);
    if (status != 0) {
      frame::ShowProgramError(LibraryText(status) + "-GetFLD in REORG-" + names[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

void BuildReportIndex(ReportState& s) {
  console::Cls();
  ShowPassBox("    INDEX IS BEING BUILT    ");
  s.Bar.Draw("PASS 1 OF 2");
  frame::SlotTable& t = s.Table;
  t.CurrentSlot = kReportIndexSlot;
  frame::FileSlot& slot = t.Current();
  // The index is opened in its starting-empty form, so no key of an earlier run (a copy of
  // the template that failed, an index left behind) can stay in it.
  slot.NdxOption2 = 6;
  frame::OpenSlot(t);
  // Put back before the report pass opens the slot again, or that open would also ask for an empty
  // index.
  slot.NdxOption2 = 0;
  ReadAhead(t, kReportIndexSlot);
  // Compares addresses, not contents: the definition must point at frame::kHistoryByVendor itself
  // to get vendor keys. Any other index gets category keys.
  const bool byVendor = s.def.reportIndex == &frame::kHistoryByVendor;
  const std::vector<const char*> names =
      byVendor ? std::vector<const char*>{"VENDOR", "CATEGORY", "VEHICLE", "DATE"}
               : std::vector<const char*>{"CATEGORY", "VEHICLE", "DATE"};
  const double count = slot.RecordCount;
  // The keys are gathered and the index written whole once the file is read: it is made
  // for this run and thrown away after it.
  dbase::NdxBulk keys(slot.spec.keyLength);
  const std::vector<int16_t> numbers = FieldNumbers(slot, names);
  std::vector<std::string> values;
  for (double r = 1; r <= count; ++r) {
    s.Bar.Advance(r, count);
    if (!ReadFields(s, slot, r, names, numbers, values)) continue;
    // The fields are joined in the order of `names`, outermost group first, so records of one
    // group lie together in the index. The date comes last, and as stored year first it sorts by
    // time within a vehicle.
    slot.SearchKey.clear();
    for (const std::string& v : values) slot.SearchKey += v;
    const int16_t status = keys.Add(slot.SearchKey, static_cast<uint32_t>(r));
    if (status != 0) frame::ShowProgramError(LibraryText(status) + "-ADDKEY -" + slot.SearchKey);
  }
  t.CurrentSlot = kReportIndexSlot;
  // The slot lets go of the index file before keys.Write puts the finished one in its place.
  frame::CloseSlot(t);
  const int16_t status = keys.Write(slot.spec.ndxName, slot.spec.keyExpression, true);
  if (status != 0) {
    frame::ShowProgramError(LibraryText(status) + "-ADDKEY -" + slot.spec.ndxName);
  } else {
    slot.NdxOpenMode = 0;  // written whole a moment ago: the pass's open need not walk it again
  }
}

// Reads the history by record number and does not ask FilterRecord, so a chosen vehicle's highest
// reading also counts when its record is outside the other selections. Readings of 500, 1200 and
// 900 leave 1200.
void ScanHighestMileage(ReportState& s) {
  console::Cls();
  ShowPassBox("GETTING HIGHEST MILEAGE FOR EACH VEHICLE");
  s.Bar.Draw("PASS 1 OF 2");
  frame::SlotTable& t = s.Table;
  t.CurrentSlot = kHistorySlot;
  frame::OpenSlot(t);
  ReadAhead(t, kHistorySlot);
  frame::FileSlot& slot = t.Current();
  const double count = slot.RecordCount;
  std::vector<std::string> values;
  const std::vector<const char*> names = {"VEHICLE", "MILEAGE"};
  const std::vector<int16_t> numbers = FieldNumbers(slot, names);
  for (double r = 1; r <= count; ++r) {
    s.Bar.Advance(r, count);
    if (!ReadFields(s, slot, r, names, numbers, values)) continue;
    const double mileage = NumberOf(values[1]);
    // The same name can stand at more than one position of the choice, and each position gets the
    // reading.
    for (int16_t i : ChosenVehicleIndexes(s, values[0])) {
      double& highest = s.HighestMileage[static_cast<size_t>(i)];
      if (highest < mileage) highest = mileage;
    }
  }
  t.CurrentSlot = kHistorySlot;
  frame::CloseSlot(t);
}

// --- Page layout --------------------------------------------------------------------------

void WritePageHeader(ReportState& s, const std::string& title, const std::vector<LineItems>& headings,
                     bool trailingBlank) {
  if (s.LineCount != kNoPageYet) s.Out.FormFeed();
  s.Out.At(1, console::Date());
  s.Out.At(20, kProgramTitle);
  s.Out.At(50, title);
  if (s.def.pageNumbers) {
    s.Out.At(105, "PAGE");
    s.Out.At(112, Picture(kPagePicture, s.PageNo));
  }
  s.Out.EndLine();
  s.Out.At(1, " ");
  s.Out.EndLine();
  for (const LineItems& line : headings) {
    for (const auto& [column, text] : line) s.Out.At(column, text);
    s.Out.EndLine();
  }
  if (trailingBlank) {
    s.Out.At(1, " ");
    s.Out.EndLine();
  }
  s.PageNo = static_cast<int16_t>(s.PageNo + 1);
  // A fixed count, whatever the number of headings. Detail lines without remarks are then written
  // at counts 5 to 58, which makes 54 to a page.
  s.LineCount = 5;
}

void PageTest(ReportState& s, const std::function<void()>& header) {
  if (s.LineCount > kPageLimit) header();
}

void ReadAmounts(ReportState& s, int16_t slot, double& mileage, double& volume, double& cost) {
  using H = frame::HistoryRecord;
  mileage = NumberOf(s.Table.Fields(slot, H::kMILEAGE));
  volume = NumberOf(s.Table.Fields(slot, H::kVOLUME));
  cost = NumberOf(s.Table.Fields(slot, H::kCOST));
}

void WriteDetailLine(ReportState& s, int16_t slot, const LineItems& leading, double mileage, double volume,
                     double cost, int remarksColumn, const std::function<void()>& header) {
  if (s.SummaryOnly == 1) return;
  // Tested once, before anything of the line is written, so a detail line and its remarks stay
  // under the same header.
  PageTest(s, header);
  for (const auto& [column, text] : leading) s.Out.At(column, text);
  WriteAmounts(s, mileage, volume, cost);
  s.LineCount = static_cast<int16_t>(s.LineCount + 1);
  // The amounts leave the line open. A first remark whose column still lies ahead continues that
  // line, otherwise it goes below; without remarks, the next item for an earlier column ends the
  // line.
  WriteRemarks(s, slot, remarksColumn);
}

// With category A and vehicle V1 open, a record A/V2 closes and reopens only the vehicle. A record
// B/V1 closes the vehicle, then the category, and reopens both, though the vehicle key is the
// same. Only a new key closes a group, so the last groups are still open when the walk ends.
void ControlBreak(bool& groupsOpen, std::initializer_list<GroupLevel> levels) {
  const GroupLevel* level = levels.begin();
  const size_t count = levels.size();
  size_t changed = 0;
  if (groupsOpen) {
    while (changed < count && level[changed].key == level[changed].group) ++changed;
    // Counts from the innermost level down to `changed`. The group keys are replaced only
    // afterwards, so a closing total line still sees the key of the group it ends.
    for (size_t i = count; i-- > changed;)
      if (level[i].close) level[i].close();
  }
  groupsOpen = true;
  for (size_t i = changed; i < count; ++i) level[i].group = level[i].key;
}

LineItems WithAmountTitles(const LineItems& leading) {
  LineItems items = leading;
  items.insert(items.end(), {{64, "MILEAGE"}, {74, "VOLUME"}, {89, "COST"}, {97, "COST/M"}, {107, "M/VOL"},
                             {114, "UNITS"}});
  return items;
}

void WriteAmounts(ReportState& s, double mileage, double volume, double cost) {
  s.Out.At(63, Picture(kMilesPicture, mileage));
  s.Out.At(73, Picture(kVolumePicture, volume));
  s.Out.At(83, Picture(kCostPicture, cost));
}

std::string ShownDate(const std::string& stored) {
  // Brought to 8 characters first, because substr throws when it starts beyond the end of a
  // shorter text.
  const std::string d = frame::FitToWidth(stored, 8, false);
  return d.substr(4, 2) + "/" + d.substr(6, 2) + "/" + d.substr(0, 4);
}

double NumberOf(const std::string& text) { return console::Val(text); }

std::string Picture(const char* picture, double value) { return console::PictureText(picture, value); }

std::string Trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

namespace {

// The text without its trailing blanks, in place.
std::string_view TrimmedView(std::string_view text) {
  // The view points into the caller's text and must not be kept longer than that text lives.
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

}  // namespace

std::vector<int16_t> ChosenVehicleIndexes(const ReportState& s, const std::string& vehicle) {
  std::vector<int16_t> found;
  const std::string_view name = TrimmedView(vehicle);
  for (int16_t i = 1; i <= s.Choice.ChosenVehicleCount; ++i) {
    // Most entries differ in their first characters already: only a match is trimmed.
    const std::string& entry = s.Choice.ChosenVehicles[static_cast<size_t>(i)];
    if (entry.size() < name.size() || entry.compare(0, name.size(), name) != 0) continue;
    // A matching beginning is not enough: "VAN" also begins "VAN 2", but the trimmed lengths 3 and
    // 5 differ. An entry "VAN" followed by blanks has length 3 and is found.
    if (TrimmedView(entry).size() == name.size()) found.push_back(i);
  }
  return found;
}

// A lowest of 0 means no reading yet, so both values must be set to 0 when a group opens. Readings
// 0, 500, 300 and 700 then give 300 and 700, a span of 400.
void TrackReading(double reading, double& lowest, double& highest) {
  if (lowest == 0 && reading != 0) lowest = highest = reading;
  if (reading < lowest && reading != 0) lowest = reading;
  if (reading > highest) highest = reading;
}

// A zero denominator gives 0, which WriteTotalLine leaves out as a figure it does not print.
double Ratio(double numerator, double denominator) { return denominator == 0 ? 0 : numerator / denominator; }

void WriteRemarks(ReportState& s, int16_t slot, int column) {
  using H = frame::HistoryRecord;
  for (int16_t field : {H::kREMARKS1, H::kREMARKS2, H::kREMARKS3}) {
    const std::string& remark = s.Table.Fields(slot, field);
    if (TrimmedView(remark).empty()) continue;
    s.Out.At(column, remark);
    s.Out.EndLine();
    s.LineCount = static_cast<int16_t>(s.LineCount + 1);
  }
}

// A volume that is not given leaves its column empty, while a given volume of 0 is printed. No
// page test is made here, so it is up to the caller.
void WriteTotalLine(ReportState& s, const LineItems& names, double miles, std::optional<double> volume,
                    double cost, double costPerMile, double milesPerVolume,
                    const std::optional<std::string>& units, const char* marker) {
  for (const auto& [column, text] : names) s.Out.At(column, text);
  s.Out.At(63, Picture(kMilesPicture, miles));
  if (volume) s.Out.At(73, Picture(kVolumePicture, *volume));
  s.Out.At(83, Picture(kCostPicture, cost));
  if (costPerMile != 0) s.Out.At(95, Picture(kCostPerMilePicture, costPerMile));
  if (milesPerVolume != 0) s.Out.At(105, Picture(kVolumePicture, milesPerVolume));
  // Ten characters from column 114 end at 123, which keeps the marker at 126 on this line; an
  // uncut text of more than 12 would push it to the next.
  if (units) s.Out.At(114, units->substr(0, 10));
  s.Out.At(126, marker);
  s.Out.EndLine();
  s.Out.At(1, " ");
  s.Out.EndLine();
  s.LineCount = static_cast<int16_t>(s.LineCount + 2);
}

// Unless both names are blank, the link slot is the current one on return, so a caller that goes
// on with another slot must select it again.
std::string LookUpUnits(ReportState& s, const std::string& vehicle, const std::string& category) {
  std::string units;
  if (TrimmedView(vehicle).empty() && TrimmedView(category).empty()) return units;
  frame::SlotTable& t = s.Table;
  t.CurrentSlot = frame::kCategorySlot;
  std::string key = frame::CategoryKey(category);
  auto& last = s.LastCategory;
  // The earlier result is reused only while the category slot's own SearchKey is unchanged;
  // another search in that slot would have replaced its fields. A category that was not found is
  // remembered too and not searched for again.
  if (!last.known || last.key != key || t.Current().SearchKey != key) {
    t.Current().SearchKey = key;
    t.Current().SearchMode = 0;
    frame::GETBYKEY(t);
    last = {true, t.HitFlag == "H", std::move(key)};
  }
  if (last.found) units = t.Fields(frame::kCategorySlot, frame::CategoryRecord::kUNITS);
  t.CurrentSlot = frame::kLinkSlot;
  t.Current().SearchKey = frame::VehicleCategoryKey(vehicle, category);
  t.Current().SearchMode = 0;
  frame::GETBYKEY(t);
  // The link's text replaces the category's even when it is blank.
  if (t.HitFlag == "H") units = t.Fields(frame::kLinkSlot, frame::VehicleCategoryRecord::kUNITS);
  return units;
}

}  // namespace reports
