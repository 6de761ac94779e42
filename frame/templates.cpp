// Data files made from their shipped templates.
#include "frame/templates.h"

#include "platform/console/console.h"
#include "primitives/dosfile.h"

namespace frame {

bool CopyTemplate(const std::string& from, const std::string& to, const TemplateErrorReport& report) {
  const std::string command = "COPY " + from + " " + to;
  std::string message;
  if (console::Shell(command, message) == 0) return true;
  report("error on " + command, message);
  return false;
}

bool CopyMissingFromTemplates(const DataFileSpec& files, const TemplateErrorReport& report) {
  if (prim::FileExists(files.dbfName) != 0) return true;
  // Zero from FileExists can mean absent or a failed look; the I/O error state tells them apart,
  // so it is read before any copy starts.
  if (prim::IsIoError() != 0) {
    report("error " + console::NumberText(prim::GetIoErrorNumber()) + " looking for " + files.dbfName, "");
    return false;
  }
  // Both copies run before their results are joined: inside the && a failed data copy would skip
  // the index copy and its report.
  const bool data = CopyTemplate(files.dbfTemplate, files.dbfName, report);
  const bool index = CopyTemplate(files.ndxTemplate, files.ndxName, report);
  return data && index;
}

}  // namespace frame
