// Printing a file through the command shell, and the printer notice.
#include "frame/printing.h"

#include <cstdint>

#include "frame/notice.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "platform/dos/printer.h"
#include "primitives/sound.h"

namespace frame {
namespace {

constexpr int16_t kPrinterReady = -1;
constexpr int kDetailGap = 2;  // the detail starts on the second row under the box
constexpr int kLastRow = 25;
constexpr size_t kDetailWidth = 78;

}  // namespace

void ShowPrinterNotice(const std::string& line, const std::string& detail) {
  console::Cls();
  const BoxFrame box = ShowBoxedTexts({9, 15, 13, 60}, {{10, 18, line}, {12, 18, "       PRESS A KEY TO CONTINUE."}});
  // Counted from the frame as drawn, so a `line` that made the box grow pushes the detail down
  // too. With the usual bottom at 13 the detail has rows 15 to 25; pieces beyond the eleventh are
  // dropped.
  int row = box.bottom + kDetailGap;
  // Pieces of at most 78 characters keep the unsigned subtraction from 80 above zero; a piece of
  // 20 starts at column 31.
  for (const std::string& part : BreakBetweenWords(detail, kDetailWidth))
    if (row <= kLastRow) PrintAt(row++, static_cast<int>((80 - part.size()) / 2 + 1), part);
  console::Locate(1, 1);
  console::ShowCursor(false);
  WaitForKey();
}

bool PrintFile(const std::string& fileName, const std::string& failedLine) {
  // Tested before the shell runs, so a printer that is not ready is reported with the fixed line,
  // and `failedLine` is kept for a failed command.
  if (prim::ProbePrinter(1) != kPrinterReady) {
    ShowPrinterNotice(kPrinterNotOnLine, dos::PrinterTrouble());
    return false;
  }
  std::string message;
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
  // N skips the printer test altogether. The result false does not tell an N from a print that
  // failed.
  return AnswerYes() && PrintFile(fileName, failedLine);
}

}  // namespace frame
