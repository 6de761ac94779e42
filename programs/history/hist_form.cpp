// The history record form and the writes: the form loaded anew for each add and change,
// filled from the history fields and the look-ups of the vehicle's distance unit and the
// category's unit text, edited until Esc or PgDn with the numbers and the date checked,
// taken back; the record written field by field, appended with its index key, or marked
// deleted with its key removed. The index follows the data file and never runs ahead of
// it: a key is added only for a record that was written, and removed only when the
// deletion mark was.
#include "forms/field_values.h"
#include "forms/form_edit.h"
#include "forms/form_file.h"
#include "forms/scrndisp.h"
#include "frame/form_numbers.h"
#include "frame/record_dialogs.h"
#include "frame/rewrite.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "primitives/dosfile.h"
#include "primitives/keys.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"
#include "primitives/strings.h"
#include "primitives/video.h"
#include "programs/history/hist_state.h"
#include "programs/history/velmhist.h"
#include "widgets/screen_settings.h"

namespace history {
namespace {

using HR = frame::HistoryRecord;

// The form's fields.
enum : int16_t {
  kTitleField = 1, kVehicleField, kCategoryField, kDateField, kDistanceField, kMileageField, kVendorField,
  kCostField, kUnitsField, kVolumeField, kRemarks1Field, kRemarks2Field, kRemarks3Field, kStatusField
};
constexpr int16_t kFormFields = kStatusField;

struct NumberField {
  int16_t formField;
  int16_t recordField;
  const char* picture;
};
constexpr NumberField kNumberFields[] = {
    {kMileageField, HR::kMILEAGE, "######.#"},
    {kCostField, HR::kCOST, "#########.##"},
    {kVolumeField, HR::kVOLUME, "######.#"},
};

constexpr int16_t kVolumeRow = 15, kVolumeFirstColumn = 36, kVolumeLastColumn = 45;
constexpr int16_t kWhiteOnBlue = 31;
constexpr int16_t kMonochromeConversion = 3;

std::string& Field(int16_t field) { return State().FormText(field, forms::kTextColumn); }

// A new record's blank date, in the century of today's date: six typed digits make a date
// of this century, and the century digits are reached by moving left onto them.
std::string NewDate() { return "  -  -" + console::Date().substr(6, 2) + "  "; }
// HistoryFields: the history pair's field array, element k = field k of the record.
std::string& HistoryFields(int16_t k) { return State().D.Fields[static_cast<size_t>(k)]; }

// The number of a number field laid out by its picture; false when the text holds no
// number that fits the picture or the field's limits.
bool NumberFieldValue(const NumberField& n, std::string& laidOut) {
  return frame::LayOutFormNumber(Field(n.formField), n.picture,
                                 State().FieldTable[static_cast<size_t>(n.formField)], laidOut);
}

// True when every number can be stored; otherwise the user is sent back to the first field
// that cannot, with a word on the status line.
bool NumbersFit() {
  HistoryState& s = State();
  for (const NumberField& n : kNumberFields) {
    std::string laidOut;
    if (NumberFieldValue(n, laidOut)) continue;
    s.FormState.CurrentField = n.formField;
    s.CallMode = 1;
    Field(kStatusField) = frame::kNumberDoesNotFit;
    console::Beep();
    return false;
  }
  Field(kStatusField) = s.ModeText;
  return true;
}

void PollForm() {
  HistoryState& s = State();
  for (;;) {
    forms::FormEdit(s.FormText, s.FieldTable, s.FormState, s.ScreenSettings, s.CallMode);
    if (s.FormState.LastKey == prim::keys::kEsc.code()) return;
    if (s.FormState.LastKey == prim::keys::kPgDn.code() && NumbersFit()) return;
  }
}

void ShowFormScreen() {
  HistoryState& s = State();
  frame::ShowFormScreenOrEnd(s.FormName, s.ColorMode, s.ShowOptions, s.ScreenErrorCode);
}

bool OnForm(int16_t recordField) {
  return recordField != HR::kDELETE && recordField >= HR::kVEHICLE && recordField <= HR::kREMARKS3;
}

}  // namespace

void LOADFORM() {
  HistoryState& s = State();
  s.ScreenErrorCode = frame::LoadRecordForm(s.FormName, kFormFields, s.FieldTable, s.FormText, s.formTrouble);
}

void FILLFORM() {
  HistoryState& s = State();
  Field(kTitleField) = "       " + s.ConfigTitle;
  Field(kVehicleField) = s.CurrentVehicle;
  Field(kCategoryField) = s.CurrentCategory;
  if (s.AddMode == 1) {
    Field(kDateField) = NewDate();
  } else {
    const std::string date = frame::FitToWidth(s.DateKey, frame::kDateWidth, false);
    Field(kDateField) = date.substr(4, 2) + "-" + date.substr(6, 2) + "-" + date.substr(0, 4);
  }
  SOPENDATA();
  s.S.SearchKey = s.CurrentVehicle;
  SFINDDATA();
  SCLOSEDATA();
  if (s.S.HitFlag == "H") {
    const std::string& unit = s.S.Fields[frame::VehicleRecord::kDISTUNIT];
    if (unit == "M") Field(kDistanceField) = "MILEAGE";
    if (unit == "K") Field(kDistanceField) = "KILOMETERS";
  }
  Field(kMileageField) = HistoryFields(HR::kMILEAGE);
  Field(kVendorField) = HistoryFields(HR::kVENDOR);
  Field(kCostField) = HistoryFields(HR::kCOST);
  if (s.LinkedFlag == 1) {
    IOPENDATA();
    s.I.SearchKey = s.CurrentVehicle + s.CurrentCategory;
    IFINDDATA();
    ICLOSEDATA();
    if (s.I.HitFlag == "H") Field(kUnitsField) = s.I.Fields[frame::VehicleCategoryRecord::kUNITS];
  } else {
    AOPENDATA();
    s.A.SearchKey = s.CurrentCategory;
    AFINDDATA();
    ACLOSEDATA();
    if (s.A.HitFlag == "H") Field(kUnitsField) = s.A.Fields[frame::CategoryRecord::kUNITS];
  }
  Field(kVolumeField) = HistoryFields(HR::kVOLUME);
  Field(kRemarks1Field) = HistoryFields(HR::kREMARKS1);
  Field(kRemarks2Field) = HistoryFields(HR::kREMARKS2);
  Field(kRemarks3Field) = HistoryFields(HR::kREMARKS3);
  Field(kStatusField) = s.ModeText;
}

void FILLDATA() {
  HistoryFields(HR::kVEHICLE) = Field(kVehicleField);
  HistoryFields(HR::kCATEGORY) = Field(kCategoryField);
  const std::string date = frame::FitToWidth(Field(kDateField), 10, false);
  HistoryFields(HR::kDATE) = date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2);
  for (const NumberField& n : kNumberFields) {
    // a number that does not fit keeps the record's value
    if (std::string laidOut; NumberFieldValue(n, laidOut)) HistoryFields(n.recordField) = laidOut;
  }
  HistoryFields(HR::kVENDOR) = Field(kVendorField);
  HistoryFields(HR::kREMARKS1) = Field(kRemarks1Field);
  HistoryFields(HR::kREMARKS2) = Field(kRemarks2Field);
  HistoryFields(HR::kREMARKS3) = Field(kRemarks3Field);
}

