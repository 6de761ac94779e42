// VELMMANL: the manual in the viewer, then the print question.
#include "programs/utilities/velmmanl.h"

#include <cstdint>

#include "frame/config.h"
#include "frame/notice.h"
#include "frame/printing.h"
#include "platform/console/console.h"
#include "primitives/video.h"
#include "widgets/viewfile.h"

namespace utilities {
namespace {

constexpr const char* kMenuProgram = "VELMMENU";
constexpr int16_t TextWidth = 74;
constexpr int16_t TextRows = 22;

void ShowManual() {
  console::Cls();
  console::ShowCursor(false);
  // The four codes are the up, down, right and left arrows of the PC character set.
  frame::PrintAt(25, 17, std::string("USE PgUp, PgDn, ") + '\x18' + '\x19' + '\x1A' + '\x1B' + " TO MOVE, OR <ESC> TO QUIT");
  console::Locate(1, 2);
  console::ShowCursor(false);
  std::string ViewedFile = kManualFile;
  int16_t CallMode = 0;
  widgets::ViewFile(ViewedFile, TextWidth, TextRows, prim::AttrFromColors(0, 7), 0, CallMode);
}

[[noreturn]] void OfferToPrint() {
  frame::OfferToPrint(" DO YOU WANT TO PRINT THE MANUAL ?  (Y,N) ", kManualFile, "   THE MANUAL COULD NOT BE PRINTED !");
  console::Chain(kMenuProgram);
}

}  // namespace

std::string ReadConfigFirstLine() {
  console::TextFile in;
  in.Open(frame::kConfigFile, console::FileMode::kInput);
  std::string line;
  // An empty file is at its end at once; the test avoids a read past it and leaves the line empty.
  if (!in.Eof()) line = in.ReadLine();
  in.Close();
  // For a line of blanks the search gives npos, and npos + 1 wraps to 0, so the whole line is
  // erased; "AB  " gives 1 + 1 and is cut to two characters.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

void ManualMain() {
  ReadConfigFirstLine();  // read as every program reads it; the browser shows no title
  ShowManual();
  OfferToPrint();
}

}  // namespace utilities
