// The pick list: the mark column added to the caller's lines, one vertical-menu poll per
// pass, Enter or the space bar toggling the highlighted line, F4 marking or clearing all,
// and the lines handed back without their marks after Esc. The menu works on a copy of the
// list (the lines up to the first empty one), so lines behind a gap are never touched.
#include "widgets/picklist.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/pc/per_machine.h"
#include "primitives/arrays.h"
#include "primitives/keys.h"
#include "primitives/strings.h"
#include "widgets/vertmenu.h"

namespace widgets {
namespace {

namespace keys = prim::keys;

constexpr char kMark = static_cast<char>(kPickMark);
constexpr char kRule = static_cast<char>(179);
const std::string kThreeBlanks = "   ";

// Kept between calls of one program: the highlighted line.
struct Kept {
  int16_t highlighted = 1;
};

Kept& S() {
  static pc::PerMachine<Kept> kept;
  return kept.Get();
}

struct Pick {
  std::vector<std::string> lines;  // 1-based copy of the list with the mark column
  std::span<int16_t> picked;       // 1-based
  int16_t& count;
  int16_t capacity() const {
    return static_cast<int16_t>(picked.empty() ? 0
                                               : std::min<size_t>(picked.size() - 1, INT16_MAX));
  }
  int16_t size() const { return static_cast<int16_t>(lines.size() - 1); }
};

// A line ending in three blanks shows its mark behind a vertical rule at its last cell;
// any other gets a blank and the mark cell behind its trimmed text.
std::string WithMarkColumn(const std::string& line) {
  if (line.size() >= 3 && line.compare(line.size() - 3, 3, kThreeBlanks) == 0) {
    std::string s = line;
    s[s.size() - 2] = kRule;
    return s;
  }
  return prim::TrimRightBlanks(line) + "  ";
}

bool Marked(const std::string& line) { return !line.empty() && line.back() != ' '; }

void Toggle(Pick& p, int16_t n) {
  if (n < 1 || n > p.size()) return;
  std::string& line = p.lines[static_cast<size_t>(n)];
  if (!Marked(line)) {
    if (p.count >= p.capacity()) return;  // full: the toggle is ignored
    line.back() = kMark;
    ++p.count;
    p.picked[static_cast<size_t>(p.count)] = n;
    return;
  }
  auto first = p.picked.begin() + 1, last = p.picked.begin() + 1 + p.count;
  auto at = std::find(first, last, n);
  if (at != last) {
    size_t element = static_cast<size_t>(at - p.picked.begin());
    prim::DeleteArrayElement(p.picked, element, prim::kElementInt16,
                             static_cast<int32_t>(p.picked.size() - 1 - element));
    --p.count;
  }
  line.back() = ' ';
}

// F4: clears every mark when any line is marked, else marks every line in order, as far
// as the picked-line array reaches.
void MarkOrClearAll(Pick& p) {
  bool anyMarked = false;
  for (int16_t i = 1; i <= p.size(); ++i) {
    if (i <= p.capacity()) p.picked[static_cast<size_t>(i)] = 0;
    anyMarked = anyMarked || p.lines[static_cast<size_t>(i)].back() == kMark;
  }
  p.count = 0;
  for (int16_t i = 1; i <= p.size(); ++i) {
    std::string& line = p.lines[static_cast<size_t>(i)];
    if (anyMarked || p.count >= p.capacity()) {
      line.back() = ' ';
      continue;
    }
    line.back() = kMark;
    ++p.count;
    p.picked[static_cast<size_t>(p.count)] = i;
  }
}

// The mark taken off (with the rule before it when marked) and the line right-trimmed.
std::string WithoutMark(std::string line) {
  if (!line.empty() && line.back() != ' ') {
    line.back() = ' ';
    if (line.size() >= 2) line[line.size() - 2] = ' ';
  }
  return prim::TrimRightBlanks(line);
}

}  // namespace

void PickList(std::vector<std::string>& ListLines, std::span<int16_t> PickedLines,
              int16_t& PickedCount, const ScreenSettings& Settings) {
  Kept& kept = S();
  PickedCount = 0;
  Pick p{{""}, PickedLines, PickedCount};
  int16_t width = 0;
  for (size_t i = 1; i < ListLines.size() && !ListLines[i].empty() && i <= INT16_MAX; ++i) {
    p.lines.push_back(WithMarkColumn(ListLines[i]));
    width = static_cast<int16_t>(std::max<size_t>(
        static_cast<size_t>(width), std::min<size_t>(p.lines.back().size(), INT16_MAX)));
    if (p.count < p.capacity() &&
        PickedLines[static_cast<size_t>(p.count + 1)] == static_cast<int16_t>(i)) {
      p.lines.back().back() = kMark;
      ++p.count;
    }
  }

  int16_t mode = kCallOpen;
  std::string key;
  while (p.size() > 0) {
    int16_t lowest = 0;
    VertMenu(p.lines, kept.highlighted, width, lowest, key, mode, Settings);
    if (mode == kCallOpen) break;  // the box did not fit on the screen: never opened
    if (key == keys::kEsc.text()) {
      int16_t close = kCallClose;
      VertMenu(p.lines, kept.highlighted, width, lowest, key, close, Settings);
      break;
    }
    if (key == keys::kEnter.text() || key == keys::kSpace.text()) {
      Toggle(p, kept.highlighted);
    } else if (key == kF4ExitKey) {
      MarkOrClearAll(p);
    } else {
      continue;
    }
    mode = kCallRedraw;
    console::ShowCursor(false);
  }
  for (int16_t i = 1; i <= p.size(); ++i)
    ListLines[static_cast<size_t>(i)] = WithoutMark(p.lines[static_cast<size_t>(i)]);
}

}  // namespace widgets
