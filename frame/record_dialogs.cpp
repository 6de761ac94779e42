// The screens the record programs share.
#include "frame/record_dialogs.h"

#include "forms/scrndisp.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "primitives/dosfile.h"
#include "primitives/rect.h"
#include "primitives/video.h"

namespace frame {
namespace {

constexpr int16_t kWhiteOnBlue = 31;

void WriteLineAt(int row, int column, const std::string& text) {
  console::Locate(row, column);
  console::PrintLine(text);
}

}  // namespace

std::string ShowRecordErrorBox(const std::string& errorText, const std::string& libraryText,
                               const std::string& advice) {
  console::Cls();
  console::ShowCursor(false);
  WriteLineAt(10, 17, "A PROGRAM ERROR HAS OCCURRED");
  WriteLineAt(11, 17, errorText);
  WriteLineAt(12, 17, libraryText);
  int row = 13;
  if (!advice.empty()) WriteLineAt(row++, 17, advice);
  WriteLineAt(row, 17, "  PRESS A KEY TO CONTINUE.");
  prim::DrawBoxOnPage(9, 5, 15, 75, prim::kBoxDouble, prim::kKeepAttribute, prim::kActivePage);
  prim::PaintAttrRectOnPage(9, 5, 15, 75, kWhiteOnBlue, prim::kActivePage);
  return WaitForKey();
}

void ShowTemplateError(const std::string& errorText, const std::string& detail) {
  ShowRecordErrorBox(errorText, detail);
}

std::string AskDeleteQuestion(const std::string& line) {
  WriteLineAt(22, 7, "DO YOU REALLY WANT TO DELETE " + line + "? Y,N ");
  prim::DrawBoxOnPage(21, 4, 23, 75, prim::kBoxDouble, prim::kKeepAttribute, prim::kActivePage);
  prim::PaintAttrRectOnPage(21, 4, 23, 75, kWhiteOnBlue, prim::kActivePage);
  return WaitForKey();
}

int16_t LoadRecordForm(const std::string& formName, int16_t fieldsNeeded, forms::FieldTable& fieldTable,
                       forms::FormText& formText, std::string& trouble) {
  trouble.clear();
  const int16_t n = forms::CountFormFields(formName);
  if (n == 0) {
    trouble = "Can't find " + formName + ".FRM";
    console::PrintLine(trouble);
    return -1;
  }
  fieldTable.assign(static_cast<size_t>(n) + 1, forms::FieldRecord{});
  formText = forms::FormText(n, 2);
  forms::LoadFormFile(formName, 0, fieldTable, formText);
  return (prim::IsIoError() != 0 || n < fieldsNeeded) ? -1 : 0;
}

void EndForFormTrouble(const std::string& message) {
  if (message.empty()) dos::EndProgram(1);
  dos::FatalRuntimeError(message);
}

void ShowFormScreenOrEnd(const std::string& formName, int16_t colorMode, int16_t& showOptions,
                         int16_t& screenErrorCode) {
  console::Cls();
  showOptions = 0;
  forms::ShowScreenFile(formName, colorMode, showOptions, screenErrorCode);
  std::string message;
  switch (screenErrorCode) {
    case 0: return;
    case forms::kScreenNotFound: message = "Can't find " + formName + ".Scr"; break;
    case forms::kScreenDoesNotFit: message = "Screen cannot fit on this monitor."; break;
    case forms::kScreenNotCompatible: message = formName + " is not a compatible screen."; break;
    default: EndForFormTrouble("");
  }
  console::PrintLine(message);
  console::LineInput("");
  EndForFormTrouble(message);
}

}  // namespace frame
