// The engine's side of a NotesField: the lines and geometry handed to the notes hook at
// field entry, one hook call per poll while the area holds the keys (the caller sees each
// key one poll late), and the text taken back when the field is left.
#include <algorithm>

#include "forms/form_boxes.h"
#include "forms/form_edit.h"
#include "forms/form_editor.h"
#include "platform/console/console.h"
#include "primitives/arrays.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"

namespace forms::editor {
namespace {

constexpr int32_t kEditStringReserve = 2000;

// Estimates how many lines the notes array gets: the stored text plus half the free string space
// above the reserve, divided by width - 1. With 200 characters, 10000 bytes free and a width of 41
// that is (200 + 4000) / 40 = 105; the result is never below 1.
int32_t LineCount(Call& c) {
  const FieldRecord& f = c.Entered();
  const int32_t width = f.LastColumn - f.FirstColumn + 1;
  const int32_t k = (static_cast<int32_t>(c.EnteredText().size()) +
                     (console::FreeStringSpace() - kEditStringReserve) / 2) /
                    std::max<int32_t>(width - 1, 1);
  return std::max<int32_t>(k, 1);
}

}  // namespace

void EnterNotesField(Call& c) {
  Editor& e = E();
  const FieldRecord& f = c.Entered();
  NotesGeometry& g = e.geometry;
  g = NotesGeometry{};
  const int width = f.LastColumn - f.FirstColumn + 1;
  g[28] = 0;
  g[1] = static_cast<int16_t>(f.LastRow - f.FieldRow + 1);
  g[2] = static_cast<int16_t>(width);
  g[3] = static_cast<int16_t>(width - 1);
  // Element 0 stays unused, hence the + 1. LineCount gives at least 1, so element 1 exists to take
  // the whole stored text.
  e.NotesLines.assign(static_cast<size_t>(LineCount(c) + 1), std::string());
  e.NotesLines[1] = c.EnteredText();
  // The pointer is hidden so that the attribute read is the cell's own; LeaveNotesField repaints
  // the area with it.
  prim::MouseHide();
  g[5] = console::ScreenAttribute(f.FieldRow, f.FirstColumn);
  prim::MouseShow();
  g[6] = 0;
  g[27] = c.state.InsertMode != 0 ? c.state.InsertMode : int16_t{1};
  g[23] = 0;
  console::Locate(f.FieldRow, f.FirstColumn);
  console::ShowCursor(false);
  g[8] = g[9] = g[11] = g[12] = 1;
  e.KeyText.clear();
  e.NotesActive = -1;
}

bool PollNotes(Call& c) {
  Editor& e = E();
  FormState& s = c.state;
  NotesGeometry& g = e.geometry;
  int16_t mode = 1;
  NotesFieldHook(e.NotesLines, e.KeyText, mode, g);
  // This tests the key read at the previous poll, so it must come before the swap below: the hook
  // has had one more call to set word 26.
  if (e.heldNotesKey == keys::kF1.code() && g[26] != 0) e.LeaveFlag = -1;
  s.MousePresses = g[23];
  if (s.MousePresses != 0) {
    s.MouseRow = g[24];
    s.MouseColumn = g[25];
  }
  s.LastKey = prim::KeyCodeOf(e.KeyText);
  if (s.LastKey != 0 && FormMessageBoxOpen()) {
    e.MessageText.clear();
    FormMessageBox(std::string());
  }
  const int32_t lastLine = static_cast<int32_t>(e.NotesLines.size()) - 1;
  switch (s.LastKey) {
    case keys::kTab.code(): case keys::kShiftTab.code(): case keys::kCtrlEnd.code(): case keys::kCtrlHome.code():
      e.NotesActive = 0;
      break;
    case keys::kDown.code():
      if (g[12] == lastLine) e.NotesActive = 0;
      break;
    case keys::kUp.code():
      if (g[12] == 1) e.NotesActive = 0;
      break;
    case keys::kF1.code():
      if (c.text.Holds(e.EnteredField, kHelpColumn) && !c.text(e.EnteredField, kHelpColumn).empty() &&
          !FormMessageBoxOpen()) {
        e.MessageText = c.text(e.EnteredField, kHelpColumn);
        FormMessageBox(e.MessageText);
      }
      break;
    default:
      break;
  }
  if (e.NotesActive == 0) return true;
  // Reports the key of the previous poll and holds the new one. If A and then B are read, the
  // second poll reports A. A key that leaves the area returns above and is reported at once.
  std::swap(s.LastKey, e.heldNotesKey);
  return false;
}

void LeaveNotesField(Call& c) {
  Editor& e = E();
  const FieldRecord& f = c.Entered();
  NotesGeometry& g = e.geometry;
  prim::PaintAttrRect(f.FieldRow, f.FirstColumn, f.LastRow, f.LastColumn, g[5]);
  e.FieldEdited = g[28];
  if (e.FieldEdited != 0 && e.NotesLines.size() > 1) {
    const int n = static_cast<int>(e.NotesLines.size()) - 1;
    const int16_t k = prim::LastNonEmptyElement(e.NotesLines, static_cast<size_t>(n), n);
    g[29] = k;
    std::string joined;
    // Empty lines in between are kept and trailing ones dropped: "AB", "", "C" is stored as AB,
    // two line ends, C and a line end.
    for (int i = 1; i <= k; ++i) joined += e.NotesLines[static_cast<size_t>(i)] + kNotesLineEnd;
    c.EnteredText() = joined;
  }
  c.state.InsertMode = g[27] == -1 ? int16_t{-1} : int16_t{0};
}

}  // namespace forms::editor
