// The form dialogue of a master program: the form file loaded anew for each add and change,
// filled from RecordFields, shown on its stored screen and edited until Esc or PgDn, with
// the duplicate-key test while adding and the number rows checked before PgDn is taken;
// then the form's texts are taken back into RecordFields.
#include <cstdlib>

#include "forms/field_values.h"
#include "forms/form_edit.h"
#include "forms/form_file.h"
#include "forms/scrndisp.h"
#include "frame/form_numbers.h"
#include "frame/record_dialogs.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "primitives/dosfile.h"
#include "primitives/keys.h"
#include "primitives/mouse.h"
#include "primitives/sound.h"
#include "programs/masters/master_state.h"
#include "widgets/screen_settings.h"

namespace masters {
namespace {

constexpr int16_t kDuplicateTune = 6;
constexpr int16_t kMonochromeConversion = 3;

std::string& Row(int16_t row) { return State().FormText(row, forms::kTextColumn); }
int16_t StatusRow() { return State().table->statusRow; }

// The key on the form: the key rows joined, each fitted to its share of the key length.
std::string FormKey() {
  const MasterTable& t = *State().table;
  if (t.keyRows <= 1) return Row(kKeyRow);
  const size_t width = static_cast<size_t>(t.files->keyLength / t.keyRows);
  std::string key;
  for (int16_t row = kKeyRow; row <= LastKeyRow(); ++row) {
    std::string part = Row(row).substr(0, width);
    key += part + std::string(width - part.size(), ' ');
  }
  return key;
}

// The number of a number row laid out by its picture; false when the text holds no number
// that fits the picture or the field's limits.
bool NumberRowValue(const NumberRow& n, std::string& laidOut) {
  return frame::LayOutFormNumber(Row(n.formRow), n.picture, State().FieldTable[static_cast<size_t>(n.formRow)],
                                 laidOut);
}

// True when every number row can be stored; otherwise the user is sent back to the first
// row that cannot, with a word on the status line.
bool NumberRowsFit() {
  MasterState& s = State();
  for (const NumberRow& n : s.table->numberRows) {
    std::string laidOut;
    if (NumberRowValue(n, laidOut)) continue;
    s.FormState.CurrentField = n.formRow;
    s.CallMode = 1;
    Row(StatusRow()) = frame::kNumberDoesNotFit;
    console::Beep();
    return false;
  }
  return true;
}

// The duplicate-key test of an add, run once the cursor has left the key row; true when the
// key is on file and the user is back in the key row.
bool KeyOnFile() {
  MasterState& s = State();
  s.CallMode = 1;
  Row(StatusRow()) = s.ModeText;
  s.Files.SearchKey = FormKey();
  FINDDATA();
  s.DupFlag = 0;
  s.KeyChecked = 1;
  if (s.HitFlag != "H") return false;
  s.DupFlag = 1;
  s.FormState.CurrentField = LastKeyRow();
  Row(StatusRow()) = kOnFileText;
  prim::PlayTune(kDuplicateTune);
  return true;
}

void PollForm() {
  MasterState& s = State();
  for (;;) {
    forms::FormEdit(s.FormText, s.FieldTable, s.FormState, s.ScreenSettings, s.CallMode);
    if (s.FormState.LastKey == prim::keys::kEsc.code()) return;
    if (s.FormState.CurrentField <= LastKeyRow()) s.KeyChecked = 0;
    if (s.AddMode == 1 && s.KeyChecked == 0 && s.FormState.CurrentField > LastKeyRow() && KeyOnFile()) continue;
    if (s.FormState.LastKey == prim::keys::kPgDn.code() && NumberRowsFit()) return;
  }
}

void ShowFormScreen() {
  MasterState& s = State();
  frame::ShowFormScreenOrEnd(s.FormName, s.ColorMode, s.ShowOptions, s.ScreenErrorCode);
}

}  // namespace

void LOADFORM() {
  MasterState& s = State();
  s.ScreenErrorCode = frame::LoadRecordForm(s.FormName, StatusRow(), s.FieldTable, s.FormText, s.formTrouble);
}

void FILLFORM() {
  MasterState& s = State();
  const MasterTable& t = *s.table;
  Row(kTitleRow) = "       " + s.ConfigTitle;
  for (int16_t row = kKeyRow; row < t.statusRow; ++row) {
    const int16_t field = t.recordFieldOfRow[static_cast<size_t>(row)];
    if (field != 0) Row(row) = s.RecordFields[static_cast<size_t>(field)];
  }
  if (s.AddMode == 1 && t.newRecordRow != 0) Row(t.newRecordRow) = t.newRecordText;
  Row(t.statusRow) = s.ModeText;
}

void FILLDATA() {
  MasterState& s = State();
  const MasterTable& t = *s.table;
  for (int16_t row = kKeyRow; row < t.statusRow; ++row) {
    const int16_t field = t.recordFieldOfRow[static_cast<size_t>(row)];
    if (field == 0) continue;
    std::string& value = s.RecordFields[static_cast<size_t>(field)];
    const NumberRow* number = nullptr;
    for (const NumberRow& n : t.numberRows)
      if (n.formRow == row) number = &n;
    if (number == nullptr) {
      value = Row(row);
    } else if (std::string laidOut; NumberRowValue(*number, laidOut)) {
      value = laidOut;  // a number that does not fit keeps the record's value
    }
  }
}

void EDITDATA() {
  MasterState& s = State();
  prim::MouseSetPointerColors(-2, -2);
  s.ColorMode = widgets::MonochromeLook() ? kMonochromeConversion : 0;
  s.FormName = s.table->formName;
  LOADFORM();
  if (s.ScreenErrorCode != 0) frame::EndForFormTrouble(s.formTrouble);
  FILLFORM();
  ShowFormScreen();
  prim::MouseShow();
  s.FormState.CurrentField = 1;
  s.FormState.InsertMode = 0;
  s.CallMode = 1;
  s.KeyChecked = 0;
  if (s.table->protectForm != nullptr)
    s.table->protectForm();
  else if (s.AddMode != 1)
    s.FieldTable[kKeyRow].Protected = forms::kProtected;
  PollForm();
  prim::MouseHide();
  console::Color(7, 0);
  FILLDATA();
}

}  // namespace masters
