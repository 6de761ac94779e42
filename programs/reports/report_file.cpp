// A report's work file: the column rule, and the lines handed to the file a few kilobytes at
// a time.
#include "programs/reports/report_file.h"

#include "frame/startup.h"
#include "platform/dos/chain.h"

namespace reports {

// Gathers a report's text in pending_ and hands it to file_ once 16 KB are waiting or at Close.
// Guarded wraps the file operations: a ProgramEnd with a message and no chain target drops the
// buffer and the file, then is shown with the file's name, while others pass through.
template <class Step>
void ReportFile::Guarded(const Step& step) {
  try {
    step();
  } catch (const dos::ProgramEnd& end) {
    if (!end.chainTo.empty() || end.message.empty()) throw;
    Abandon();
    frame::ShowFatalError(end.message + " on " + name_);
  }
}

void ReportFile::Create(const std::string& name) {
  name_ = name;
  column_ = 1;
  pending_.clear();
  Guarded([&] {
    if (console::FileExists(name)) console::DeleteFile(name);
    file_.Open(name, console::FileMode::kOutput);
  });
}

void ReportFile::Close() {
  Flush();
  Guarded([&] {
    if (file_.IsOpen()) file_.Close();
  });
}

void ReportFile::Abandon() {
  pending_.clear();
  file_ = console::TextFile();
}

void ReportFile::Flush() {
  if (pending_.empty()) return;
  Guarded([&] { file_.Write(pending_); });
  pending_.clear();
}

void ReportFile::Wrote() {
  if (pending_.size() >= kPendingBytes) Flush();
}

void ReportFile::At(int column, std::string_view item) {
  // From column 5, an item for column 8 gets 3 blanks before it; from column 10 it starts a new
  // line with 7 blanks.
  if (column_ < column) {
    pending_.append(static_cast<size_t>(column - column_), ' ');
  } else if (column_ > column) {
    pending_ += "\r\n";
    pending_.append(static_cast<size_t>(column - 1), ' ');
  }
  column_ = column;
  pending_ += item;
  column_ += static_cast<int>(item.size());
  Wrote();
}

void ReportFile::EndLine() {
  pending_ += "\r\n";
  column_ = 1;
  Wrote();
}

void ReportFile::FormFeed() {
  pending_ += '\f';
  Wrote();
}

}  // namespace reports
