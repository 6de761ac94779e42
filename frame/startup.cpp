// Program start-up and the frame's small services: the key wait, the working banner and the
// error screens of the report programs and utilities.
#include "frame/startup.h"

#include "frame/notice.h"
#include "frame/wait_notice.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "primitives/mouse.h"
#include "primitives/video.h"

namespace frame {
namespace {

// The two sets below fill this by position, so a field added or moved here shifts their values
// too.
struct AttributeSet {
  int16_t bar, frame, item, inactive, highlight, extra1, extra2;
};
constexpr AttributeSet kColourSet = {48, 49, 48, 52, 31, 64, 30};
constexpr AttributeSet kMonochromeSet = {112, 112, 112, 112, 15, 80, 7};

// The adapter codes the colour set is chosen for; every other code gets the monochrome set.
bool ColourAdapter(int16_t code) {
  // Code 4 is not listed, so it gets the monochrome set although it lies between two colour codes.
  switch (code) {
    case 3: case 5: case 6: case 7: case 8: case 9: case 11: return true;
    default: return false;
  }
}

constexpr int16_t kWorkingRow = 23;
constexpr int16_t kWorkingColumn = 25;
constexpr int16_t kWorkingAttribute = 240;  // black on light grey, blinking
const char* const kWorkingText = "     * * * WORKING * * *     ";

constexpr int16_t kErrorTop = 9, kErrorLeft = 5, kErrorBottom = 13, kErrorRight = 75;
constexpr int kErrorTextColumn = 17;
const char* const kMenuProgram = "VELMMENU";

constexpr size_t kMostMoreLines = 2;

// The heading takes row 10 and the error text row 11; extra lines start at row 12 and the key
// prompt takes the row after the last of them. Lines beyond kMostMoreLines are dropped without
// notice.
void ShowErrorBox(const std::string& errorText, const std::vector<std::string>& moreLines = {}) {
  console::Cls();
  std::vector<BoxText> texts = {{10, kErrorTextColumn, "A PROGRAM ERROR HAS OCCURRED"}, {11, kErrorTextColumn, errorText}};
  int row = 12;
  for (size_t i = 0; i < moreLines.size() && i < kMostMoreLines; ++i, ++row) texts.push_back({row, kErrorTextColumn, moreLines[i]});
  texts.push_back({row, kErrorTextColumn, "  PRESS A KEY TO CONTINUE."});
  console::ShowCursor(false);
  ShowBoxedTexts({kErrorTop, kErrorLeft, static_cast<int16_t>(kErrorBottom + row - 12), kErrorRight}, texts);
  WaitForKey();
}

}  // namespace

void ChooseScreenSet(widgets::ScreenSettings& settings, int16_t adapterCode, bool forceMono) {
  // forceMono changes only the attributes: AdapterCode and CursorLines still follow the detected
  // adapter.
  const AttributeSet& set = ColourAdapter(adapterCode) && !forceMono ? kColourSet : kMonochromeSet;
  settings.AdapterCode = adapterCode;
  settings.BarColor = set.bar;
  settings.FrameColor = set.frame;
  settings.ItemColor = set.item;
  settings.InactiveColor = set.inactive;
  settings.HighlightColor = set.highlight;
  settings.ExtraColor1 = set.extra1;
  settings.ExtraColor2 = set.extra2;
  // Codes 3 to 5 give 7, every other code 12; code 4 therefore combines 7 with the monochrome
  // attributes.
  settings.CursorLines = adapterCode >= 3 && adapterCode <= 5 ? 7 : 12;
}

void StartUp(widgets::ScreenSettings& settings) {
  int16_t status = 0;
  prim::MouseReset(status);
  settings.MousePresent = status;
  ChooseScreenSet(settings, prim::DetectVideoAdapter(), widgets::MonochromeRequested());
  TellWaits();
}

void StartProgram(widgets::ScreenSettings& settings, ProgramConfig& config, int16_t& PickCapacity) {
  StartUp(settings);
  // Must come before the next line, which works out PickCapacity from the text read here.
  ReadConfig(config);
  PickCapacity = PickCapacityFrom(config.capacityText);
}

std::string WaitForKey() { return console::WaitKey(); }

void ShowWorking() {
  // The text is printed at the cursor, so the position has to be set first.
  console::Locate(kWorkingRow, kWorkingColumn);
  console::ShowCursor(false);
  prim::PrintAtCursor(kWorkingText, kWorkingAttribute);
}

void ShowFatalError(const std::string& ErrorText) {
  ShowErrorBox(ErrorText);
  console::Chain(kMenuProgram);
}

void ShowProgramError(const std::string& ErrorText) { ShowErrorBox(ErrorText); }

// Chaining comes after the key wait, so the message stays up until it is acknowledged. The slot
// table's Fatal releases its files before calling this.
void ShowFatalError(const std::string& ErrorText, const std::vector<std::string>& moreLines) {
  ShowErrorBox(ErrorText, moreLines);
  console::Chain(kMenuProgram);
}

void ShowProgramError(const std::string& ErrorText, const std::vector<std::string>& moreLines) {
  ShowErrorBox(ErrorText, moreLines);
}

bool NeedsReorganize(int16_t status) {
  switch (status) {
    case dbase::kIndexCorrupt:
    case dbase::kNotIndex:
    case dbase::kKeyMismatch:
    case dbase::kBadRecordNumber:
    case dbase::kRecordOutOfRange:
    case dbase::kJournalUnusable:
      return true;
    default:
      return false;
  }
}

// FindSlotKey tests for status 0 before asking this, and makes every status that is false here
// fatal. A status added to the list would end a record walk quietly, with HitFlag "N".
bool IsSearchEnd(int16_t status) {
  switch (status) {
    case dbase::kNotFound:
    case dbase::kEndOfIndex:
    case dbase::kNoPosition:
    case dbase::kKeyTooLong:
      return true;
    default:
      return false;
  }
}

std::string ReorganizeAdvice(int16_t status) { return NeedsReorganize(status) ? kReorganizeAdvice : ""; }

}  // namespace frame
