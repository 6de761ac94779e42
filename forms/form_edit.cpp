// The form editor's call cycle: set-up, field entry with the steps over protected fields,
// the poll (key and mouse), the moves between fields and the row search, leaving a field
// with its store and range check, and the page steps of a chained form.
#include "forms/form_edit.h"

#include <algorithm>
#include <cmath>

#include "forms/field_values.h"
#include "forms/form_boxes.h"
#include "forms/form_editor.h"
#include "platform/console/console.h"
#include "platform/pc/per_machine.h"
#include "primitives/dates.h"
#include "primitives/dosfile.h"
#include "primitives/mouse.h"
#include "primitives/video.h"
#include "widgets/vertmenu.h"

namespace forms {
namespace editor {

namespace {

constexpr int16_t kScreenColumns = 80;
constexpr int16_t kLeftButton = 1;
constexpr int16_t kPixelsPerColumn = 8;
constexpr int16_t kTallScreenRows = 43;
constexpr int16_t kDosVersionForTallRows = 1000;

int16_t Upper(const Call& c) { return static_cast<int16_t>(c.table.size() - 1); }

int16_t PageCount(Call& c, int header) { return PageFieldCount(c.Field(header)); }

// The current page's bounds from its header, kept inside the table.
void SetPage(Call& c, int header) {
  c.state.PageHeaderIndex = static_cast<int16_t>(header);
  int last = header + std::max<int16_t>(PageCount(c, header), 0);
  E().LastFieldOfPage = static_cast<int16_t>(std::min<int>(last, Upper(c)));
}

bool PageHasStop(Call& c) {
  for (int i = c.state.PageHeaderIndex + 1; i <= E().LastFieldOfPage; ++i)
    if (c.Field(i).Protected == kEditable) return true;
  return false;
}

bool StepOver(Call& c, bool forward);

// Beyond the page's last field: the next chained page, or back onto this page's last
// editable field. True when the page changed (the call returns, CallMode 1).
bool NextPageStep(Call& c) {
  Editor& e = E();
  const int j = c.state.PageHeaderIndex + PageCount(c, c.state.PageHeaderIndex) + 1;
  if (j > c.state.PageHeaderIndex && j < Upper(c) && PageCount(c, j) > 0) {
    SetPage(c, j);
    c.state.CurrentField = static_cast<int16_t>(j + 1);
    StepOver(c, true);
    c.callMode = 1;
    return true;
  }
  c.state.CurrentField = e.LastFieldOfPage;
  e.EnteredField = 0;
  StepOver(c, false);
  return false;
}

// At or before the page's header: the previous chained page, or forward onto this page's
// first editable field. True when the page changed.
bool PreviousPageStep(Call& c) {
  const int here = c.state.PageHeaderIndex;
  for (int j = here - 1; j >= 0; --j) {
    if (c.Field(j).FieldType != PageHeaderType) continue;
    c.state.CurrentField = static_cast<int16_t>(here - 1);
    SetPage(c, j);
    StepOver(c, false);
    c.callMode = 1;
    return true;
  }
  c.state.CurrentField = static_cast<int16_t>(here + 1);
  StepOver(c, true);
  return false;
}

// Steps over fields whose Protected is not 0. A page without an editable field leaves the
// cursor on its first field after one look, instead of searching for ever.
bool StepOver(Call& c, bool forward) {
  FormState& s = c.state;
  if (forward && s.CurrentField <= s.PageHeaderIndex)
    s.CurrentField = static_cast<int16_t>(s.PageHeaderIndex + 1);
  if (!forward && s.CurrentField > E().LastFieldOfPage) s.CurrentField = E().LastFieldOfPage;
  if (!PageHasStop(c)) {
    s.CurrentField = static_cast<int16_t>(
        std::clamp<int>(s.CurrentField, s.PageHeaderIndex + 1, E().LastFieldOfPage));
    return false;
  }
  if (forward) {
    while (s.CurrentField > E().LastFieldOfPage || c.Field(s.CurrentField).Protected != kEditable) {
      if (s.CurrentField <= E().LastFieldOfPage) ++s.CurrentField;
      if (s.CurrentField > E().LastFieldOfPage) return NextPageStep(c);
    }
  } else {
    while (s.CurrentField <= s.PageHeaderIndex || c.Field(s.CurrentField).Protected != kEditable) {
      if (s.CurrentField > s.PageHeaderIndex) --s.CurrentField;
      if (s.CurrentField <= s.PageHeaderIndex) return PreviousPageStep(c);
    }
  }
  return false;
}

void CloseList(Call& c);

// Field entry; true when a page change ends the call.
bool EnterField(Call& c) {
  Editor& e = E();
  const bool forward = c.state.CurrentField > e.EnteredField;
  if (StepOver(c, forward)) return true;
  if (e.ListOpen) CloseList(c);
  e.ListOpen = 0;
  e.NotesActive = 0;
  if (!PageHasStop(c)) {
    e.EnteredField = 0;  // nothing to enter: keys are read and reported only
    return false;
  }
  e.EnteredField = c.state.CurrentField;
  e.FieldEdited = 0;
  const FieldRecord& f = c.Entered();
  // The editor keeps a text exactly as wide as its field, whatever the caller put there.
  if (f.FieldType != NotesField) c.EnteredText().resize(static_cast<size_t>(c.Width(e.EnteredField)), ' ');
  e.FieldColumn = f.FirstColumn;
  if (f.FieldType == NotesField) EnterNotesField(c);
  e.ClearOnType = -1;
  e.EffectiveType = EffectiveType(f);
  e.InputClass = forms::InputClass(e.EffectiveType);
  e.CursorTemplate = forms::CursorTemplate(e.EffectiveType);
  e.Letters = {f.TypeParameter[0], f.TypeParameter[2]};
  e.CursorPosition = e.PreviousCursorPosition = StartPosition(e.EffectiveType);
  return false;
}

void SetUp(Call& c) {
  Editor& e = E();
  FormState& s = c.state;
  s.FormChanged = 0;
  int16_t mode = 0, page = 0, pageSize = 0, rows = 25, columns = 80;
  prim::GetVideoInfo(mode, page, pageSize, rows, columns);
  e.ScreenRows = rows;
  prim::MouseLimitToRect(1, 1, e.ScreenRows, kScreenColumns);
  e.RowDivisor = 8;
  if (e.ScreenRows > kTallScreenRows && prim::GetDosVersion() >= kDosVersionForTallRows)
    e.RowDivisor = 7;
  e.EnteredField = 0;
  // A box left open by the call that ended the caller's loop (a refused value with Esc or
  // PgDn) goes first, so its saved cells are not put back later over the fields shown now.
  if (!e.MessageText.empty() || FormMessageBoxOpen()) {
    e.MessageText.clear();
    FormMessageBox(std::string());
  }
  if (s.CurrentField <= s.PageHeaderIndex) s.CurrentField = static_cast<int16_t>(s.PageHeaderIndex + 1);
  std::string& record = c.Text(0);
  const int16_t length = BufferLength(c.table);
  if (static_cast<int>(record.size()) < length) record.resize(static_cast<size_t>(length), ' ');
  SetPage(c, s.PageHeaderIndex);
  const int last = std::min<int>(LastFormField(c.table), Upper(c));
  for (int i = 1; i <= last; ++i) {
    FieldRecord& f = c.Field(i);
    if (f.FieldType == PageHeaderType) continue;
    if (f.FieldType != NotesField) {
      FitFieldText(c.Text(i), f);
      int16_t rangeError = 0;
      PackFieldValue(static_cast<int16_t>(i), c.text, c.table, rangeError);
    }
    if (i > s.PageHeaderIndex && i <= e.LastFieldOfPage) ShowField(c, i);
  }
}

void ReadKeyAndMouse(Call& c) {
  Editor& e = E();
  FormState& s = c.state;
  if (e.EnteredField != 0) {
    console::Locate(c.Entered().FieldRow, e.FieldColumn + e.CursorPosition - 1);
    console::ShowCursor(true);
  }
  e.KeyText = console::Inkey();
  int16_t status = 0, presses = 0, x = 0, y = 0;
  prim::MouseGetPresses(kLeftButton, status, presses, x, y);
  s.MousePresses = presses;
  if (presses != 0) {
    s.MouseRow = static_cast<int16_t>(y / e.RowDivisor + 1);
    s.MouseColumn = static_cast<int16_t>(x / kPixelsPerColumn + 1);
  }
}

void MouseHit(Call& c) {
  Editor& e = E();
  FormState& s = c.state;
  for (int i = s.PageHeaderIndex + 1; i <= e.LastFieldOfPage; ++i) {
    const FieldRecord& f = c.Field(i);
    const int lastRow = f.FieldType == NotesField ? f.LastRow : f.FieldRow;
    if (s.MouseRow < f.FieldRow || s.MouseRow > lastRow || s.MouseColumn < f.FirstColumn ||
        s.MouseColumn > f.LastColumn || f.Protected == kProtected)
      continue;
    if (i != e.EnteredField) {
      e.NotesActive = 0;
      s.CurrentField = static_cast<int16_t>(i);
    } else if (e.EffectiveType == ListChoiceField) {
      e.KeyText = std::string(keys::kEnter.text());
    } else if (e.EffectiveType == LetterChoiceField) {
      e.KeyText = std::string(keys::kSpace.text());
    } else {
      e.CursorPosition = static_cast<int16_t>(s.MouseColumn - e.FieldColumn + 1);
      e.ClearOnType = 0;
    }
    return;
  }
  e.LeaveFlag = -1;
}

// The nearest row above (step -1) or below (+1) the current field's that holds a field
// whose Protected is not -1, and on it the last such field starting at or left of the
// cursor's column (the first when none does). Returns 0 when there is no such row.
int16_t RowSearch(Call& c, int step) {
  Editor& e = E();
  FormState& s = c.state;
  const int row = c.Field(s.CurrentField).FieldRow;
  const int column = e.EnteredField != 0 ? e.FieldColumn + e.CursorPosition - 1
                                         : c.Field(s.CurrentField).FirstColumn;
  int target = 0;
  for (int i = s.PageHeaderIndex + 1; i <= e.LastFieldOfPage; ++i) {
    const FieldRecord& f = c.Field(i);
    if (f.Protected == kProtected || (f.FieldRow - row) * step <= 0) continue;
    if (target == 0 || (f.FieldRow - target) * step < 0) target = f.FieldRow;
  }
  if (target == 0) return 0;
  int16_t first = 0, chosen = 0;
  for (int i = s.PageHeaderIndex + 1; i <= e.LastFieldOfPage; ++i) {
    const FieldRecord& f = c.Field(i);
    if (f.Protected == kProtected || f.FieldRow != target) continue;
    if (first == 0) first = static_cast<int16_t>(i);
    if (f.FirstColumn <= column) chosen = static_cast<int16_t>(i);
  }
  return chosen != 0 ? chosen : first;
}

void MoveUp(Call& c) {
  FormState& s = c.state;
  if (s.CurrentField <= s.PageHeaderIndex + 1) {
    --s.CurrentField;
    return;
  }
  int16_t found = RowSearch(c, -1);
  s.CurrentField = found != 0 ? found : static_cast<int16_t>(s.PageHeaderIndex + 1);
}

void MoveDown(Call& c) {
  FormState& s = c.state;
  const int16_t last = E().LastFieldOfPage;
  if (s.CurrentField >= last) {
    s.CurrentField = static_cast<int16_t>(last + 1);
    return;
  }
  int16_t found = RowSearch(c, 1);
  s.CurrentField = found != 0 ? found : last;
}

void ShowHelp(Call& c) {
  Editor& e = E();
  if (!e.MessageText.empty() || e.EnteredField == 0) return;
  const bool hasHelp = c.text.Holds(e.EnteredField, kHelpColumn) &&
                       !c.text(e.EnteredField, kHelpColumn).empty();
  e.MessageText = hasHelp ? c.text(e.EnteredField, kHelpColumn) : std::string(kNoHelpText);
  FormMessageBox(e.MessageText);
}

// Key dispatch; `endCall` when the call is to end at once.
void DispatchKey(Call& c, bool& endCall) {
  Editor& e = E();
  FormState& s = c.state;
  switch (s.LastKey) {
    case keys::kEnter.code():
      if (e.EnteredField != 0 && e.InputClass == kListKeys) {
        if (OpenFieldList(c)) s.LastKey = 0;
      } else {
        ++s.CurrentField;
      }
      break;
    case keys::kTab.code(): ++s.CurrentField; break;
    case keys::kShiftTab.code(): --s.CurrentField; break;
    case keys::kCtrlHome.code(): s.CurrentField = static_cast<int16_t>(s.PageHeaderIndex + 1); break;
    case keys::kCtrlEnd.code(): s.CurrentField = e.LastFieldOfPage; break;
    case keys::kPgUp.code(): s.CurrentField = s.PageHeaderIndex; break;
    case keys::kPgDn.code(): s.CurrentField = static_cast<int16_t>(e.LastFieldOfPage + 1); break;
    case keys::kUp.code(): MoveUp(c); break;
    case keys::kDown.code(): MoveDown(c); break;
    case keys::kF1.code():
      if (e.EnteredField == 0) {
        e.LeaveFlag = -1;
        return;
      }
      ShowHelp(c);
      break;
    default:
      if (e.EnteredField == 0 || !EditKey(c, s.LastKey, endCall)) {
        e.LeaveFlag = -1;
        return;
      }
      if (endCall) return;
  }
  e.ClearOnType = 0;
}

std::string LimitText(int16_t type, double limit) {
  if (IsDateType(type)) {
    int16_t day = static_cast<int16_t>(std::clamp(std::isnan(limit) ? 0.0 : std::trunc(limit),
                                                  -32768.0, 32767.0));
    return type == DateField ? prim::DayNumberToDate(day) : prim::DayNumberToDayFirstDate(day);
  }
  return console::NumberText(limit);
}

void ShowRangeMessage(Call& c) {
  Editor& e = E();
  const FieldRecord& f = c.Entered();
  const int16_t type = EffectiveType(f);
  e.MessageText = std::string(kRangeMessageStart) + c.EnteredText() + ")" + "\r" +
                  LimitText(type, f.LowerLimit) + " .. " + LimitText(type, f.UpperLimit);
  FormMessageBox(e.MessageText);
  console::Beep();
}

// Leaving the entered field; true when a refused value keeps the cursor there and ends
// the call.
bool LeaveField(Call& c) {
  Editor& e = E();
  if (!e.MessageText.empty() || FormMessageBoxOpen()) {
    e.MessageText.clear();
    FormMessageBox(std::string());
  }
  if (e.EnteredField == 0) return false;
  const bool notes = c.Entered().FieldType == NotesField;
  if (notes) LeaveNotesField(c);
  if (e.FieldEdited == 0) return false;
  c.state.FormChanged = -1;
  int16_t rangeError = 0;
  PackFieldValue(e.EnteredField, c.text, c.table, rangeError);
  if (!notes) ShowField(c, e.EnteredField);
  if (rangeError != 0) {
    ShowRangeMessage(c);
    c.state.CurrentField = e.EnteredField;
    e.FieldColumn = c.Entered().FirstColumn;
    e.CursorPosition = e.PreviousCursorPosition = 1;
    e.ClearOnType = -1;
    return true;
  }
  if (c.text.UpperColumn() != 0) {
    int16_t field = e.EnteredField;
    RecalcHook(c.state, field, c.text, c.table);
  }
  return false;
}

void Poll(Call& c) {
  Editor& e = E();
  FormState& s = c.state;
  e.LeaveFlag = 0;
  bool dispatch = true;
  if (e.ListOpen) {
    dispatch = PollList(c);
    s.MousePresses = 0;
  } else if (e.NotesActive) {
    dispatch = PollNotes(c);
    if (s.MousePresses != 0) MouseHit(c);
  } else {
    ReadKeyAndMouse(c);
    if (s.MousePresses != 0) MouseHit(c);
    s.LastKey = prim::KeyCodeOf(e.KeyText);
  }
  if (dispatch && s.LastKey != 0) {
    bool endCall = false;
    DispatchKey(c, endCall);
    if (endCall) return;
  }
  if (e.EnteredField != 0) NormalizeCursor(c);
  if (s.CurrentField != e.EnteredField || e.LeaveFlag != 0) {
    if (LeaveField(c)) return;
  }
  if (s.CurrentField > e.LastFieldOfPage)
    NextPageStep(c);
  else if (s.CurrentField <= s.PageHeaderIndex)
    PreviousPageStep(c);
}

// The caller's arrays and state are usable, with the page and field inside the table.
bool Usable(Call& c) {
  if (c.table.size() < 2 || c.text.UpperRow() < Upper(c) || c.text.UpperColumn() < 0) return false;
  FormState& s = c.state;
  if (s.PageHeaderIndex < 0 || s.PageHeaderIndex >= Upper(c) || PageCount(c, s.PageHeaderIndex) < 1)
    s.PageHeaderIndex = 0;
  if (PageCount(c, 0) < 1) return false;
  SetPage(c, s.PageHeaderIndex);
  s.CurrentField = static_cast<int16_t>(
      std::clamp<int>(s.CurrentField, s.PageHeaderIndex, E().LastFieldOfPage + 1));
  if (E().EnteredField > Upper(c)) E().EnteredField = 0;
  return true;
}

void CloseList(Call& c) {
  Editor& e = E();
  int16_t lowest = 0, mode = 5;
  std::string key;
  widgets::VertMenu(e.ChoiceLines, e.ChoiceNumber, 1, lowest, key, mode, c.settings);
  e.ChoiceLines.clear();
  e.ListOpen = 0;
}

}  // namespace

Editor& E() {
  // The cursor's bottom scan line follows the adapter of the machine that takes over.
  static pc::PerMachine<Editor> editor([](Editor& fresh) {
    fresh.CursorBottomLine = prim::MonochromeController() ? 12 : 7;
  });
  return editor.Get();
}

void SetCursorShape(const Call& c) {
  const int bottom = E().CursorBottomLine;
  if (c.state.InsertMode != 0)
    console::SetCursorShape(bottom / 2, bottom);
  else
    console::SetCursorShape(bottom - 1, bottom);
}

void ShowField(Call& c, int i) {
  int16_t first = static_cast<int16_t>(i), last = static_cast<int16_t>(i);
  ShowFormFields(first, last, c.text, c.table);
}

}  // namespace editor

void FormEdit(FormText& formText, FieldTable& fieldTable, FormState& formState,
              const widgets::ScreenSettings& settings, int16_t& callMode) {
  using namespace editor;
  Editor& e = E();
  Call c{formText, fieldTable, formState, settings, callMode};
  formState.LastKey = 0;
  if (!Usable(c)) {
    // Arrays that cannot be a form: the keys are still read, so the caller's loop can end.
    formState.LastKey = prim::KeyCodeOf(console::Inkey());
    callMode = 3;
    return;
  }
  if (callMode < 2) SetUp(c);
  if (callMode < 3) {
    e.EnteredField = 0;
    callMode = 3;
    SetCursorShape(c);
  }
  if (formState.CurrentField != e.EnteredField && EnterField(c)) return;
  Poll(c);
}

}  // namespace forms
