// The pop-up list of a ListChoiceField: its lines from the program's ChoiceListTable, the
// box placed beside or below the field and driven through the vertical menu's polled
// modes, and what Enter and Esc in it do to the field.
#include <algorithm>

#include "forms/field_values.h"
#include "forms/form_boxes.h"
#include "forms/form_edit.h"
#include "forms/form_editor.h"
#include "platform/console/console.h"
#include "primitives/keyboard.h"
#include "widgets/vertmenu.h"

namespace forms::editor {
namespace {

constexpr int kListRightLimit = 75;  // 80 columns less the box's frame and shadow
constexpr int kListBottomMargin = 4;

// Whether moving on from the entered field reaches another field: an editable one later on
// the page, or a chained page.
bool MovingOnReachesAnotherField(Call& c) {
  Editor& e = E();
  for (int i = e.EnteredField + 1; i <= e.LastFieldOfPage; ++i)
    if (c.Field(i).Protected == kEditable) return true;
  const int j = c.state.PageHeaderIndex + PageFieldCount(c.Field(c.state.PageHeaderIndex)) + 1;
  return j < static_cast<int>(c.table.size()) - 1 && PageFieldCount(c.Field(j)) > 0;
}

void PlaceBox(Call& c) {
  Editor& e = E();
  const FieldRecord& f = c.Entered();
  int column = f.LastColumn + 1;
  int row = f.FieldRow;
  if (f.LastColumn + 1 > kListRightLimit - f.StorageLength) {
    column = kListRightLimit - f.StorageLength;
    row = f.FieldRow + 1;
  }
  column = std::max(column, 1);
  if (row > e.ScreenRows - kListBottomMargin)
    row = std::min(row, std::max(1, e.ScreenRows - e.ChoiceCount - 2));
  console::Locate(row, column);
  console::ShowCursor(true);
}

void CloseBox(Call& c) {
  Editor& e = E();
  int16_t lowest = 0, mode = widgets::kCallClose;
  std::string key;
  widgets::VertMenu(e.ChoiceLines, e.ChoiceNumber, 1, lowest, key, mode, c.settings);
  e.ListOpen = 0;
}

}  // namespace

bool OpenFieldList(Call& c) {
  Editor& e = E();
  const ChoiceListTable& lists = ProgramChoiceLists();
  const int j = FindChoiceList(lists, e.EnteredField);
  if (j < 0) {
    ++c.state.CurrentField;
    return false;
  }
  const size_t width = static_cast<size_t>(std::max<int16_t>(c.Entered().StorageLength, 0));
  e.ChoiceLines.assign(static_cast<size_t>(lists.UpperRow() + 1), std::string());
  e.ChoiceNumber = 1;
  e.ChoiceCount = 0;
  for (int r = 1; r <= lists.UpperRow() && !lists(r, j).empty(); ++r) {
    std::string line = lists(r, j);
    line.resize(width, ' ');
    e.ChoiceLines[static_cast<size_t>(r)] = line;
    if (line == c.EnteredText()) e.ChoiceNumber = static_cast<int16_t>(r);
    ++e.ChoiceCount;
  }
  e.ListOpen = -1;
  e.ListCallMode = widgets::kCallOpen;
  e.listFromTypedKey = false;
  return true;
}

void OpenListFromKey(Call& c, uint8_t ch) {
  Editor& e = E();
  const bool opened = OpenFieldList(c);
  // Without a list the character goes on to the next field; when there is none to go to it
  // is dropped, or it would come back to this field at every poll.
  if (opened || MovingOnReachesAnotherField(c)) prim::QueueKeystrokes(std::string(1, static_cast<char>(ch)));
  e.listFromTypedKey = opened;
}

bool PollList(Call& c) {
  Editor& e = E();
  FormState& s = c.state;
  s.MousePresses = 0;
  if (e.ListCallMode == widgets::kCallOpen) PlaceBox(c);
  int16_t lowest = 0;
  const int16_t width = std::max<int16_t>(c.Entered().StorageLength, 1);
  widgets::VertMenu(e.ChoiceLines, e.ChoiceNumber, width, lowest, e.KeyText, e.ListCallMode,
                    c.settings);
  if (e.ListCallMode == widgets::kCallOpen) {
    // No room for the box: the list closes again and the field keeps its text.
    e.ListOpen = 0;
    e.ChoiceLines.clear();
    if (e.listFromTypedKey) console::Inkey();
    s.LastKey = 0;
    return false;
  }
  s.LastKey = prim::KeyCodeOf(e.KeyText);
  if (s.LastKey != keys::kEnter.code() && s.LastKey != keys::kEsc.code()) return false;
  CloseBox(c);
  if (s.LastKey == keys::kEsc.code()) {
    s.LastKey = 0;
    e.ChoiceLines.clear();
    return false;
  }
  std::string chosen;
  if (e.ChoiceNumber >= 1 && static_cast<size_t>(e.ChoiceNumber) < e.ChoiceLines.size())
    chosen = e.ChoiceLines[static_cast<size_t>(e.ChoiceNumber)];
  chosen.resize(static_cast<size_t>(c.Width(e.EnteredField)), ' ');
  c.EnteredText() = chosen;
  e.InputClass = kAnyCharacter;
  e.FieldEdited = -1;
  e.ChoiceLines.clear();
  return true;
}

}  // namespace forms::editor
