// The data-file library operations: a thin layer over the data-file table, the index tree
// and the field codec that checks handles and arguments and turns results into statuses.
#include "platform/dbase/dbase.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dbase/dbf_table.h"
#include "platform/dbase/fault_hooks.h"
#include "platform/dbase/file_names.h"
#include "platform/dbase/ndx_tree.h"
#include "platform/dbase/read_ahead.h"
#include "platform/dbase/replacement.h"

namespace dbase {
namespace {

struct OpenFile {
  std::unique_ptr<DbfTable> table;
  std::unique_ptr<NdxTree> index;
  std::unique_ptr<BlockFile> held;  // the exclusive hold of an open for replacing
  std::unique_ptr<RecordReadAhead> readAhead;  // set by ReadAheadDBF
  int16_t partner = 0;    // the index of a data file opened as a pair with it, or its data file
  uint32_t pending = 0;   // data file: the appended record whose key is awaited
  uint32_t deleting = 0;  // data file: the record rewritten as deleted whose key is to go
  uint32_t nameHash = 0;  // index: its file name's, as a pending mark names it
  bool InUse() const { return table || index || held; }
};

constexpr int kReopens = 16;  // opens made again because a replacement came between

// Runs `open` once a replacement left half done in the file's directory is finished
// (replacement.h). When a journal has appeared by the time the open is through (a
// replacement was committed while it waited), `undo` closes what it opened and the open
// is made again, so that no file is ever used beside a replacement half done. The
// reorganiser's own opens (`replacing`) hold files no replacement can be under.
template <typename Open, typename Undo>
Status OpenSettled(const std::string& name, bool replacing, Open open, Undo undo) {
  const std::string directory = DirectoryOf(name);
  for (int attempt = 0; attempt < kReopens; ++attempt) {
    if (Status s = RecoverDirectory(directory, replacing); s != kOk) return s;
    if (Status s = open(); s != kOk) return s;
    if (replacing || !JournalPresent(directory)) return kOk;
    undo();
  }
  return kFileInUse;
}

// The exclusive hold of a file about to be replaced; null with the status set otherwise.
std::unique_ptr<BlockFile> Hold(const std::string& name, int16_t& status) {
  auto held = std::make_unique<BlockFile>();
  status = held->Open(name, true, BlockFile::Sharing::kExclusive);
  if (status != kOk) held.reset();
  return held;
}

// Handles are 1-based positions in this table. It is never destroyed: a program may end
// with files open (every write is in the file already), and the block cache they use
// must not go first.
std::vector<OpenFile>& Files() {
  static auto* files = new std::vector<OpenFile>;
  return *files;
}

size_t MaxOpenFiles() {
  static const size_t limit = [] {
    long n = 32;
    if (const char* v = std::getenv("DBFILES")) {
      char* end = nullptr;
      long parsed = std::strtol(v, &end, 10);
      if (end != v && parsed > 0) n = parsed;
    }
    return static_cast<size_t>(n > 255 ? 255 : n);
  }();
  return limit;
}

size_t OpenCount() {
  size_t n = 0;
  for (const OpenFile& f : Files()) n += f.InUse() ? 1 : 0;
  return n;
}

Status NewHandle(int16_t& handle, OpenFile*& slot) {
  if (OpenCount() >= MaxOpenFiles()) return kTooManyFiles;
  auto& files = Files();
  size_t i = 0;
  while (i < files.size() && files[i].InUse()) ++i;
  if (i == files.size()) files.emplace_back();
  handle = static_cast<int16_t>(i + 1);
  slot = &files[i];
  return kOk;
}

DbfTable* TableOf(int16_t handle) {
  auto& files = Files();
  if (handle < 1 || static_cast<size_t>(handle) > files.size()) return nullptr;
  return files[static_cast<size_t>(handle) - 1].table.get();
}

// The read-ahead of a data file's handle, or nullptr.
RecordReadAhead* ReadAheadOf(int16_t handle) {
  auto& files = Files();
  if (handle < 1 || static_cast<size_t>(handle) > files.size()) return nullptr;
  return files[static_cast<size_t>(handle) - 1].readAhead.get();
}


NdxTree* IndexOf(int16_t handle) {
  auto& files = Files();
  if (handle < 1 || static_cast<size_t>(handle) > files.size()) return nullptr;
  return files[static_cast<size_t>(handle) - 1].index.get();
}

OpenFile& FileOf(int16_t handle) { return Files()[static_cast<size_t>(handle) - 1]; }

// The data file opened for writing last, while no index has been opened after it.
int16_t gLastTable = 0;

// A record number as the files hold it: a whole number from 0 to 2^32 - 1.
bool ToRecord(double value, uint32_t& record) {
  if (!std::isfinite(value) || value < 0 || value > 4294967295.0 || std::floor(value) != value) return false;
  record = static_cast<uint32_t>(value);
  return true;
}

// The key padded with blanks to the key length (in `scratch` when it needs padding);
// false when it is longer.
bool FullKey(const NdxTree& index, const std::string& key, std::string& scratch, std::string_view& full) {
  const size_t length = static_cast<size_t>(index.KeyLength());
  if (key.size() > length) return false;
  if (key.size() == length) {
    full = key;
    return true;
  }
  scratch = key;
  scratch.resize(length, ' ');
  full = scratch;
  return true;
}

// Held through an operation: the library lock, and, when the operation fails without
// naming a place for its failure, the place of an earlier failure is forgotten, so that
// ErrorMSG never names a place the status did not come from.
class OpGuard {
 public:
  explicit OpGuard(int16_t& status) : lock_(LibraryLock()), status_(status), places_(DamageCount()) {}
  ~OpGuard() {
    if (status_ != kOk && DamageCount() == places_) ForgetDamage();
  }
  OpGuard(const OpGuard&) = delete;
  OpGuard& operator=(const OpGuard&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
  int16_t& status_;
  uint64_t places_;
};

// FNV-1a over the file name without its folder, in upper case.
uint32_t NameHash(const std::string& path) {
  uint32_t h = 2166136261u;
  for (const char c : BaseName(path)) {
    h ^= static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)));
    h *= 16777619u;
  }
  return h;
}