void EDITDATA() {
  HistoryState& s = State();
  prim::MouseSetPointerColors(-2, -2);
  s.ColorMode = widgets::MonochromeLook() ? kMonochromeConversion : 0;
  s.FormName = "VELMHIST";
  LOADFORM();
  if (s.ScreenErrorCode != 0) frame::EndForFormTrouble(s.formTrouble);
  FILLFORM();
  ShowFormScreen();
  prim::MouseShow();
  s.FormState.CurrentField = 1;
  s.FormState.InsertMode = 0;
  s.CallMode = 1;
  // The vehicle, the category and the date make the record's index key: only a new record
  // is given its date, and neither is ever typed over.
  const bool adding = s.RecordMenuLine == 1 && s.AddMode == 1;
  s.FieldTable[kVehicleField].Protected = forms::kProtected;
  s.FieldTable[kCategoryField].Protected = forms::kProtected;
  s.FieldTable[kDateField].Protected = adding ? forms::kEditable : forms::kProtected;
  if (prim::IsBlankString(Field(kUnitsField)) != 0) {
    s.FieldTable[kVolumeField].Protected = forms::kProtected;
    prim::PaintAttrRectOnPage(kVolumeRow, kVolumeFirstColumn, kVolumeRow, kVolumeLastColumn, kWhiteOnBlue,
                              prim::kActivePage);
  }
  for (;;) {
    PollForm();
    prim::MouseHide();
    console::Color(7, 0);
    FILLDATA();
    if (s.FormState.LastKey == prim::keys::kEsc.code()) return;
    if (DatePassesCheck(HistoryFields(HR::kDATE))) return;
    s.FormState.CurrentField = kDateField;
    s.CallMode = 1;
  }
}

