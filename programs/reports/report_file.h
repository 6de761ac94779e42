// A report's work file: a sequential text output with CR LF lines, items placed at 1-based
// columns. Who writes a report's lines writes them here; the page layout on top of it is
// report_layout.h.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace reports {

// An item for column n after column n has been passed ends the line and starts the new one
// with n - 1 blanks. A form feed does not move the column, so a header's first item after
// the feed of a page left at column 1 follows it directly, and after a line left open it
// starts a new line.
// A work file that cannot be made or written (a full disk) is shown as a program error, and
// the program goes back to the main menu.
class ReportFile {
 public:
  void Create(const std::string& name);  // an existing file of the name is deleted first
  bool IsOpen() const { return file_.IsOpen(); }
  void Close();
  // Closed without writing what is still buffered: for a file about to be deleted.
  void Abandon();
  void At(int column, std::string_view item);
  void EndLine();
  void FormFeed();
  int Column() const { return column_; }

 private:
  static constexpr size_t kPendingBytes = 16 * 1024;
  void Flush();
  void Wrote();
  template <class Step>
  void Guarded(const Step& step);

  console::TextFile file_;
  std::string name_;
  std::string pending_;  // written, not yet handed to the file
  int column_ = 1;
};

}  // namespace reports
