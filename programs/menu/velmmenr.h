// The main menu program: the product screen with the weekday and the date, the pull-down
// menu over the system's four menus, and the launch of the chosen program with the
// configuration hand-over file.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "programs/menu/pulldown.h"

namespace menu {

// The menu texts, 17 rows of 4 menus: row 0 the titles, then each menu's items.
extern const std::array<std::array<const char*, 4>, 17> MenuTable;

struct ProgramEntry {
  int16_t menuNo;
  int16_t itemNo;
  const char* program;
};
extern const std::array<ProgramEntry, 12> MenuProgramTable;

// Indexed 1 to 7, Sunday first; each name has one trailing blank.
extern const std::array<const char*, 8> DayNames;

// The program that (menuNo, itemNo) starts, or nullptr.
const char* ProgramFor(int16_t menuNo, int16_t itemNo);

// Tests for the program's executable; when it is missing, restarts the menu. Otherwise
// clears the screen, writes VELMCONF.CNF and chains to it. Never returns.
[[noreturn]] void LaunchProgram(const std::string& program);

// The screen settings by the system's start-up rule: mouse reset, adapter detection, the
// colour set unless the adapter is monochrome or "/B" stands in the command line.
widgets::ScreenSettings MenuScreenSettings();

// The program's entry.
void MenuMain();

}  // namespace menu
