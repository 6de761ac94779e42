// The pull-down menu: a menu bar on screen row 1 with one drop-down box under the current
// title, driven by the keyboard (arrows, Home, End, first letter, Alt with a letter) and the
// mouse, following the common call-mode protocol. One pull-down menu is active at a time;
// its working state lives in this module between calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/screen_settings.h"

namespace menu {

// Addressed [row][menu]: row 0 holds the titles, rows 1 to R each menu's items; a menu's
// items end at its first empty text. An item "-" is a separator.
using MenuGrid = std::vector<std::vector<std::string>>;
// The same shape; -1 marks an inactive item.
using InactiveGrid = std::vector<std::vector<int16_t>>;

void PullDown(const MenuGrid& menuText, const InactiveGrid& itemInactive, int16_t& menuNo,
              int16_t& itemNo, std::string& exitKey, int16_t& callMode,
              const widgets::ScreenSettings& settings);

// Paints the bar on row 1 of the active page and puts the text cursor back where it was.
void PaintMenuBar(const MenuGrid& menuText, int16_t attribute);

// The menu whose title's first letter is the Alt key's scan code, else -1; then, while a
// mouse button is held on row 1, the menu whose title holds the pointer.
void FindMenuByHotKey(const std::string& key, const MenuGrid& menuText, int16_t& menuIndex,
                      int16_t& rebuild);

}  // namespace menu
