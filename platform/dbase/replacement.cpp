// Files put in place of others as one step, through a journal (see replacement.h).
#include "platform/dbase/replacement.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>

#include "platform/dbase/block_file.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/file_names.h"

namespace dbase {
namespace {

constexpr const char* kJournal = "REPLACE.JNL";
constexpr const char* kJournalDraft = "REPLACE.JN$";
constexpr const char* kSetAside = "REPLACE.BAD";
constexpr const char* kFirstLine = "REPLACE";
constexpr const char* kLastLine = "END";
constexpr uint64_t kMaxJournalBytes = 4096;  // two moves of the longest names fit
constexpr size_t kMaxMoves = 2;              // a data file and its index

enum class Entry { kNone, kThere, kUnknown };

// Whether `path` names anything (a link is not followed); kUnknown when the look failed.
Entry Look(const std::string& path, struct stat& st) {
  if (::lstat(path.c_str(), &st) == 0) return Entry::kThere;
  return errno == ENOENT ? Entry::kNone : Entry::kUnknown;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A name of an entry of the directory itself: no folder, no "." or "..", nothing unprintable.
bool PlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u <= ' ' || u == 0x7F) return false;
  }
  return true;
}

std::string WithLastThree(const std::string& name, const char* extension) {
  return name.size() < 3 ? name + extension : name.substr(0, name.size() - 3) + extension;
}

// A move a journal may hold: the reorganiser's work file onto the file it was made for.
bool MadeFor(const FileMove& m) {
  if (!PlainName(m.from) || !PlainName(m.to)) return false;
  const std::string to = Upper(m.to);
  const std::string kind = to.size() >= 4 ? to.substr(to.size() - 4) : "";
  std::string work;
  if (kind == ".DBF" || kind == ".DEL") {
    work = DataWorkName(to);
  } else if (kind == ".NDX" || kind == ".DEX") {
    work = IndexWorkName(to);
  } else {
    return false;
  }
  return Upper(m.from) == work;
}

// Moves a journal may hold together: one to two of them, no file named twice.
std::string CheckMoves(const std::vector<FileMove>& moves) {
  if (moves.empty() || moves.size() > kMaxMoves) return "not one or two moves";
  for (size_t i = 0; i < moves.size(); ++i) {
    if (!MadeFor(moves[i])) {
      return "moves " + moves[i].from + " onto " + moves[i].to + ", not a work file onto its own file";
    }
    for (size_t j = 0; j < i; ++j) {
      if (Upper(moves[j].to) == Upper(moves[i].to)) return "moves onto " + moves[i].to + " twice";
    }
  }
  return "";
}

std::string JournalText(const std::vector<FileMove>& moves) {
  std::string text = std::string(kFirstLine) + "\r\n";
  for (const FileMove& m : moves) text += m.from + " " + m.to + "\r\n";
  return text + kLastLine + "\r\n";
}

// The moves of a journal that may be followed; otherwise what is wrong with it.
std::string ParseJournal(const std::string& text, std::vector<FileMove>& moves) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return "damaged: a line without its end";
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() < 2 || lines.front() != kFirstLine || lines.back() != kLastLine) {
    return "damaged: not REPLACE, moves and END";
  }
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const size_t blank = lines[i].find(' ');
    if (blank == std::string::npos) return "damaged: a move without two names";
    moves.push_back({lines[i].substr(0, blank), lines[i].substr(blank + 1)});
  }
  return CheckMoves(moves);
}

// The journal's moves, read without following a link or waiting on a FIFO, or what keeps it
// from being followed.
std::string ReadJournal(const std::string& path, const struct stat& st, std::vector<FileMove>& moves) {
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (static_cast<uint64_t>(st.st_size) > kMaxJournalBytes) return "too large";
  BlockFile journal;
  uint64_t size = 0;
  if (journal.Open(path, false, BlockFile::Sharing::kPlain) != kOk || journal.Size(size) != kOk) return "not readable";
  if (size > kMaxJournalBytes) return "too large";
  std::string text(static_cast<size_t>(size), '\0');
  if (journal.ReadAt(0, text.data(), text.size()) != kOk) return "not readable";
  return ParseJournal(text, moves);
}

// Each move whose source is still there, then the journal deleted: what a replacement
// does once its journal is on disk, and what finishing it after a kill does again. Every
// name is a plain name of `directory`.
Status CarryOut(const std::string& directory, const std::vector<FileMove>& moves, std::string& step) {
  for (const FileMove& m : moves) {
    const std::string from = PathIn(directory, m.from);
    struct stat st {};
    if (Look(from, st) == Entry::kNone) continue;  // moved already
    step = "RENAME " + m.from + " " + m.to;
    if (Status s = BlockFile::Rename(from, PathIn(directory, m.to)); s != kOk) return s;
  }
  step = "SYNC " + directory;
  if (Status s = BlockFile::SyncDirectory(directory); s != kOk) return s;
  step = std::string("DELETE ") + kJournal;
  if (Status s = BlockFile::Remove(PathIn(directory, kJournal)); s != kOk) return s;
  step = "SYNC " + directory;
  return BlockFile::SyncDirectory(directory);
}

// With the directory's lock held: the journal there carried out when it may be followed.
// `unusable` is set to what is wrong with one that may not (nothing is done then).
Status FinishLocked(const std::string& directory, std::string& unusable) {
  unusable.clear();
  const std::string path = PathIn(directory, kJournal);
  struct stat st {};
  const Entry e = Look(path, st);
  if (e == Entry::kNone) return kOk;
  std::vector<FileMove> moves;
  unusable = e == Entry::kUnknown ? "not readable" : ReadJournal(path, st, moves);
  if (!unusable.empty()) return kOk;
  std::string step;
  return CarryOut(directory, moves, step);
}