// The key an index over the data file gives a record: its key expression's fields joined
// ("VEHICLE + CATEGORY + DATE"), padded to the key length. False when the expression is
// not a sum of the file's fields or is longer than the key.
bool KeyOfRecord(const DbfTable& table, const NdxTree& index, const std::string& buffer, std::string& key) {
  key.clear();
  const std::string& expression = index.Expression();
  size_t at = 0;
  while (at <= expression.size()) {
    size_t plus = expression.find('+', at);
    if (plus == std::string::npos) plus = expression.size();
    const size_t first = expression.find_first_not_of(' ', at);
    if (first == std::string::npos || first >= plus) return false;
    const size_t last = expression.find_last_not_of(' ', plus - 1);
    const FieldDesc* field = FindField(table.Fields(), 0, expression.substr(first, last - first + 1));
    if (!field) return false;
    key += GetFieldValue(*field, buffer);
    at = plus + 1;
  }
  if (key.size() > static_cast<size_t>(index.KeyLength())) return false;
  key.resize(static_cast<size_t>(index.KeyLength()), ' ');
  return true;
}

// An index whose key the data file's records make (its expression names fields of the
// file): only such an index can be the file's pair.
bool KeyedFrom(const DbfTable& table, const NdxTree& index) {
  std::string key;
  return KeyOfRecord(table, index, std::string(table.RecordLength(), ' '), key);
}

// A record marked deleted: by dBASE in its flag byte, or by the system in its DELETE field.
bool MarkedDeleted(const DbfTable& table, const std::string& buffer) {
  const FieldDesc* field = FindField(table.Fields(), 0, "DELETE");
  return (!buffer.empty() && buffer[0] == '*') || (field && GetFieldValue(*field, buffer) == "*");
}

