// The end of a report: the view of its work file and the print question.
#include "programs/reports/report_flow.h"

#include "frame/printing.h"
#include "widgets/viewfile.h"

namespace reports {
namespace {

void ViewReport(ReportState& s) {
  console::Color(0, 7);
  console::Cls();
  console::Locate(25, 17);
  console::ShowCursor(false);
  console::Print(std::string("USE PgUp, PgDn, ") + "\x18\x19\x1a\x1b" + " TO MOVE, OR <ESC> TO QUIT");
  console::Locate(1, 2);
  std::string name = s.def.workFile;
  int16_t callMode = 0;
  widgets::ViewFile(name, 74, 22, 112, 0, callMode);
}

}  // namespace

// The view and the print both read the work file, so they come before ReturnToMenu, which deletes
// it.
void FinishReport(ReportState& s) {
  ViewReport(s);
  // A printer that does not answer and a print that fails are told alike, and wait for a key.
  frame::OfferToPrint(" DO YOU WANT TO PRINT THE REPORT ?  (Y,N) ", s.def.workFile);
  ReturnToMenu(s);
}

}  // namespace reports
