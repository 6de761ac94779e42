// The message box of the form editor (help texts and the range message), the display of
// field texts, and the look-up of a field's list in the program's ChoiceListTable.
#include "forms/form_boxes.h"

#include <algorithm>
#include <vector>

#include "forms/field_values.h"
#include "forms/form_hooks.h"
#include "platform/console/console.h"
#include "platform/pc/per_machine.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"
#include "primitives/video.h"
#include "widgets/screen_settings.h"

namespace forms {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kBlank = ' ';
constexpr int16_t kMonoAttribute = 0x70;
constexpr int16_t kColorFrame = 0x31;
constexpr int16_t kColorText = 0x30;
constexpr int16_t kShadowAttribute = 8;
constexpr int16_t kBoxStyle = 1;
constexpr int16_t kScreenCenter = 40;
// Held back from the free string space before ShowNotesField turns half of the remainder into
// spare lines.
constexpr int32_t kDisplayStringReserve = 1000;

// Coordinates are 1-based and inclusive, and they and `saved` are meaningful only while `open` is
// true.
struct MessageBox {
  bool open = false;
  int16_t top = 0, left = 0, bottom = 0, right = 0;  // box and shadow
  std::vector<prim::SavedCell> saved;
};

// The state outlives a call because the editor opens a box in one poll and closes it in a later
// one.
MessageBox& Box() {
  static pc::PerMachine<MessageBox> box;
  return box.Get();
}

// The message broken into lines of at most `width` characters: at a carriage return, else
// at the last blank that keeps the line within the width (the blank dropped); a word longer
// than the width is cut at it. At most four lines; the rest of a longer text is not shown.
std::vector<std::string> BreakLines(const std::string& t) {
  const size_t n = t.size();
  const size_t w = std::min<size_t>(kMessageBoxMaxWidth, n);
  std::vector<std::string> lines;
  size_t s = 0;
  while (s < n && lines.size() < kMessageBoxMaxLines) {
    // `limit` is one past the widest line starting at `s`. A carriage return before it wins over
    // blanks further right, so a paragraph end is kept even when more text would fit.
    const size_t limit = s + w;
    const size_t cr = t.find(kCarriageReturn, s);
    if (cr != std::string::npos && cr < std::min(limit, n)) {
      lines.push_back(t.substr(s, cr - s));
      s = cr + 1;
    } else if (limit >= n) {
      lines.push_back(t.substr(s));
      s = n;
    } else {
      // The search starts at `limit` itself, since a blank there still leaves a full line: with w
      // = 64 and s = 0, a blank at index 64 gives characters 0 to 63 and the next line starts at
      // 65.
      size_t e = limit;
      while (e > s && t[e] != kBlank) --e;
      // No blank after the line's first character, so the cut falls at the width and no character
      // is dropped.
      if (e == s) {
        lines.push_back(t.substr(s, w));
        s = limit;
      } else {
        lines.push_back(t.substr(s, e - s));
        s = e + 1;
      }
    }
  }
  return lines;
}

void OpenBox(const std::string& text) {
  MessageBox& box = Box();
  const bool mono = widgets::MonochromeLook();
  const int16_t frame = mono ? kMonoAttribute : kColorFrame;
  const int16_t body = mono ? kMonoAttribute : kColorText;
  std::vector<std::string> lines = BreakLines(text);
  const int count = static_cast<int>(lines.size());
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  const int L = static_cast<int>(longest);
  // One frame column on each side of the longest line.
  const int W = L + 2;
  int top = console::CursorRow() + 1;
  const int left = kScreenCenter - W / 2;
  int bottom = top + count + 1;
  // Equality counts too, because the shadow needs the row under the frame. With 25 rows, the
  // cursor on row 20 and three lines, top 21 gives bottom 25, so the box moves to rows 14 to 18
  // with its shadow on 19, just above the cursor.
  if (bottom >= console::Rows()) {
    top = std::max(1, top - count - 4);
    bottom = top + count + 1;
  }
  box.top = static_cast<int16_t>(top);
  box.left = static_cast<int16_t>(left);
  box.bottom = static_cast<int16_t>(bottom + 1);
  box.right = static_cast<int16_t>(left + W + 1);
  // The saved area takes in the shadow, one row down and two columns right, as painting it changes
  // those cells as well. It must be saved before anything is drawn.
  box.saved.assign(prim::RectCellCount(box.top, box.left, box.bottom, box.right), 0);
  prim::SaveRect(box.top, box.left, box.bottom, box.right, box.saved);

  prim::MouseHide();
  prim::DrawBoxPage0(box.top, box.left, static_cast<int16_t>(bottom),
                     static_cast<int16_t>(left + W - 1), kBoxStyle, frame);
  lines.insert(lines.begin(), std::string());  // element 0 unused
  console::Locate(top + 1, left + 1);
  prim::PrintArrayRowsPage0(lines, 1, static_cast<int16_t>(count), 1, static_cast<int16_t>(L), body);
  prim::MouseShow();
  prim::PaintAttrRect(static_cast<int16_t>(top + 1), static_cast<int16_t>(left + W),
                      static_cast<int16_t>(bottom), static_cast<int16_t>(left + W + 1),
                      kShadowAttribute);
  prim::PaintAttrRect(static_cast<int16_t>(bottom + 1), static_cast<int16_t>(left + 2),
                      static_cast<int16_t>(bottom + 1), static_cast<int16_t>(left + W + 1),
                      kShadowAttribute);
  box.open = true;
}

// A NotesField shown through the notes hook with a geometry of its own.
void ShowNotesField(const FieldRecord& f, const std::string& text) {
  NotesGeometry g;
  const int width = f.LastColumn - f.FirstColumn + 1;
  g[1] = static_cast<int16_t>(f.LastRow - f.FieldRow + 1);
  g[2] = static_cast<int16_t>(width);
  g[3] = static_cast<int16_t>(width - 1);
  prim::MouseHide();
  // Read with the pointer hidden, so that a pointer resting on the field's first cell cannot tint
  // the colour that is picked up.
  g[5] = console::ScreenAttribute(f.FieldRow, f.FirstColumn);
  prim::MouseShow();
  g[6] = 0;
  // The number of lines handed to the hook grows with the text and the free space: 100 characters,
  // 5000 bytes free and a width of 41 give (100 + 2000) / 40 = 52. The lower bounds avoid a
  // division by zero in a one-column field and keep lines[1] present when space is short.
  const int32_t k = (static_cast<int32_t>(text.size()) +
                     (console::FreeStringSpace() - kDisplayStringReserve) / 2) /
                    std::max(width - 1, 1);
  std::vector<std::string> lines(static_cast<size_t>(std::max<int32_t>(k, 1) + 1));
  lines[1] = text;
  std::string key;
  int16_t mode = 1;
  prim::MouseHide();
  NotesFieldHook(lines, key, mode, g);
  prim::MouseShow();
}

}  // namespace

