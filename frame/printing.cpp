// Printing a file through the command shell, and the printer notice.
#include "frame/printing.h"

#include <cstdint>
#include <vector>

#include "frame/notice.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "primitives/sound.h"

namespace frame {
namespace {

constexpr int16_t kPrinterReady = -1;
constexpr int kDetailRow = 15;         // the first row under the box
constexpr size_t kDetailRows = 3;
constexpr size_t kDetailWidth = 78;

// `text` in lines of at most kDetailWidth characters, broken at blanks where it can be.
std::vector<std::string> DetailLines(std::string text) {
  std::vector<std::string> lines;
  // Text beyond the third line is dropped, which keeps the detail on rows 15 to 17.
  while (!text.empty() && lines.size() < kDetailRows) {
    size_t cut = text.size();
    if (cut > kDetailWidth) {
      // The search starts at index 78, one past the last column, so a blank there lets a line of
      // exactly 78 characters stay whole.
      cut = text.rfind(' ', kDetailWidth);
      // Without a usable blank the line is cut hard at 78; a cut at 0 would spend one of the three
      // rows on an empty line.
      if (cut == std::string::npos || cut == 0) cut = kDetailWidth;
    }
    lines.push_back(text.substr(0, cut));
    text.erase(0, cut);
    // When only blanks are left, the search gives npos and the erase empties the text, which ends
    // the loop.
    text.erase(0, text.find_first_not_of(' '));
  }
  return lines;
}

}  // namespace

void ShowPrinterNotice(const std::string& line, const std::string& detail) {
  console::Cls();
  PrintAt(10, 18, line);
  PrintAt(12, 18, "       PRESS A KEY TO CONTINUE.");
  int row = kDetailRow;
  // A part of 20 characters starts at column (80 - 20) / 2 + 1 = 31, a full one of 78 at column 2.
  for (const std::string& part : DetailLines(detail))
    PrintAt(row++, static_cast<int>((80 - part.size()) / 2 + 1), part);
  NoticeBox(9, 15, 13, 60);
  console::Locate(1, 1);
  console::ShowCursor(false);
  WaitForKey();
}

bool PrintFile(const std::string& fileName, const std::string& failedLine) {
  if (prim::ProbePrinter(1) != kPrinterReady) {
    ShowPrinterNotice(kPrinterNotOnLine);
    return false;
  }
  std::string message;
  // Exit code 0 alone counts as printed; otherwise the shell's message goes under the box as
  // detail.
  if (console::Shell("TYPE " + fileName + ">PRN", message) == 0) return true;
  ShowPrinterNotice(failedLine, message);
  return false;
}

bool OfferToPrint(const std::string& question, const std::string& fileName, const std::string& failedLine) {
  console::Cls();
  PrintAt(11, 18, question);
  NoticeBox(9, 15, 13, 60);
  console::Locate(1, 1);
  console::ShowCursor(false);
  // N skips PrintFile and gives false, the same result as a failed print.
  return AnswerYes() && PrintFile(fileName, failedLine);
}

}  // namespace frame
