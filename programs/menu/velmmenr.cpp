// The main menu program.
#include "programs/menu/velmmenr.h"

#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "primitives/dosfile.h"
#include "primitives/keys.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"
#include "primitives/video.h"
#include "programs/menu/date2day.h"

namespace menu {

// Shows the opening screen and starts the program that the user picks from a pull-down menu.
// MenuMain gets the colours and mouse status, copies the table below into the grids that PullDown
// needs, draws the screen, then loops: PullDown returns a menu and item, ProgramFor turns them
// into a program name, and LaunchProgram writes the configuration file and chains to it. Esc
// deletes that file and ends the program.
const std::array<std::array<const char*, 4>, 17> MenuTable = {{
    {"ENTER DATA", "REPORTS", "MASTER FILES", "MISCELLANEOUS"},
    {"Update History ", "Vehicle Report     ", "Vehicles          ", "Reorganize Files"},
    {"", "Category Report    ", "Categories        ", "Browse Manual"},
    {"", "Vendor Report      ", "Vehicle Categories", "Purge History"},
    {"", "Maintenance Report ", "", ""},
    {"", "Vehicle Master List", "", ""},
    {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""},
    {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""},
    {"", "", "", ""},
}};

// Menus count from 0 and items from 1, as PullDown returns them, so {1, 5} is the fifth report,
// "Vehicle Master List". Moving an item in MenuTable means renumbering it here.
const std::array<ProgramEntry, 12> MenuProgramTable = {{
    {0, 1, "VELMHIST"},
    {1, 1, "VELMRPT1"}, {1, 2, "VELMRPT2"}, {1, 3, "VELMRPT3"}, {1, 4, "VELMRPT4"}, {1, 5, "VELMRPT5"},
    {2, 1, "VELMVEHC"}, {2, 2, "VELMCATG"}, {2, 3, "VELMVHCT"},
    {3, 1, "VELMREOR"}, {3, 2, "VELMMANL"}, {3, 3, "VELMPRGE"},
}};

// Indexed by Date2Day's result, which starts at 1 for Sunday; slot 0 just fills the gap.
const std::array<const char*, 8> DayNames = {
    "", "Sunday ", "Monday ", "Tuesday ", "Wednesday ", "Thursday ", "Friday ", "Saturday "};

namespace {

constexpr const char* kConfigFile = "VELMCONF.CNF";
// Serves both as the text on the screen and as the first line of the configuration file, so a
// change reaches both.
constexpr const char* kTitle = "MOTORVELLUM 2.1";

}  // namespace

widgets::ScreenSettings MenuScreenSettings() {
  widgets::ScreenSettings ss{};
  int16_t status = 0;
  prim::MouseReset(status);
  ss.MousePresent = status;
  ss.AdapterCode = prim::DetectVideoAdapter();
  const int16_t a = ss.AdapterCode;
  // A /B on the command line selects the second colour set even on a colour adapter.
  bool colour = (a == 3 || (a >= 5 && a <= 9) || a == 11) &&
                console::CommandLine().find("/B") == std::string::npos;
  if (colour) {
    ss.BarColor = 48, ss.FrameColor = 49, ss.ItemColor = 48, ss.InactiveColor = 52;
    ss.HighlightColor = 31, ss.ExtraColor1 = 64, ss.ExtraColor2 = 30;
  } else {
    // Inactive items share the normal item colour in this set, so they can't be told apart by
    // sight.
    ss.BarColor = 112, ss.FrameColor = 112, ss.ItemColor = 112, ss.InactiveColor = 112;
    ss.HighlightColor = 15, ss.ExtraColor1 = 80, ss.ExtraColor2 = 7;
  }
  ss.CursorLines = (a >= 3 && a <= 5) ? 7 : 12;
  return ss;
}

namespace {

void DrawScreen() {
  console::Cls();
  // Fills 22 rows of 80 columns.
  prim::PrintAtCursorPage0(std::string(1760, ' '), 23);
  console::Locate(22, 15);
  console::PrintLine("<ESC> TO QUIT            MAKE SELECTION WITH \x18\x19\x1A\x1B");
  prim::DrawBoxOnPage(1, 1, 24, 80, 2, prim::kKeepAttribute, prim::kActivePage);
  // Recolours the whole screen, so the title box must get its own colour afterwards or lose it.
  prim::PaintAttrRectOnPage(1, 1, 24, 80, 31, prim::kActivePage);
  console::Locate(17, 27);
  console::PrintLine(std::string("    ") + kTitle);
  std::string date = console::Date();
  console::Locate(19, 26);
  int16_t weekday = Date2Day(date);
  // The longest name gives "* Wednesday ", 12 characters in columns 26 to 37, which leaves room
  // for the date at column 39.
  if (weekday >= 1 && weekday <= 7) console::Print(std::string("* ") + DayNames[weekday]);
  console::Locate(19, 39);
  console::PrintLine(date + " *");
  prim::DrawBoxOnPage(16, 17, 20, 60, 2, prim::kKeepAttribute, prim::kActivePage);
  prim::PaintAttrRectOnPage(16, 17, 20, 60, 10, prim::kActivePage);
}

// PullDown ends a menu at its first empty text, so the table's blank rows don't show. The zeros
// leave all items active.
void FillMenu(MenuGrid& text, InactiveGrid& inactive) {
  text.assign(17, std::vector<std::string>(4));
  inactive.assign(17, std::vector<int16_t>(4, 0));
  for (size_t r = 0; r < MenuTable.size(); ++r)
    for (size_t m = 0; m < 4; ++m) text[r][m] = MenuTable[r][m];
}

}  // namespace

const char* ProgramFor(int16_t menuNo, int16_t itemNo) {
  for (const ProgramEntry& e : MenuProgramTable)
    if (e.menuNo == menuNo && e.itemNo == itemNo) return e.program;
  return nullptr;
}

void LaunchProgram(const std::string& program) {
  // With no such .EXE the menu program is started again. Chain must not return here, or the
  // configuration file would be written for a program that is not there.
  if (!dos::ProgramExists(program + ".EXE")) console::Chain("VELMMENU");
  console::Cls();
  console::TextFile config;
  config.Open(kConfigFile, console::FileMode::kOutput);
  config.WriteLine(kTitle);
  config.WriteLine("");
  config.WriteLine("500");
  // Closed before chaining, so that the lines are written out before control leaves this program.
  config.Close();
  console::Chain(program);
}

void MenuMain() {
  widgets::ScreenSettings settings = MenuScreenSettings();
  MenuGrid text;
  InactiveGrid inactive;
  FillMenu(text, inactive);
  DrawScreen();

  // Mode 0 makes PullDown return after Enter or Esc with the screen already restored, so the loop
  // need not draw it again. When ProgramFor finds no program, the menu reopens at the same menuNo
  // and itemNo.
  int16_t callMode = 0, menuNo = 0, itemNo = 1;
  std::string exitKey;
  for (;;) {
    prim::MouseShow();
    PullDown(text, inactive, menuNo, itemNo, exitKey, callMode, settings);
    prim::MouseHide();
    console::Locate(24, 1);
    if (exitKey == prim::keys::kEsc.text()) {
      if (prim::FileExists(kConfigFile)) console::DeleteFile(kConfigFile);
      console::Cls();
      console::End();
    }
    if (const char* program = ProgramFor(menuNo, itemNo)) LaunchProgram(program);
  }
}

}  // namespace menu
