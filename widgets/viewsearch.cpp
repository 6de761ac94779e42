// The viewer's search: the search box and its field, the choice between a new search and
// the next match, the search loop over the file's lines (completing the line index as it
// goes), and the window moved and painted for a match or the "not found" box.
#include "widgets/viewsearch.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/pc/per_machine.h"
#include "primitives/keyboard.h"
#include "primitives/keys.h"
#include "primitives/rect.h"
#include "primitives/strings.h"
#include "primitives/video.h"
#include "widgets/viewfile.h"

namespace widgets::view {
namespace {

constexpr int16_t kBoxAttribute = 112;
constexpr int16_t kMatchAttribute = 112;  // a viewer in this colour shows its match reversed
constexpr int16_t kShadowAttribute = 8;
constexpr int16_t kFieldLength = 37;

struct SearchState {
  std::string searchText;  // upper case
  int32_t searchLine = 1;
  int32_t matchColumn = 0;  // 1-based within lineText; 0 = read the line afresh
  bool wrapped = false;
  bool matchFound = false;
  int32_t startLine = 1;
  int32_t lastMatchNextLine = -1;
  std::string lineText;  // line searchLine, upper-cased and prepared
};

SearchState& S() {
  static pc::PerMachine<SearchState> state;
  return state.Get();
}

void UpperCase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// The search box over rows 4 to 9; the text typed, "" after Esc or a blank field.
std::string AskSearchText(const std::string& offered) {
  std::vector<prim::SavedCell> saved(prim::RectCellCount(4, 1, 9, 80));
  prim::SaveRect(4, 1, 9, 80, saved);
  prim::ClearRectPage0(4, 10, 8, 70, kBoxAttribute);
  prim::DrawBoxPage0(4, 10, 8, 70, prim::kBoxDouble, kBoxAttribute);
  prim::PaintAttrRectPage0(5, 71, 8, 72, kShadowAttribute);
  prim::PaintAttrRectPage0(9, 12, 9, 72, kShadowAttribute);
  prim::DrawBoxPage0(5, 31, 7, 69, prim::kBoxSingle, kBoxAttribute);
  prim::PrintAtRowColPage0(" Enter Search Text: ", 6, 11, kBoxAttribute);
  std::string field = offered.substr(0, kFieldLength);
  field.resize(kFieldLength, ' ');
  int16_t length = 0, mode = prim::kEditNewField;
  do {
    prim::EditField(field, length, mode, 0, 0, kBoxAttribute, kBoxAttribute, 6, 32);
  } while (mode != prim::keys::kEnter.code() && mode != prim::keys::kEsc.code());
  prim::RestoreRect(4, 1, 9, 80, saved);
  if (mode == prim::keys::kEsc.code()) return {};
  return prim::TrimRightBlanks(field);
}

void ShowNotFound() {
  std::vector<prim::SavedCell> saved(prim::RectCellCount(4, 1, 7, 80));
  prim::SaveRect(4, 1, 7, 80, saved);
  prim::ClearRectPage0(4, 30, 6, 49, kBoxAttribute);
  prim::DrawBoxPage0(4, 30, 6, 49, prim::kBoxDouble, kBoxAttribute);
  prim::PrintAtRowColPage0("Match not found!", 5, 32, kBoxAttribute);
  prim::PaintAttrRectPage0(5, 50, 6, 51, kShadowAttribute);
  prim::PaintAttrRectPage0(7, 32, 7, 51, kShadowAttribute);
  console::WaitKey();
  prim::RestoreRect(4, 1, 7, 80, saved);
}

// Line searchLine, upper-cased and prepared, into lineText. False when the space ran out.
bool FetchLine(Viewer& v, SearchState& s) {
  std::string raw;
  if (v.indexLine > s.searchLine || v.indexDone) {
    if (SeekLine(v, s.searchLine) && !ReadLine(v, raw, false)) return false;
  } else {
    while (!v.indexDone && v.indexLine < s.searchLine)
      if (!IndexStep(v)) return false;
    if (!v.indexDone && !IndexStep(v, &raw)) return false;
  }
  UpperCase(raw);
  CleanLine(raw, v.cleanText);
  s.lineText = std::move(raw);
  return true;
}

enum class Outcome { kMatch, kNoMatch, kLowSpace };

Outcome SearchLoop(Viewer& v, SearchState& s) {
  int passes = 0;  // wraps past the end; a second one means the file changed under us
  for (;;) {
    if (s.matchColumn == 0 && !FetchLine(v, s)) return Outcome::kLowSpace;
    size_t at = s.lineText.find(s.searchText, static_cast<size_t>(s.matchColumn));
    s.matchColumn =
        at == std::string::npos ? 0 : static_cast<int32_t>(std::min<size_t>(at + 1, INT32_MAX));
    if (s.matchColumn != 0) return Outcome::kMatch;
    ++s.searchLine;
    if (s.searchLine > v.indexLine && v.indexDone) {
      s.searchLine = 1;
      s.wrapped = true;
      ++passes;
    }
    if (s.wrapped && s.searchLine > s.startLine && (!s.matchFound || passes > 1))
      return Outcome::kNoMatch;
  }
}

bool ShowMatch(Viewer& v, SearchState& s) {
  s.matchFound = true;
  if (s.searchLine < v.nextLine - v.textRows || s.searchLine > v.nextLine - 1) {
    v.nextLine = EndsAtLine(v, s.searchLine + 1) ? s.searchLine + 1 : std::max(s.searchLine - 1, 1);
    if (!PageDown(v)) return false;
  }
  // A window that the file does not fill holds line n on row n.
  int32_t row =
      v.nextLine <= v.textRows ? s.searchLine : v.textRows + s.searchLine - v.nextLine + 1;
  row = std::clamp<int32_t>(row, 1, v.textRows);
  int32_t length = static_cast<int32_t>(s.searchText.size());
  if (v.startColumn >= s.matchColumn) v.startColumn = 1;
  if (s.matchColumn - v.startColumn + 1 > v.textWidth - length)
    v.startColumn = std::clamp<int32_t>(s.matchColumn - v.textWidth / 2, 1, INT16_MAX);
  int32_t column = s.matchColumn - v.startColumn + 1;
  RepaintRows(v, v.textColor);
  int32_t last = std::min<int32_t>(column + length - 1, v.textWidth);
  if (column >= 1 && column <= last) {
    auto r = static_cast<int16_t>(v.topRow + row);
    prim::PaintAttrRect(r, static_cast<int16_t>(v.leftColumn + column), r,
                        static_cast<int16_t>(v.leftColumn + last),
                        v.textColor == kMatchAttribute ? v.reverseColor : kMatchAttribute);
  }
  v.repaintAttribute = prim::kKeepAttribute;
  s.lastMatchNextLine = v.nextLine;
  return true;
}

}  // namespace

bool Search(Viewer& v) {
  SearchState& s = S();
  std::string typed = AskSearchText(s.searchText);
  if (typed.empty()) return true;
  if (!(typed == s.searchText && v.nextLine == s.lastMatchNextLine)) {
    s.searchText = typed;
    UpperCase(s.searchText);
    s.searchLine = std::max(v.nextLine - v.textRows, 1);
    s.matchColumn = 0;
    s.wrapped = false;
    s.matchFound = false;
  }
  s.startLine = s.searchLine;
  switch (SearchLoop(v, s)) {
    case Outcome::kLowSpace: return false;
    case Outcome::kNoMatch: ShowNotFound(); return true;
    case Outcome::kMatch: return ShowMatch(v, s);
  }
  return true;
}

void ForgetMatch() {
  SearchState& s = S();
  s.matchColumn = 0;
  s.lastMatchNextLine = -1;
}

}  // namespace widgets::view
