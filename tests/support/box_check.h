// Reads a double-line box back from the headless screen and tells what does not fit it: a
// frame that is broken, a text that runs through or past it, a text that was cut. For the
// tests of every screen that shows a text in a box.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"

namespace testsupport {

struct FoundBox {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The first double-line box from the top of the screen, or all zeros.
inline FoundBox FindDoubleBox(const host::HeadlessPc& pc) {
  constexpr uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kVertical = 186;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      if (pc.Char(r, c) != kTopLeft) continue;
      FoundBox b{r, c, 0, 0};
      for (int x = c + 1; x <= 80 && !b.right; ++x)
        if (pc.Char(r, x) == kTopRight) b.right = x;
      for (int y = r + 1; y <= 25 && !b.bottom; ++y)
        if (pc.Char(y, c) == kBottomLeft) b.bottom = y;
        else if (pc.Char(y, c) != kVertical) break;
      if (b.right && b.bottom) return b;
    }
  return {};
}

// Blanks runs of blanks into one and trims the ends.
inline std::string Words(const std::string& text) {
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// "" when the screen holds a whole double-line box with every text inside it: each row
// between its top and bottom has the frame at both sides, nothing stands beside the frame
// on those rows when `clearedScreen` (the box was drawn on a cleared screen), and each of
// `texts` reads whole, its words in order, in the box's rows read one after the other.
// Otherwise what is wrong, with the screen.
inline std::string BoxTrouble(const host::HeadlessPc& pc, const std::vector<std::string>& texts,
                              bool clearedScreen = true) {
  constexpr uint8_t kVertical = 186, kBottomRight = 188;
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += pc.RowText(r) + "\n";
  const FoundBox b = FindDoubleBox(pc);
  if (!b.top) return "no box on the screen:\n" + screen;
  if (pc.Char(b.bottom, b.right) != kBottomRight) return "the frame's bottom right corner is broken:\n" + screen;
  std::string inside;
  for (int r = b.top + 1; r < b.bottom; ++r) {
    if (pc.Char(r, b.left) != kVertical || pc.Char(r, b.right) != kVertical)
      return "row " + std::to_string(r) + " runs through the frame:\n" + screen;
    if (clearedScreen && b.right < 80 && Words(pc.RowText(r, b.right + 1, 80)) != "")
      return "row " + std::to_string(r) + " runs past the frame:\n" + screen;
    if (clearedScreen && b.left > 1 && Words(pc.RowText(r, 1, b.left - 1)) != "")
      return "row " + std::to_string(r) + " stands left of the frame:\n" + screen;
    inside += pc.RowText(r, b.left + 1, b.right - 1) + " ";
  }
  const std::string words = " " + Words(inside) + " ";
  for (const std::string& t : texts)
    if (!Words(t).empty() && words.find(" " + Words(t) + " ") == std::string::npos) return "\"" + t + "\" is not whole in the box:\n" + screen;
  return "";
}

}  // namespace testsupport
