// Files put in place of others as one step, through a journal (see replacement.h).
#include "platform/dbase/replacement.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dbase/block_file.h"
#include "platform/dbase/file_names.h"

namespace dbase {
namespace {

// Replaces a set of files so that a kill part-way leaves either nothing moved or a journal from
// which the rest can be done. ReplaceFiles writes the moves to the draft, renames it to the
// journal name and then lets CarryOut rename each source and delete the journal. FinishReplacement
// enters at the second half: it reads a journal left behind and hands its moves to the same
// CarryOut, which skips sources already gone. The lock on the journal's first byte keeps a
// finisher off while the writer is still at work.
constexpr const char* kJournal = "REPLACE.JNL";
constexpr const char* kJournalDraft = "REPLACE.JN$";
constexpr const char* kFirstLine = "REPLACE";
constexpr const char* kLastLine = "END";

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string JournalText(const std::vector<FileMove>& moves) {
  std::string text = std::string(kFirstLine) + "\r\n";
  for (const FileMove& m : moves) text += m.from + " " + m.to + "\r\n";
  return text + kLastLine + "\r\n";
}

// The moves of a complete journal; false for anything else.
bool ParseJournal(const std::string& text, std::vector<FileMove>& moves) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    // Text after the last CR LF means a line was cut short, so the journal counts as incomplete.
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() < 2 || lines.front() != kFirstLine || lines.back() != kLastLine) return false;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    // The first blank parts the names: in "A.RWK A.DBF" it is at 5, so `from` is characters 0 to 4
    // and `to` starts at 6. A blank at either end would leave an empty name and is refused.
    const size_t blank = lines[i].find(' ');
    if (blank == std::string::npos || blank == 0 || blank + 1 == lines[i].size()) return false;
    moves.push_back({lines[i].substr(0, blank), lines[i].substr(blank + 1)});
  }
  return true;
}

// Each move whose source is still there, then the journal deleted: what a replacement
// does once its journal is on disk, and what finishing it after a kill does again.
Status CarryOut(const std::string& directory, const std::vector<FileMove>& moves, std::string& step) {
  for (const FileMove& m : moves) {
    const std::string from = PathIn(directory, m.from);
    if (!Exists(from)) continue;  // moved already
    step = "RENAME " + m.from + " " + m.to;
    if (Status s = BlockFile::Rename(from, PathIn(directory, m.to)); s != kOk) return s;
  }
  // The renames must reach the disk before the journal is deleted; otherwise a crash could lose a
  // rename with nothing left to repeat it.
  step = "SYNC " + directory;
  if (Status s = BlockFile::SyncDirectory(directory); s != kOk) return s;
  step = std::string("DELETE ") + kJournal;
  if (Status s = BlockFile::Remove(PathIn(directory, kJournal)); s != kOk) return s;
  step = "SYNC " + directory;
  return BlockFile::SyncDirectory(directory);
}

// The journal written in full under its draft name, locked, then put in place.
Status WriteJournal(BlockFile& journal, const std::string& directory, const std::vector<FileMove>& moves,
                    std::string& step) {
  const std::string draft = PathIn(directory, kJournalDraft);
  const std::string text = JournalText(moves);
  step = std::string("WRITE ") + kJournalDraft;
  Status s = journal.Create(draft, BlockFile::Sharing::kPlain);
  // Locked while still a draft, so the journal is already held when its final name appears.
  if (s == kOk) s = journal.Lock(0, 1, BlockFile::LockKind::kExclusive);
  if (s == kOk) s = journal.Truncate(0);
  if (s == kOk) s = journal.WriteAt(0, text.data(), text.size());
  // Synced before the rename, so that the final name does not come to stand for text still
  // unwritten.
  if (s == kOk) s = journal.Sync();
  if (s == kOk) {
    step = std::string("RENAME ") + kJournalDraft + " " + kJournal;
    s = BlockFile::Rename(draft, PathIn(directory, kJournal));
  }
  if (s != kOk) {
    journal.Close();
    BlockFile::Remove(draft);
  }
  return s;
}

}  // namespace

Status ReplaceFiles(const std::vector<FileMove>& moves, std::string& step, bool& committed) {
  committed = false;
  if (moves.empty()) return kOk;
  const std::string directory = DirectoryOf(BlockFile::ResolveName(moves.front().from));
  std::vector<FileMove> named;
  for (const FileMove& m : moves) {
    named.push_back({BaseName(BlockFile::ResolveName(m.from)), BaseName(BlockFile::ResolveName(m.to))});
  }
  BlockFile journal;
  if (Status s = WriteJournal(journal, directory, named, step); s != kOk) return s;
  // From here the journal can finish the moves, so a failure in CarryOut is reported with
  // `committed` already true.
  committed = true;
  Status s = CarryOut(directory, named, step);
  Status closed = journal.Close();
  return s != kOk ? s : closed;
}

Status FinishReplacement(const std::string& directory) {
  const std::string path = PathIn(directory, kJournal);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? kOk : StatusFromErrno(errno);
  BlockFile journal;
  if (Status s = journal.Open(path, true, BlockFile::Sharing::kPlain); s != kOk) {
    return s == kFileNotFound ? kOk : s;
  }
  // Getting the lock means the writer has finished or is gone; StillNamed then tells which.
  if (Status s = journal.TryLock(0, 1, BlockFile::LockKind::kExclusive, BlockFile::JoinWait()); s != kOk) {
    return s == kRecordLocked ? kFileInUse : s;
  }
  if (!journal.StillNamed()) return kOk;  // its writer finished meanwhile
  uint64_t size = 0;
  if (Status s = journal.Size(size); s != kOk) return s;
  std::string text(static_cast<size_t>(size), '\0');
  if (Status s = journal.ReadAt(0, text.data(), text.size()); s != kOk) return s;
  std::vector<FileMove> moves;
  std::string step;
  if (!ParseJournal(text, moves)) return BlockFile::Remove(path);  // never put in place whole
  return CarryOut(directory, moves, step);
}

Status RemoveFile(const std::string& name) { return BlockFile::Remove(BlockFile::ResolveName(name)); }

}  // namespace dbase