Status Unusable(const std::string& directory, const char* name, const std::string& why) {
  return Damage(kJournalUnusable, PathIn(directory, name), "", 0, why);
}

// The journal written in full under its draft name, made new, then put in place.
Status WriteJournal(const std::string& directory, const std::vector<FileMove>& moves, std::string& step) {
  const std::string draft = PathIn(directory, kJournalDraft);
  const std::string text = JournalText(moves);
  step = std::string("WRITE ") + kJournalDraft;
  // A draft there now is a killed writer's (the directory's lock is ours): it goes.
  struct stat st {};
  Status s = Look(draft, st) == Entry::kNone ? kOk : BlockFile::Remove(draft);
  BlockFile journal;
  if (s == kOk) s = journal.CreateNew(draft);
  if (s == kOk) s = journal.WriteAt(0, text.data(), text.size());
  if (s == kOk) s = journal.Sync();
  Status closed = journal.Close();
  if (s == kOk) s = closed;
  if (s == kOk) {
    step = std::string("RENAME ") + kJournalDraft + " " + kJournal;
    s = BlockFile::Rename(draft, PathIn(directory, kJournal));
  }
  if (s != kOk) BlockFile::Remove(draft);
  return s;
}

}  // namespace

std::string DataWorkName(const std::string& dataFile) { return WithLastThree(dataFile, "RWK"); }
std::string IndexWorkName(const std::string& indexFile) { return WithLastThree(indexFile, "RWX"); }

Status ReplaceFiles(const std::vector<FileMove>& moves, std::string& step, bool& committed) {
  committed = false;
  if (moves.empty()) return kOk;
  const std::string directory = DirectoryOf(BlockFile::ResolveName(moves.front().from));
  std::vector<FileMove> named;
  for (const FileMove& m : moves) {
    const std::string from = BlockFile::ResolveName(m.from), to = BlockFile::ResolveName(m.to);
    if (DirectoryOf(from) != directory || DirectoryOf(to) != directory) return kBadParameter;
    step = "MODE " + BaseName(from);
    if (Status s = BlockFile::TakeModeAndGroup(from, to); s != kOk) return s;
    named.push_back({BaseName(from), BaseName(to)});
  }
  step = std::string("WRITE ") + kJournalDraft;
  if (!CheckMoves(named).empty()) return kBadParameter;
  DirectoryLock lock;
  if (Status s = lock.Take(directory, JoinWait()); s != kOk) return s;
  // A journal a killed writer left is finished first; one that cannot be followed keeps
  // its name, and this replacement waits for the reorganiser to set it aside.
  std::string unusable;
  if (Status s = FinishLocked(directory, unusable); s != kOk) return s;
  if (!unusable.empty()) return Unusable(directory, kJournal, unusable);
  if (Status s = WriteJournal(directory, named, step); s != kOk) return s;
  committed = true;
  return CarryOut(directory, named, step);
}

Status RecoverDirectory(const std::string& directory, bool replacing) {
  struct stat st {};
  const Entry journal = Look(PathIn(directory, kJournal), st);
  if (journal != Entry::kNone) {
    DirectoryLock lock;
    if (Status s = lock.Take(directory, JoinWait()); s != kOk) return s;
    std::string unusable;
    if (Status s = FinishLocked(directory, unusable); s != kOk) return s;
    if (!unusable.empty() && !replacing) return Unusable(directory, kJournal, unusable);
  }
  if (replacing) return kOk;
  switch (Look(PathIn(directory, kSetAside), st)) {
    case Entry::kNone: return kOk;
    case Entry::kThere: return Unusable(directory, kSetAside, "files still to be rebuilt by Reorganize Files");
    case Entry::kUnknown: return Unusable(directory, kSetAside, "not readable");
  }
  return kOk;
}

bool JournalPresent(const std::string& directory) {
  struct stat st {};
  return Look(PathIn(directory, kJournal), st) != Entry::kNone;
}

Status SetAsideJournal(const std::string& directory, std::string& why, bool& setAside) {
  setAside = false;
  why.clear();
  DirectoryLock lock;
  if (Status s = lock.Take(directory, JoinWait()); s != kOk) return s;
  std::string unusable;
  if (Status s = FinishLocked(directory, unusable); s != kOk) return s;
  if (!unusable.empty()) {
    why = std::string(kJournal) + ": " + unusable;
    if (Status s = BlockFile::Rename(PathIn(directory, kJournal), PathIn(directory, kSetAside)); s != kOk) return s;
    if (Status s = BlockFile::SyncDirectory(directory); s != kOk) return s;
  }
  struct stat st {};
  if (Look(PathIn(directory, kSetAside), st) == Entry::kNone) return kOk;
  if (why.empty()) why = std::string(kSetAside) + ": set aside by an earlier Reorganize Files";
  setAside = true;
  return kOk;
}

Status RetireJournal(const std::string& directory) {
  const std::string path = PathIn(directory, kSetAside);
  struct stat st {};
  if (Look(path, st) == Entry::kNone) return kOk;
  if (S_ISDIR(st.st_mode)) return BlockFile::RemoveDirectory(path);
  if (Status s = BlockFile::Remove(path); s != kOk) return s;
  return BlockFile::SyncDirectory(directory);
}

Status RemoveFile(const std::string& name) { return BlockFile::Remove(BlockFile::ResolveName(name)); }

}  // namespace dbase