// A pending mark that names the index, left by a program stopped between a record and its
// index entry, brings the two into agreement: an appended record gets its key unless it
// was dropped ("*"); a record rewritten as deleted loses its key. A record gone by a cut
// needs nothing; the mark goes. Called with the pair's append lock held.
Status Settle(DbfTable& table, NdxTree& index, uint32_t nameHash) {
  DbfTable::Mark mark;
  if (Status s = table.ReadMark(mark); s != kOk) return s;
  if (mark.record == 0 || mark.index != nameHash) return kOk;
  uint32_t count = 0;
  if (Status s = table.RecordCount(count); s != kOk) return s;
  if (mark.record <= count) {
    std::string buffer, key;
    if (Status s = table.Read(mark.record, buffer); s != kOk) return s;
    const bool deleted = MarkedDeleted(table, buffer);
    const bool append = mark.kind == DbfTable::MarkKind::kAppend;
    if (append == deleted) return table.ClearMark();  // a dropped append, a deletion undone: nothing owed
    if (!KeyOfRecord(table, index, buffer, key)) return kOk;  // not ours to work out
    Status s = append ? index.Insert(key, mark.record) : index.Remove(key, mark.record);
    if (s != kOk && s != kDuplicateEntry && s != kNotFound) return s;
  }
  return table.ClearMark();
}

// A record rewritten as deleted in a paired file, before its key is removed: marked, under
// the append lock, from before the rewrite until DeleteKEY. Not marked while another
// program appends (the lock is taken), or while a mark of another's is still to be settled.
Status StartDeletion(OpenFile& f, uint32_t record) {
  if (f.table->LockAppends(false) != kOk) return kOk;
  DbfTable::Mark mark;
  Status s = f.table->ReadMark(mark);
  if (s == kOk && mark.record == 0) {
    s = f.table->RaiseMark({record, FileOf(f.partner).nameHash, DbfTable::MarkKind::kDelete, false});
    if (s == kOk) {
      f.deleting = record;
      return kOk;
    }
  }
  f.table->UnlockAppends();
  return s;
}

// The deletion's mark goes: its key was removed, or its program went on without removing
// it (and so meant it to stay).
Status EndDeletion(OpenFile& f) {
  if (f.deleting == 0) return kOk;
  f.deleting = 0;
  const Status s = f.table->ClearMark();
  f.table->UnlockAppends();
  return s;
}

// A data file and the index opened for writing after it form a pair: an append left half
// done by another program is settled before this one writes. An index that starts empty
// drops a mark that names it (it is being rebuilt from every record).
Status SettleAtOpen(OpenFile& table, OpenFile& index, bool startEmpty) {
  if (table.table->LockAppends(false) != kOk) return kOk;  // its program is still at it
  Status s = kOk;
  DbfTable::Mark mark;
  if (startEmpty) {
    if ((s = table.table->ReadMark(mark)) == kOk && mark.record != 0 && mark.index == index.nameHash) {
      s = table.table->ClearMark();
    }
  } else {
    s = Settle(*table.table, *index.index, index.nameHash);
  }
  table.table->UnlockAppends();
  return s;
}

// An append to a data file paired with an index: one pending append at a time, marked in
// the header until AddKEY gives it its key. A program that goes on to another append, or
// closes the pair, without adding the key of its last one meant it to have none: only a
// program stopped in between leaves the mark behind.
Status AppendPaired(int16_t handle, const std::string& buffer, uint32_t& added) {
  OpenFile& f = FileOf(handle);
  OpenFile& index = FileOf(f.partner);
  Status s = EndDeletion(f);
  if (s == kOk && f.pending == 0) {
    for (const OpenFile& other : Files()) {  // waiting for a handle of this program would never end
      if (other.table && &other != &f && other.pending && other.table->Path() == f.table->Path()) return kFileInUse;
    }
    if ((s = f.table->StartPending(true)) != kOk) return s;
    s = Settle(*f.table, *index.index, index.nameHash);
  }
  f.pending = 0;
  DbfTable::Mark mark;
  if (s == kOk) s = f.table->ReadMark(mark);
  if (s == kOk && mark.record != 0 && mark.index != index.nameHash) {  // another index's: left for its pair
    s = f.table->Append(buffer, added);
  } else if (s == kOk) {
    s = f.table->AppendMarked(buffer, added, index.nameHash);
    if (s == kOk) {
      f.pending = added;
      return kOk;
    }
  }
  f.table->EndPending();
  return s;
}

