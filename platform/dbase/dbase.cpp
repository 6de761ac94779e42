// The data-file library operations: a thin layer over the data-file table, the index tree
// and the field codec that checks handles and arguments and turns results into statuses.
#include "platform/dbase/dbase.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/dbase/dbf_table.h"
#include "platform/dbase/fault_hooks.h"
#include "platform/dbase/ndx_tree.h"
#include "platform/dbase/read_ahead.h"

namespace dbase {
namespace {

struct OpenFile {
  std::unique_ptr<DbfTable> table;
  std::unique_ptr<NdxTree> index;
  std::unique_ptr<BlockFile> held;  // the exclusive hold of an open for replacing
  std::unique_ptr<RecordReadAhead> readAhead;  // set by ReadAheadDBF
  bool InUse() const { return table || index || held; }
};

// The open parameters (dbase.h).
constexpr int16_t kPackOption = 4;
constexpr int16_t kHoldIndex = 4;
constexpr int16_t kStartEmpty = 6;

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

void ForgetReadAhead(int16_t handle) {
  if (RecordReadAhead* readAhead = ReadAheadOf(handle)) readAhead->Forget();
}

NdxTree* IndexOf(int16_t handle) {
  auto& files = Files();
  if (handle < 1 || static_cast<size_t>(handle) > files.size()) return nullptr;
  return files[static_cast<size_t>(handle) - 1].index.get();
}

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

}  // namespace

void OpenDBF(int16_t& handle, int16_t& status, const std::string& name, const int16_t& access,
             const int16_t& option) {
  if (int16_t fault = FaultAt(Operation::kOpenDBF); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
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
  if (option == kPackOption && !(held = Hold(name, status))) return;
  auto table = std::make_unique<DbfTable>();
  if (Status s = table->Open(name, access != 0); s != kOk) {
    status = s;
    return;
  }
  slot->table = std::move(table);
  slot->held = std::move(held);
  handle = h;
  status = kOk;
}

void CloseDBF(const int16_t& handle, int16_t& status, const int16_t&) {
  if (int16_t fault = FaultAt(Operation::kCloseDBF); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
  DbfTable* table = TableOf(handle);
  if (!table) {
    status = kBadHandle;
    return;
  }
  status = table->Close();
  OpenFile& file = Files()[static_cast<size_t>(handle) - 1];
  file.table.reset();
  file.readAhead.reset();
  if (file.held) {
    if (Status s = file.held->Close(); s != kOk && status == kOk) status = s;
    file.held.reset();
  }
}

void OpenNDX(int16_t& handle, int16_t& status, const std::string& name, const int16_t& access,
             const int16_t& check, const std::string& expression, const int16_t& keyLength,
             const int16_t& reserved, const int16_t& create) {
  if (int16_t fault = FaultAt(Operation::kOpenNDX); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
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
  if (create == kHoldIndex) {
    if ((slot->held = Hold(name, status))) handle = h;
    return;
  }
  if (create == kStartEmpty) {
    if (Status s = NdxTree::Create(name, expression, keyLength); s != kOk) {
      status = s;
      return;
    }
  }
  auto index = std::make_unique<NdxTree>();
  if (Status s = index->Open(name, access != 0, expression, keyLength, check == 1); s != kOk) {
    status = s;
    return;
  }
  slot->index = std::move(index);
  handle = h;
  status = kOk;
}

void CloseNDX(const int16_t& handle, int16_t& status) {
  if (int16_t fault = FaultAt(Operation::kCloseNDX); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
  auto& files = Files();
  OpenFile* file = handle >= 1 && static_cast<size_t>(handle) <= files.size() ? &files[static_cast<size_t>(handle) - 1]
                                                                             : nullptr;
  if (!file || file->table || (!file->index && !file->held)) {
    status = kBadHandle;
    return;
  }
  status = file->index ? file->index->Close() : file->held->Close();
  file->index.reset();
  file->held.reset();
}

void StatusDBF(const int16_t& handle, int16_t& status, int16_t& info1, int16_t& info2, double& recordCount,
               int16_t& fieldCount, int16_t& recordLength, std::string& text) {
  if (int16_t fault = FaultAt(Operation::kStatusDBF); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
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
  auto guard = LibraryLock();
  DbfTable* table = TableOf(handle);
  uint32_t count = 0;
  if (!table) {
    status = kBadHandle;
  } else if (!ToRecord(recordCount, count)) {
    status = kRecordOutOfRange;
  } else {
    ForgetReadAhead(handle);
    status = table->Cut(count);
  }
}

void GetREC(const int16_t& handle, int16_t& status, const double& recordNumber, std::string& buffer) {
  if (int16_t fault = FaultAt(Operation::kGetREC); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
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
  auto guard = LibraryLock();
  if (!TableOf(handle)) {
    status = kBadHandle;
    return;
  }
  auto& slot = Files()[static_cast<size_t>(handle) - 1].readAhead;
  if (!slot) slot = std::make_unique<RecordReadAhead>();
  status = kOk;
}

void PutREC(const int16_t& handle, int16_t& status, double& recordNumber, const std::string& buffer) {
  if (int16_t fault = FaultAt(Operation::kPutREC); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
  DbfTable* table = TableOf(handle);
  ForgetReadAhead(handle);
  uint32_t record = 0;
  if (!table) {
    status = kBadHandle;
  } else if (!ToRecord(recordNumber, record)) {
    status = kRecordOutOfRange;
  } else if (record == 0) {
    uint32_t added = 0;
    status = table->Append(buffer, added);
    if (status == kOk) recordNumber = added;
  } else {
    status = table->Rewrite(record, buffer);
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
  auto guard = LibraryLock();
  if (const FieldDesc* field = FieldInBuffer(handle, status, fieldNumber, name, buffer)) {
    value = GetFieldValue(*field, buffer);
    status = kOk;
  }
}

void PutFLD(const int16_t& handle, int16_t& status, const int16_t& fieldNumber, const std::string& name,
            const std::string& value, std::string& buffer) {
  if (int16_t fault = FaultAt(Operation::kPutFLD); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
  if (const FieldDesc* field = FieldInBuffer(handle, status, fieldNumber, name, buffer))
    status = PutFieldValue(*field, value, buffer);
}

void ReturnSTR(const int16_t& handle, int16_t& status, const int16_t& fieldNumber, std::string& name,
               std::string& type, int16_t& width, int16_t& decimals) {
  if (int16_t fault = FaultAt(Operation::kReturnSTR); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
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
  auto guard = LibraryLock();
  status = ChangeKey(index, key, recordNumber,
                     [](NdxTree& tree, std::string_view full, uint32_t record) { return tree.Insert(full, record); });
}

void DeleteKEY(const int16_t& index, int16_t& status, const std::string& key, const double& recordNumber) {
  if (int16_t fault = FaultAt(Operation::kDeleteKEY); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
  status = ChangeKey(index, key, recordNumber,
                     [](NdxTree& tree, std::string_view full, uint32_t record) { return tree.Remove(full, record); });
}

void GetKEY(const int16_t& index, int16_t& status, std::string& key, double& recordNumber, const int16_t& mode) {
  if (int16_t fault = FaultAt(Operation::kGetKEY); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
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
  std::string found;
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
  auto guard = LibraryLock();
  status = ChangeLock(handle, recordNumber, count,
                      [](DbfTable& t, uint32_t first, uint32_t n) { return t.LockRecords(first, n); });
}

void UnlockREC(const int16_t& handle, int16_t& status, const double& recordNumber, const double& count) {
  if (int16_t fault = FaultAt(Operation::kUnlockREC); fault != 0) { status = fault; return; }
  auto guard = LibraryLock();
  status = ChangeLock(handle, recordNumber, count,
                      [](DbfTable& t, uint32_t first, uint32_t n) { return t.UnlockRecords(first, n); });
}

void ErrorMSG(const int16_t& status, std::string& text) { text = StatusText(status); }

int16_t CreateDBF(const std::string& name, const std::vector<FieldSpec>& fields) {
  auto guard = LibraryLock();
  std::vector<FieldDesc> descs;
  for (const FieldSpec& f : fields) {
    if (f.width < 1 || f.width > 255 || f.decimals < 0 || f.decimals > 255) return kBadParameter;
    descs.push_back({f.name, f.type, static_cast<uint8_t>(f.width), static_cast<uint8_t>(f.decimals), 0});
  }
  return DbfTable::Create(name, descs);
}

int16_t CreateNDX(const std::string& name, const std::string& expression, int keyLength) {
  auto guard = LibraryLock();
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