void ADDDATA() {
  HistoryState& s = State();
  HistoryPair& d = s.D;
  for (int16_t k = 1; k <= kFieldBound; ++k) HistoryFields(k).clear();
  HistoryFields(HR::kVEHICLE) = s.CurrentVehicle;
  HistoryFields(HR::kCATEGORY) = s.CurrentCategory;
  HistoryFields(HR::kDATE) = s.DateKey;
  EDITDATA();
  if (s.FormState.LastKey == prim::keys::kEsc.code()) return;
  for (int16_t k = 1; k <= kFieldBound; ++k)
    if (!OnForm(k)) HistoryFields(k).clear();
  d.RecordNumber = 0;
  d.RecordBuffer.assign(static_cast<size_t>(d.RecordLength > 0 ? d.RecordLength : 0), ' ');
  if (!DWRITEDATA()) return;
  const std::string key = HistoryFields(HR::kVEHICLE) + HistoryFields(HR::kCATEGORY) + HistoryFields(HR::kDATE);
  d.NdxStatus = 0;
  dbase::AddKEY(d.NdxHandle, d.NdxStatus, key, d.RecordNumber);
  if (d.NdxStatus != 0) {
    // A record without its key would never be listed: it is marked deleted, so that file
    // and index agree, and the next reorganisation drops it.
    const int16_t status = d.NdxStatus;
    HistoryFields(HR::kDELETE) = frame::kDeletedMark;
    const bool dropped = DWRITEDATA();
    s.ErrorText = "error " + console::NumberText(status) + " on AddKEY for " + key;
    dbase::ErrorMSG(status, s.LibErrorText);
    ERRORBOX(dropped ? frame::kRecordNotKept : frame::kReorganizeAdvice);
  }
}

bool DWRITEDATA() {
  HistoryPair& d = State().D;
  return frame::WritePairRecord(d, d.Fields);
}

void DELETEDATA() {
  HistoryState& s = State();
  HistoryPair& d = s.D;
  const double chosen = s.MenuRecordNumbers[static_cast<size_t>(s.RecordMenuLine)];
  std::string& HistKey = d.SearchKey;  // a hit leaves the full key of its entry here
  HistKey = s.CurrentVehicle + s.CurrentCategory;
  d.SearchMode = 0;
  for (;;) {
    DFINDDATA();
    d.SearchMode = 1;
    if (d.HitFlag == "R") return;  // the record could not be read: shown, nothing changed
    if (d.HitFlag != "H") {
      s.ErrorText = "no record found for key " + HistKey;
      ShowError(d.NdxStatus);
      return;
    }
    if (HistoryFields(HR::kVEHICLE) != s.CurrentVehicle || HistoryFields(HR::kCATEGORY) != s.CurrentCategory) return;
    if (HistoryFields(HR::kDATE) == s.DateKey && d.RecordNumber == chosen) break;
  }
  HistoryFields(HR::kDELETE) = frame::kDeletedMark;
  if (!DWRITEDATA()) return;
  d.NdxStatus = 0;
  dbase::DeleteKEY(d.NdxHandle, d.NdxStatus, HistKey, d.RecordNumber);
  if (d.NdxStatus != 0) {
    // The key stays, so the record stays too: its deletion mark is taken back.
    const int16_t status = d.NdxStatus;
    HistoryFields(HR::kDELETE) = " ";
    const bool kept = DWRITEDATA();
    s.ErrorText = "error " + console::NumberText(status) + " on DeleteKEY for " + HistKey;
    dbase::ErrorMSG(status, s.LibErrorText);
    ERRORBOX(kept ? frame::kRecordKept : frame::kReorganizeAdvice);
  }
}

}  // namespace history