// A rewrite in place. In a pair, a deletion awaiting its key's removal before it is over
// (its program went on: the key stays), and a record rewritten as deleted is marked until
// its key is removed. A rewrite of the record whose key could not be added settles it.
Status RewritePaired(int16_t handle, uint32_t record, const std::string& buffer) {
  OpenFile& f = FileOf(handle);
  DbfTable& table = *f.table;
  if (Status s = EndDeletion(f); s != kOk) return s;
  if (Status s = table.PayMark(); s != kOk) return s;
  const bool paired = f.partner && table.Writable();
  DbfTable::Mark mark;
  bool settles = false;
  if (paired) {
    if (Status s = table.ReadMark(mark); s != kOk) return s;
    settles = mark.record == record && mark.kind == DbfTable::MarkKind::kAppend;
  }
  if (paired && !settles && f.pending == 0 && buffer.size() == table.RecordLength() && MarkedDeleted(table, buffer)) {
    if (Status s = StartDeletion(f, record); s != kOk) return s;
  }
  RecordReadAhead* readAhead = ReadAheadOf(handle);
  Status s = readAhead ? readAhead->Rewrite(table, record, buffer) : table.Rewrite(record, buffer);
  if (s != kOk) {
    EndDeletion(f);  // nothing was deleted
    return s;
  }
  return settles ? table.ClearMark() : kOk;
}

// A data file's mark cleared for good before a write that could take a key away.
Status PayMarkOf(int16_t handle) {
  OpenFile& f = FileOf(handle);
  return f.table ? f.table->PayMark() : kOk;
}

}  // namespace

