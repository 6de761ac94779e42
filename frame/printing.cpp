// Printing a file through the command shell, and the printer notice.
#include "frame/printing.h"

#include <cstdint>
#include <vector>

#include "frame/startup.h"
#include "platform/console/console.h"
#include "primitives/rect.h"
#include "primitives/sound.h"
#include "primitives/video.h"

namespace frame {
namespace {

constexpr int16_t kPrinterReady = -1;
constexpr int16_t kBoxAttribute = 31;  // white on blue
constexpr int kDetailRow = 15;         // the first row under the box
constexpr size_t kDetailRows = 3;
constexpr size_t kDetailWidth = 78;

void TextAt(int row, int column, const std::string& text) {
  console::Locate(row, column);
  console::Print(text);
}

// `text` in lines of at most kDetailWidth characters, broken at blanks where it can be.
std::vector<std::string> DetailLines(std::string text) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < kDetailRows) {
    size_t cut = text.size();
    if (cut > kDetailWidth) {
      cut = text.rfind(' ', kDetailWidth);
      if (cut == std::string::npos || cut == 0) cut = kDetailWidth;
    }
    lines.push_back(text.substr(0, cut));
    text.erase(0, cut);
    text.erase(0, text.find_first_not_of(' '));
  }
  return lines;
}

}  // namespace

void ShowPrinterNotice(const std::string& line, const std::string& detail) {
  console::Cls();
  TextAt(10, 18, line);
  TextAt(12, 18, "       PRESS A KEY TO CONTINUE.");
  int row = kDetailRow;
  for (const std::string& part : DetailLines(detail))
    TextAt(row++, static_cast<int>((80 - part.size()) / 2 + 1), part);
  prim::DrawBoxOnPage(9, 15, 13, 60, prim::kBoxDouble, prim::kKeepAttribute, prim::kActivePage);
  prim::PaintAttrRectOnPage(9, 15, 13, 60, kBoxAttribute, prim::kActivePage);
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
  if (console::Shell("TYPE " + fileName + ">PRN", message) == 0) return true;
  ShowPrinterNotice(failedLine, message);
  return false;
}

}  // namespace frame