ChoiceListTable& ProgramChoiceLists() {
  static ChoiceListTable table(0, 0);
  return table;
}

void FormMessageBox(const std::string& text) {
  MessageBox& box = Box();
  if (!text.empty()) {
    // The old box closes first; otherwise the new one would save the old box's cells as background
    // and put them back on closing.
    if (box.open) FormMessageBox(std::string());
    OpenBox(text);
    return;
  }
  if (!box.open) return;
  prim::RestoreRect(box.top, box.left, box.bottom, box.right, box.saved);
  box.saved.clear();
  box.open = false;
}

bool FormMessageBoxOpen() { return Box().open; }

void ShowFormFields(int16_t& first, int16_t& last, FormText& formText, FieldTable& fieldTable) {
  console::ShowCursor(false);
  first = std::max<int16_t>(1, first);
  if (last == 0 && !fieldTable.empty()) last = PageFieldCount(fieldTable[0]);
  for (int i = first; i <= last; ++i) {
    // An index beyond either array ends the whole display, while a page header is merely skipped.
    if (static_cast<size_t>(i) >= fieldTable.size() || !formText.Holds(i, kTextColumn)) break;
    const FieldRecord& f = fieldTable[static_cast<size_t>(i)];
    if (f.FieldType == PageHeaderType) continue;
    console::Locate(f.FieldRow, f.FirstColumn);
    if (f.FieldType == NotesField)
      ShowNotesField(f, formText(i, kTextColumn));
    else
      prim::PrintAtCursor(formText(i, kTextColumn), prim::kKeepAttribute);
  }
}

int FindChoiceList(const ChoiceListTable& lists, int16_t field) {
  for (int j = 0; j <= lists.UpperColumn(); ++j) {
    const std::string& users = lists(0, j);
    size_t at = 0;
    for (;;) {
      // Val reads the number at the start of the remainder: for "3,12" and field 12 it yields 3,
      // then 12 after the comma. Field 0 is excluded because an empty entry also reads as 0. The
      // lowest matching column wins.
      if (field != 0 && console::Val(users.substr(at)) == field) return j;
      size_t comma = users.find(',', at);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  return -1;
}

}  // namespace forms
