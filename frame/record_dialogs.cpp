// The screens the record programs share.
#include "frame/record_dialogs.h"

#include "forms/scrndisp.h"
#include "frame/notice.h"
#include "frame/startup.h"
#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "primitives/dosfile.h"

namespace frame {

std::string ShowRecordErrorBox(const std::string& errorText, const std::string& libraryText,
                               const std::string& advice) {
  console::Cls();
  console::ShowCursor(false);
  std::vector<BoxText> texts = {{10, 17, "A PROGRAM ERROR HAS OCCURRED"}, {11, 17, errorText}, {12, 17, libraryText}};
  // The key line follows directly under the last text: row 13 without advice, row 14 with it,
  // which is still inside the frame that ends at 15.
  int row = 13;
  if (!advice.empty()) texts.push_back({row++, 17, advice});
  texts.push_back({row, 17, "  PRESS A KEY TO CONTINUE."});
  ShowBoxedTexts({9, 5, 15, 75}, texts);
  return WaitForKey();
}

void ShowTemplateError(const std::string& errorText, const std::string& detail) {
  ShowRecordErrorBox(errorText, detail);
}

// One key is read and returned unchecked, so the caller decides what counts as a yes.
std::string AskDeleteQuestion(const std::string& line) {
  PrintLineAt(22, 7, "DO YOU REALLY WANT TO DELETE " + line + "? Y,N ");
  NoticeBox(21, 4, 23, 75);
  return WaitForKey();
}

namespace {

// Why a form file that is there cannot be used, for its message.
std::string FormDamage(int16_t ioError, int16_t fieldCount, int16_t fieldsNeeded) {
  // The field count is tested first because a count below 1 means the load was never tried and
  // `ioError` is still 0. The caller comes here only after one of these conditions failed, so the
  // empty text at the end is not reached from it.
  if (fieldCount < 1 || ioError == forms::kIoBadFormFile) return "not a form definition";
  if (ioError == prim::kIoEndOfData) return "cut short";
  if (ioError != 0) return "read error " + std::to_string(ioError);
  if (fieldCount < fieldsNeeded) return "fewer fields than the program needs";
  return "";
}

}  // namespace

// Works in two passes: the fields are counted, then the table and text are sized to that count and
// filled. After a result of -1 both may already have been resized, so they should not be used.
int16_t LoadRecordForm(const std::string& formName, int16_t fieldsNeeded, forms::FieldTable& fieldTable,
                       forms::FormText& formText, std::string& trouble) {
  trouble.clear();
  const int16_t n = forms::CountFormFields(formName);
  int16_t ioError = 0;
  if (n > 0) {
    // One element more than the count makes the field number itself a valid index: 12 fields give
    // 13 elements.
    fieldTable.assign(static_cast<size_t>(n) + 1, forms::FieldRecord{});
    formText = forms::FormText(n, 2);
    forms::LoadFormFile(formName, 0, fieldTable, formText);
    // The load's outcome is taken from the I/O error number, so no other file operation should
    // come between the two calls.
    ioError = prim::GetIoErrorNumber();
    if (ioError == 0 && n >= fieldsNeeded) return 0;
  } else if (prim::IsIoError() != 0) {  // the file could not be opened
    trouble = "Can't find " + formName + ".FRM";
    console::PrintLine(trouble);
    return -1;
  }
  // A form file that is there but cannot be used ends the program with its reason, as a
  // missing one does: the program would otherwise end without a word.
  trouble = formName + ".FRM is damaged (" + FormDamage(ioError, n, fieldsNeeded) + ")";
  console::PrintLine(trouble);
  return -1;
}

// Callers rely on this not coming back: the switch in ShowFormScreenOrEnd has no break after its
// default case.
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
    // A code without a text of its own ends the program silently with exit code 1.
    default: EndForFormTrouble("");
  }
  // The wait lets the user read the message on the current screen before the program end takes
  // that screen away.
  PrintLineAndWait(message);
  EndForFormTrouble(message);
}

}  // namespace frame