void OpenDBF(int16_t& handle, int16_t& status, const std::string& name, const int16_t& access,
             const int16_t& option) {
  if (int16_t fault = FaultAt(Operation::kOpenDBF); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  gLastTable = 0;  // whatever this open does, no index opened after it pairs with an earlier file
  if (access < 0 || access > 3 || (option != 0 && option != kPackOption) || (option == kPackOption && access == 0)) {
    status = kBadParameter;
    return;
  }
  OpenFile* slot = nullptr;
  int16_t h = 0;
  if (Status s = NewHandle(h, slot); s != kOk) {
    status = s;
    return;
  }
  std::unique_ptr<BlockFile> held;
  std::unique_ptr<DbfTable> table;
  auto open = [&]() -> Status {
    int16_t s = kOk;
    if (option == kPackOption && !(held = Hold(name, s))) return static_cast<Status>(s);
    table = std::make_unique<DbfTable>();
    return table->Open(name, access != 0);
  };
  auto undo = [&] {
    table.reset();
    held.reset();
  };
  if (Status s = OpenSettled(name, option == kPackOption, open, undo); s != kOk) {
    status = s;
    return;
  }
  *slot = OpenFile{};
  slot->table = std::move(table);
  slot->held = std::move(held);
  gLastTable = access != 0 ? h : 0;
  handle = h;
  status = kOk;
}

void CloseDBF(const int16_t& handle, int16_t& status, const int16_t&) {
  if (int16_t fault = FaultAt(Operation::kCloseDBF); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  DbfTable* table = TableOf(handle);
  if (!table) {
    status = kBadHandle;
    return;
  }
  OpenFile& f = FileOf(handle);
  const Status ended = EndDeletion(f);
  Status cleared = f.pending ? table->ClearMark() : table->PayMark();
  if (cleared == kOk) cleared = ended;
  table->EndPending();
  if (f.partner) FileOf(f.partner).partner = 0;
  if (gLastTable == handle) gLastTable = 0;
  const Status flushed = f.readAhead ? f.readAhead->Flush(*table) : kOk;
  status = table->Close();
  if (status == kOk) status = cleared;
  if (flushed != kOk) status = flushed;
  if (f.held) {
    if (Status s = f.held->Close(); s != kOk && status == kOk) status = s;
  }
  f = OpenFile{};
}

void OpenNDX(int16_t& handle, int16_t& status, const std::string& name, const int16_t& access,
             const int16_t& check, const std::string& expression, const int16_t& keyLength,
             const int16_t& reserved, const int16_t& create) {
  if (int16_t fault = FaultAt(Operation::kOpenNDX); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  // The data file opened just before, when this index is to be its pair; no later open
  // pairs with it, whatever this one does.
  const int16_t table = access != 0 && create != kHoldIndex ? gLastTable : 0;
  gLastTable = 0;
  if (access < 0 || access > 3 || check < 0 || check > 1 || reserved != 0 ||
      (create != 0 && create != kHoldIndex && create != kStartEmpty) || (create != 0 && access == 0)) {
    status = kBadParameter;
    return;
  }
  if (create != kHoldIndex && (keyLength < 1 || keyLength > kMaxKeyLength)) {
    status = kKeyMismatch;
    return;
  }
  OpenFile* slot = nullptr;
  int16_t h = 0;
  if (Status s = NewHandle(h, slot); s != kOk) {
    status = s;
    return;
  }
  const bool replacing = create == kHoldIndex || create == kStartEmpty;
  if (create == kHoldIndex) {
    std::unique_ptr<BlockFile> held;
    auto open = [&]() -> Status {
      int16_t s = kOk;
      held = Hold(name, s);
      return static_cast<Status>(s);
    };
    status = OpenSettled(name, replacing, open, [&] { held.reset(); });
    if (status == kOk) {
      *slot = OpenFile{};
      slot->held = std::move(held);
      handle = h;
    }
    return;
  }
  std::unique_ptr<NdxTree> index;
  auto open = [&]() -> Status {
    if (create == kStartEmpty) {
      if (Status s = NdxTree::Create(name, expression, keyLength); s != kOk) return s;
    }
    index = std::make_unique<NdxTree>();
    return index->Open(name, access != 0, expression, keyLength, check == 1);
  };
  if (Status s = OpenSettled(name, replacing, open, [&] { index.reset(); }); s != kOk) {
    status = s;
    return;
  }
  *slot = OpenFile{};
  slot->index = std::move(index);
  slot->nameHash = NameHash(name);
  if (table != 0 && KeyedFrom(*FileOf(table).table, *slot->index)) {
    if (Status s = SettleAtOpen(FileOf(table), *slot, create == kStartEmpty); s != kOk) {
      slot->index->Close();
      *slot = OpenFile{};
      status = s;
      return;
    }
    slot->partner = table;
    FileOf(table).partner = h;
  }
  handle = h;
  status = kOk;
}

void CloseNDX(const int16_t& handle, int16_t& status) {
  if (int16_t fault = FaultAt(Operation::kCloseNDX); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  auto& files = Files();
  OpenFile* file = handle >= 1 && static_cast<size_t>(handle) <= files.size() ? &files[static_cast<size_t>(handle) - 1]
                                                                             : nullptr;
  if (!file || file->table || (!file->index && !file->held)) {
    status = kBadHandle;
    return;
  }
  if (file->partner) {
    OpenFile& table = FileOf(file->partner);
    EndDeletion(table);
    if (table.pending) table.table->ClearMark();  // closed without the key: it was meant to have none
    table.table->PayMark();
    table.table->EndPending();
    table.pending = 0;
    table.partner = 0;
  }
  status = file->index ? file->index->Close() : file->held->Close();
  *file = OpenFile{};
}

void StatusDBF(const int16_t& handle, int16_t& status, int16_t& info1, int16_t& info2, double& recordCount,
               int16_t& fieldCount, int16_t& recordLength, std::string& text) {
  if (int16_t fault = FaultAt(Operation::kStatusDBF); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  DbfTable* table = TableOf(handle);
  if (!table) {
    status = kBadHandle;
    return;
  }
  uint32_t count = 0;
  if (Status s = table->RecordCount(count); s != kOk) {
    status = s;
    return;
  }
  info1 = static_cast<int16_t>(table->HeaderLength());
  info2 = table->Version();
  recordCount = count;
  fieldCount = static_cast<int16_t>(table->Fields().size());
  recordLength = static_cast<int16_t>(table->RecordLength());
  text = table->LastUpdate();
  status = kOk;
}

void SizeDBF(const int16_t& handle, int16_t& status, const double& recordCount) {
  if (int16_t fault = FaultAt(Operation::kSizeDBF); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  DbfTable* table = TableOf(handle);
  uint32_t count = 0;
  if (!table) {
    status = kBadHandle;
  } else if (!ToRecord(recordCount, count)) {
    status = kRecordOutOfRange;
  } else if ((status = EndDeletion(FileOf(handle))) == kOk && (status = table->PayMark()) == kOk &&
             (status = ReadAheadOf(handle) ? ReadAheadOf(handle)->Forget(*table) : kOk) == kOk) {
    status = table->Cut(count);
    DbfTable::Mark mark;
    if (status == kOk && table->ReadMark(mark) == kOk && mark.record > count) status = table->ClearMark();
  }
}

void GetREC(const int16_t& handle, int16_t& status, const double& recordNumber, std::string& buffer) {
  if (int16_t fault = FaultAt(Operation::kGetREC); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  DbfTable* table = TableOf(handle);
  uint32_t record = 0;
  if (!table) {
    status = kBadHandle;
  } else if (!ToRecord(recordNumber, record)) {
    status = kRecordOutOfRange;
  } else {
    RecordReadAhead* readAhead = ReadAheadOf(handle);
    status = readAhead ? readAhead->Read(*table, record, buffer) : table->Read(record, buffer);
  }
}

void ReadAheadDBF(const int16_t& handle, int16_t& status) {
  OpGuard guard(status);
  if (!TableOf(handle)) {
    status = kBadHandle;
    return;
  }
  auto& slot = Files()[static_cast<size_t>(handle) - 1].readAhead;
  if (!slot) slot = std::make_unique<RecordReadAhead>();
  status = kOk;
}

// No library lock: a hint reads only what the program's thread alone changes (the watcher
// never touches a read-ahead), and touches no file.
void PrefetchREC(const int16_t& handle, uint32_t number, uint32_t after) {
  if (const RecordReadAhead* readAhead = ReadAheadOf(handle)) readAhead->Prefetch(number, after);
}

void WriteBehindDBF(const int16_t& handle, int16_t& status) {
  auto guard = LibraryLock();
  DbfTable* table = TableOf(handle);
  if (!table) {
    status = kBadHandle;
    return;
  }
  auto& slot = Files()[static_cast<size_t>(handle) - 1].readAhead;
  if (slot && (status = slot->Flush(*table)) != kOk) return;
  slot = std::make_unique<RecordReadAhead>(true);
  status = kOk;
}

void PutREC(const int16_t& handle, int16_t& status, double& recordNumber, const std::string& buffer) {
  if (int16_t fault = FaultAt(Operation::kPutREC); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  DbfTable* table = TableOf(handle);
  uint32_t record = 0;
  if (!table) {
    status = kBadHandle;
  } else if (!ToRecord(recordNumber, record)) {
    status = kRecordOutOfRange;
  } else if (record == 0) {
    uint32_t added = 0;
    status = FileOf(handle).partner && table->Writable() ? AppendPaired(handle, buffer, added)
                                                          : table->Append(buffer, added);
    if (status == kOk) recordNumber = added;
  } else {
    status = RewritePaired(handle, record, buffer);
  }
}

namespace {

// The field a GetFLD or PutFLD names, by number or by name when the number is 0, in a record
// buffer of the file's record length; null with the status set otherwise.
const FieldDesc* FieldInBuffer(const int16_t& handle, int16_t& status, const int16_t& fieldNumber,
                               const std::string& name, const std::string& buffer) {
  DbfTable* table = TableOf(handle);
  if (!table) {
    status = kBadHandle;
    return nullptr;
  }
  const FieldDesc* field = FindField(table->Fields(), fieldNumber, name);
  if (!field) {
    status = kNoSuchField;
  } else if (buffer.size() != table->RecordLength()) {
    status = kBufferLength;
    field = nullptr;
  }
  return field;
}

}  // namespace

void GetFLD(const int16_t& handle, int16_t& status, const int16_t& fieldNumber, const std::string& name,
            std::string& value, const std::string& buffer) {
  if (int16_t fault = FaultAt(Operation::kGetFLD); fault != 0) { status = fault; return; }
  // A read of the caller's buffer through the field table fixed at open: nothing the
  // watcher thread touches, so a field that is there needs no library lock. Every failure
  // takes the locked way below, which words it.
  if (const DbfTable* table = TableOf(handle); table && buffer.size() == table->RecordLength()) {
    const std::vector<FieldDesc>& fields = table->Fields();
    const FieldDesc* field = fieldNumber > 0 && static_cast<size_t>(fieldNumber) <= fields.size()
                                 ? &fields[static_cast<size_t>(fieldNumber) - 1]
                                 : FindField(fields, fieldNumber, name);
    if (field) {
      // Into the caller's room; the field lies within the record, which the buffer is long.
      // The C library's copy: knowing a field is short, the compiler would expand the copy
      // into a string instruction that is slow to start at a few bytes; the width read
      // through a volatile tells it nothing.
      const volatile size_t width = field->width;
      value.resize(width);
      std::memcpy(value.data(), buffer.data() + field->offset, width);
      status = kOk;
      return;
    }
  }
  OpGuard guard(status);
  if (const FieldDesc* field = FieldInBuffer(handle, status, fieldNumber, name, buffer)) {
    value = GetFieldValue(*field, buffer);
    status = kOk;
  }
}

void PutFLD(const int16_t& handle, int16_t& status, const int16_t& fieldNumber, const std::string& name,
            const std::string& value, std::string& buffer) {
  if (int16_t fault = FaultAt(Operation::kPutFLD); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  if (const FieldDesc* field = FieldInBuffer(handle, status, fieldNumber, name, buffer))
    status = PutFieldValue(*field, value, buffer);
}

void ReturnSTR(const int16_t& handle, int16_t& status, const int16_t& fieldNumber, std::string& name,
               std::string& type, int16_t& width, int16_t& decimals) {
  if (int16_t fault = FaultAt(Operation::kReturnSTR); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  DbfTable* table = TableOf(handle);
  if (!table) {
    status = kBadHandle;
    return;
  }
  const FieldDesc* field = FindField(table->Fields(), fieldNumber, name);
  if (!field) {
    status = kNoSuchField;
    return;
  }
  name = field->name;
  type = std::string(1, field->type);
  width = field->width;
  decimals = field->decimals;
  status = kOk;
}

namespace {

// The checks AddKEY and DeleteKEY share, then `change` on the tree with the padded key.
template <typename Change>
int16_t ChangeKey(const int16_t& index, const std::string& key, const double& recordNumber, Change change) {
  NdxTree* tree = IndexOf(index);
  uint32_t record = 0;
  std::string scratch;
  std::string_view full;
  if (!tree) return kBadHandle;
  if (!ToRecord(recordNumber, record) || record == 0) return kBadRecordNumber;
  if (!FullKey(*tree, key, scratch, full)) return kKeyTooLong;
  return change(*tree, full, record);
}

}  // namespace

void AddKEY(const int16_t& index, int16_t& status, const std::string& key, const double& recordNumber) {
  if (int16_t fault = FaultAt(Operation::kAddKEY); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  status = ChangeKey(index, key, recordNumber, [&](NdxTree& tree, std::string_view full, uint32_t record) {
    Status s = tree.Insert(full, record);
    const int16_t partner = FileOf(index).partner;
    OpenFile* table = partner ? &FileOf(partner) : nullptr;
    if (!table || table->pending != record) return s;
    // The key of the pair's pending append: the append and its key are one step done.
    if (s == kOk) s = table->table->ClearMarkLater();
    table->table->EndPending();
    table->pending = 0;
    return s;
  });
}

void DeleteKEY(const int16_t& index, int16_t& status, const std::string& key, const double& recordNumber) {
  if (int16_t fault = FaultAt(Operation::kDeleteKEY); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  status = ChangeKey(index, key, recordNumber, [&](NdxTree& tree, std::string_view full, uint32_t record) {
    const int16_t partner = FileOf(index).partner;
    if (Status s = partner ? PayMarkOf(partner) : kOk; s != kOk) return s;
    Status s = tree.Remove(full, record);
    // The key of the pair's deletion is gone (or was never there): the deletion is done.
    if (partner && FileOf(partner).deleting == record && (s == kOk || s == kNotFound)) {
      if (Status ended = EndDeletion(FileOf(partner)); s == kOk) s = ended;
    }
    return s;
  });
}

void GetKEY(const int16_t& index, int16_t& status, std::string& key, double& recordNumber, const int16_t& mode) {
  if (int16_t fault = FaultAt(Operation::kGetKEY); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  NdxTree* tree = IndexOf(index);
  if (!tree) {
    status = kBadHandle;
    return;
  }
  if (mode != 0 && mode != 1 && mode != 3) {
    status = kBadParameter;
    return;
  }
  if (mode != 1 && key.size() > static_cast<size_t>(tree->KeyLength())) {
    status = kKeyTooLong;
    return;
  }
  static thread_local std::string found;  // its room is kept from one call to the next
  uint32_t record = 0;
  // Blanks start at the beginning, before keys of bytes below the blank as well.
  const bool fromStart = mode == 3 && key.find_first_not_of(' ') == std::string::npos;
  Status s = mode == 1 ? tree->Next(found, record)
                       : tree->SeekFirstAtOrAfter(fromStart ? std::string() : key, found, record);
  if (s == kOk && mode == 0 && found.compare(0, key.size(), key) != 0) s = kNotFound;
  if (s == kEndOfIndex && mode == 0) s = kNotFound;
  if (s == kOk) {
    if (mode != 1) tree->AcceptSeek();
    key = found;
    recordNumber = record;
    // A walk by Next reads the record after this one next: its read-ahead may bring it near.
    const int16_t data = FileOf(index).partner;
    if (mode == 1 && data != 0) PrefetchREC(data, tree->FollowingRecord(), tree->SecondFollowingRecord());
  }
  status = s;
}

namespace {

// The checks LockREC and UnlockREC share, then `change` on the table's record range.
template <typename Change>
int16_t ChangeLock(const int16_t& handle, const double& recordNumber, const double& count, Change change) {
  DbfTable* table = TableOf(handle);
  uint32_t first = 0, n = 0;
  if (!table) return kBadHandle;
  if (!ToRecord(recordNumber, first) || !ToRecord(count, n)) return kRecordOutOfRange;
  return change(*table, first, n);
}

}  // namespace

void LockREC(const int16_t& handle, int16_t& status, const double& recordNumber, const double& count) {
  if (int16_t fault = FaultAt(Operation::kLockREC); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  status = ChangeLock(handle, recordNumber, count,
                      [](DbfTable& t, uint32_t first, uint32_t n) { return t.LockRecords(first, n); });
}

void UnlockREC(const int16_t& handle, int16_t& status, const double& recordNumber, const double& count) {
  if (int16_t fault = FaultAt(Operation::kUnlockREC); fault != 0) { status = fault; return; }
  OpGuard guard(status);
  status = ChangeLock(handle, recordNumber, count,
                      [](DbfTable& t, uint32_t first, uint32_t n) { return t.UnlockRecords(first, n); });
}

// The status's text; after a failure that found damage or could not read a file, followed
// by the file, the block or record and the check ("index file corrupt, HISTINDX.NDX block
// 5: keys out of order").
void ErrorMSG(const int16_t& status, std::string& text) { text = FailureText(status); }

int16_t CreateDBF(const std::string& name, const std::vector<FieldSpec>& fields) {
  auto guard = LibraryLock();
  if (Status s = RecoverDirectory(DirectoryOf(name), false); s != kOk) return s;
  std::vector<FieldDesc> descs;
  for (const FieldSpec& f : fields) {
    if (f.width < 1 || f.width > 255 || f.decimals < 0 || f.decimals > 255) return kBadParameter;
    descs.push_back({f.name, f.type, static_cast<uint8_t>(f.width), static_cast<uint8_t>(f.decimals), 0});
  }
  return DbfTable::Create(name, descs);
}

int16_t CreateNDX(const std::string& name, const std::string& expression, int keyLength) {
  auto guard = LibraryLock();
  if (Status s = RecoverDirectory(DirectoryOf(name), false); s != kOk) return s;
  return NdxTree::Create(name, expression, keyLength);
}

int IndexHeight(const int16_t& index) {
  const NdxTree* tree = IndexOf(index);
  return tree ? tree->Height() : 0;
}

IoCounts CurrentIoCounts() {
  const BlockCache& cache = BlockCache::Instance();
  return {cache.Fetches(), cache.Misses(), BlockFile::ReadCount(), BlockFile::WriteCount(), cache.Resident()};
}

}  // namespace dbase
