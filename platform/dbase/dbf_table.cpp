// The .DBF data file (see dbf_table.h).
#include "platform/dbase/dbf_table.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/dbase/lock_bytes.h"
#include "platform/pc/little_endian.h"

namespace dbase {
namespace {

// Keeps a data file's header, records and pending mark in step through one BlockFile. Open comes
// first: it checks the header and sets the lengths by which later calls place records. Appends and
// cuts run between BeginOp and EndOp on the count's bytes, while reads and rewrites go by the
// cached count_ and ask the file again when a number lies beyond it. The mark has a cached copy
// too, good just while the file is taken over; BeforeSharing, called as the file is given back,
// settles what was put off until then.
constexpr uint8_t kDescriptorEnd = 0x0D;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr uint64_t kCountOffset = lock_bytes::kRecordCount;  // also the count's place in the header
constexpr uint64_t kCountLength = lock_bytes::kRecordCountLength;
constexpr uint64_t kMarkOffset = 16;  // the pending mark (dbf_table.h)
constexpr size_t kMarkLength = 12;
constexpr uint8_t kMarkSignature = 0xA7;
constexpr uint64_t kAppendLock = lock_bytes::kAppends;

using pc::Get16;
using pc::Get32;
using pc::Put16;
using pc::Put32;

// Today's date as the header holds it; worked out again at most once a minute.
void Today(uint8_t date[3]) {
  static std::time_t lastMinute = -1;
  static uint8_t today[3];
  const std::time_t t = std::time(nullptr);
  if (t / 60 != lastMinute) {
    lastMinute = t / 60;
    std::tm tm {};
    localtime_r(&t, &tm);
    // tm_year already counts from 1900 and tm_mon from 0, so 7 March 2024 becomes 124, 3, 7.
    today[0] = static_cast<uint8_t>(tm.tm_year);
    today[1] = static_cast<uint8_t>(tm.tm_mon + 1);
    today[2] = static_cast<uint8_t>(tm.tm_mday);
  }
  std::memcpy(date, today, 3);
}

// The field table of a header: descriptors from byte 32 up to the 0Dh. `check` names the
// check that failed.
Status ParseFields(const std::vector<uint8_t>& header, std::vector<FieldDesc>& fields, std::string& check) {
  fields.clear();
  size_t at = 32;
  // Byte 0 of a record is the flag, so fields of widths 10 and 5 get offsets 1 and 11.
  uint32_t offset = 1;
  while (at < header.size() && header[at] != kDescriptorEnd) {
    if (fields.size() == kMaxFields) return kTooManyFields;
    // Set before the tests below, so that a failed return already names the field.
    check = "field " + std::to_string(fields.size() + 1) + " descriptor";
    if (at + kDescriptorSize > header.size()) return kDataFileDamaged;
    FieldDesc f;
    if (Status s = DecodeDescriptor(&header[at], f); s != kOk) return s;
    f.offset = offset;
    offset += f.width;
    fields.push_back(std::move(f));
    at += kDescriptorSize;
  }
  check = "no end to the field descriptors";
  if (at >= header.size() || fields.empty()) return kDataFileDamaged;
  return kOk;
}

// The check of a mark: a Fletcher sum over its first ten bytes, so that bytes another
// writer left in the reserved range are taken for a mark once in 65,536 tries at most
// (and only when they also hold the signature and a kind).
uint16_t MarkCheck(const uint8_t* bytes) {
  // Both sums stay below 255 and so fit a byte each. As b adds up the running a, the order of the
  // bytes counts as well as their values. The starting values keep ten zero bytes from giving a
  // zero check: a stays 90 and b ends at (195 + 900) % 255 = 75.
  uint32_t a = 0x5A, b = 0xC3;
  for (int i = 0; i < 10; ++i) {
    a = (a + bytes[i]) % 255;
    b = (b + a) % 255;
  }
  return static_cast<uint16_t>((b << 8) | a);
}

void EncodeMark(const DbfTable::Mark& mark, uint8_t* bytes) {
  Put32(bytes, mark.record);
  Put32(bytes + 4, mark.index);
  bytes[8] = static_cast<uint8_t>(mark.kind);
  bytes[9] = kMarkSignature;
  // Comes last because the check covers the ten bytes before it, kind and signature included.
  Put16(bytes + 10, MarkCheck(bytes));
}

// A mark of this library, or none: bytes that are all zero, or that are not a mark of ours
// (`foreign`), are no mark.
void DecodeMark(const uint8_t* bytes, DbfTable::Mark& mark) {
  mark = DbfTable::Mark{};
  bool zero = true;
  for (size_t i = 0; i < kMarkLength; ++i) zero = zero && bytes[i] == 0;
  if (zero) return;
  const auto kind = static_cast<DbfTable::MarkKind>(bytes[8]);
  const bool known = kind == DbfTable::MarkKind::kAppend || kind == DbfTable::MarkKind::kDelete;
  // Records are numbered from 1, so a mark naming record 0 is refused even when its check fits.
  // The record field then stays 0, and a caller that tests it alone sees no mark.
  if (!known || bytes[9] != kMarkSignature || Get16(bytes + 10) != MarkCheck(bytes) || Get32(bytes) == 0) {
    mark.foreign = true;
    return;
  }
  mark.record = Get32(bytes);
  mark.index = Get32(bytes + 4);
  mark.kind = kind;
}

}  // namespace

Status DbfTable::Open(const std::string& name, bool writable) {
  if (Status s = file_.Open(name, writable); s != kOk) return s;
  uint64_t size = 0;
  if (Status s = file_.Size(size); s != kOk) return s;
  uint8_t head[32];
  if (size < 32 || file_.ReadAt(0, head, 32) != kOk) return Damaged(kNotDbase, "", 0, "shorter than a header");
  std::memcpy(head_, head, sizeof head_);
  // The file calls back with this table's address when it is given back, so the table must stay at
  // that address while the file is open.
  file_.SetBeforeSharing(&DbfTable::BeforeSharing, this);
  version_ = head[0];
  if (version_ != 0x03 && version_ != 0x83) return Damaged(kNotDbase, "", 0, "header: version byte");
  std::memcpy(date_, head + 1, 3);
  count_ = Get32(head + 4);
  headerLength_ = Get16(head + 8);
  recordLength_ = Get16(head + 10);
  // At most 128 descriptors, their end mark and one byte of padding some writers add.
  const size_t maxHeader = 32 + kMaxFields * kDescriptorSize + 2;
  // A longer claimed length is read just one descriptor past the limit: 65,535 costs 4,162 bytes,
  // enough for ParseFields to meet a 129th descriptor and answer kTooManyFields.
  std::vector<uint8_t> header(headerLength_ < maxHeader ? headerLength_ : maxHeader + kDescriptorSize);
  // 33 bytes are the fixed header and the 0Dh; anything less could not hold even the end of the
  // descriptors.
  if (header.size() < 33 || header.size() > size) return Damaged(kDataFileDamaged, "", 0, "header: header length");
  if (Status s = file_.ReadAt(0, header.data(), header.size()); s != kOk) {
    return Damaged(s == kIoError ? kIoError : s, "", 0, "header read failed");
  }
  std::string check;
  if (Status s = ParseFields(header, fields_, check); s != kOk) {
    return s == kDataFileDamaged ? Damaged(s, "", 0, "header: " + check) : s;
  }
  const size_t expected = 32 + fields_.size() * kDescriptorSize + 1;
  if (headerLength_ != expected && headerLength_ != expected + 1) {
    return Damaged(kDataFileDamaged, "", 0, "header: header length not that of the field descriptors");
  }
  // The 1 is the flag byte. The match matters because field offsets come from the widths but
  // record positions from recordLength_; if they differed, a field could reach outside its record.
  uint32_t sum = 1;
  for (const FieldDesc& f : fields_) sum += f.width;
  if (sum != recordLength_) return Damaged(kDataFileDamaged, "", 0, "header: record length not the sum of the field widths");
  return CheckCount(count_);
}

// Builds the whole file in memory and writes it in one go. Fields of widths 10 and 5 give a
// 97-byte header with 0Dh at offset 96, a record length of 16 and 1Ah at offset 97, where the
// first record will later go.
Status DbfTable::Create(const std::string& name, const std::vector<FieldDesc>& fields) {
  if (fields.empty()) return kBadParameter;
  if (fields.size() > kMaxFields) return kTooManyFields;
  uint32_t recordLength = 1;
  for (const FieldDesc& f : fields) {
    // EncodeDescriptor would cut a longer name to 10 characters without a word, and
    // DecodeDescriptor refuses an empty name or a width of 0 when the file is opened.
    if (f.name.empty() || f.name.size() > 10 || f.width == 0) return kBadParameter;
    recordLength += f.width;
  }
  if (recordLength > 0xFFFF) return kBadParameter;
  const size_t headerLength = 32 + fields.size() * kDescriptorSize + 1;
  std::vector<uint8_t> bytes(headerLength + 1, 0);
  bytes[0] = 0x03;
  Today(&bytes[1]);
  Put32(&bytes[4], 0);
  Put16(&bytes[8], static_cast<uint16_t>(headerLength));
  Put16(&bytes[10], static_cast<uint16_t>(recordLength));
  for (size_t i = 0; i < fields.size(); ++i) EncodeDescriptor(fields[i], &bytes[32 + i * kDescriptorSize]);
  bytes[headerLength - 1] = kDescriptorEnd;
  bytes[headerLength] = kEndOfFile;
  BlockFile file;
  if (Status s = file.Create(name); s != kOk) return s;
  // Whatever length the file has by now, it ends up holding just the bytes written next.
  if (Status s = file.Truncate(0); s != kOk) return s;
  if (Status s = file.WriteAt(0, bytes.data(), bytes.size()); s != kOk) return s;
  return file.Close();
}

// Goes by the date read at Open or set by this handle's last count write; updates by other
// programs since then do not show. Bytes 124, 3, 7 give 20240307.
std::string DbfTable::LastUpdate() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", 1900 + date_[0], date_[1] % 100, date_[2] % 100);
  return text;
}

Status DbfTable::CheckCount(uint32_t count) const {
  uint64_t size = 0;
  if (Status s = file_.Size(size); s != kOk) return s;
  // Worked out in 64 bits, as count times length can pass 32. With a 97-byte header and 16-byte
  // records, a count of 3 needs 145 bytes; the 1Ah after them is not required.
  if (headerLength_ + uint64_t{count} * recordLength_ > size) {
    return Damaged(kDataFileDamaged, "", 0, "header: record count " + std::to_string(count) + " beyond the file's end");
  }
  return kOk;
}

Status DbfTable::Damaged(Status status, const char* unit, uint64_t number, const std::string& check) const {
  return Damage(status, file_.Path(), unit, number, check);
}

// A read of records that failed: cut short by the file's end is damage, else an I/O error.
Status DbfTable::ReadFailed(Status s, uint32_t first, uint64_t length) const {
  if (s != kIoError) return s;
  uint64_t size = 0;
  // The size is asked for after the failure, so a file that another program has cut meanwhile is
  // reported as cut short.
  if (file_.Size(size) == kOk && RecordOffset(first) + length > size) {
    return Damaged(kDataFileDamaged, "record", first, "cut short by the file's end");
  }
  return Damaged(kIoError, "record", first, "read failed");
}

Status DbfTable::RecordCount(uint32_t& count) {
  uint8_t bytes[4];
  if (Status s = file_.ReadAt(kCountOffset, bytes, 4); s != kOk) return s;
  uint32_t now = Get32(bytes);
  // The file's size is checked only when the count has changed since last seen. A count that fails
  // the check is not kept, so count_ still holds the last good one.
  if (now != count_) {
    if (Status s = CheckCount(now); s != kOk) return s;
    count_ = now;
  }
  count = count_;
  return kOk;
}

Status DbfTable::Read(uint32_t number, std::string& record) {
  if (number == 0) return kRecordOutOfRange;
  // A number within the count last seen costs no extra read of the header; only one beyond it
  // makes the table look for records that others have appended.
  if (number > count_) {
    uint32_t count = 0;
    if (Status s = RecordCount(count); s != kOk) return s;
    if (number > count) return kRecordOutOfRange;
  }
  // Read into room kept from one read to the next: the caller's record stays as it was on
  // failure, and a read makes nothing new.
  static thread_local std::string bytes;
  bytes.resize(recordLength_);
  if (Status s = file_.ReadAt(RecordOffset(number), bytes.data(), bytes.size()); s != kOk) {
    return ReadFailed(s, number, bytes.size());
  }
  record.assign(bytes);
  return kOk;
}

Status DbfTable::ReadRun(uint32_t first, uint32_t count, std::string& bytes) {
  if (first == 0 || count == 0) return kRecordOutOfRange;
  // In 64 bits, since first 4,294,967,295 with count 2 would wrap to 0 and pass as within the
  // count.
  const uint64_t last = uint64_t{first} + count - 1;
  if (last > count_) {
    uint32_t now = 0;
    if (Status s = RecordCount(now); s != kOk) return s;
    if (last > now) return kRecordOutOfRange;
  }
  // Reads straight into the caller's buffer, so unlike Read a failure here does not leave it as it
  // was.
  bytes.resize(size_t{count} * recordLength_);
  if (Status s = file_.ReadAt(RecordOffset(first), bytes.data(), bytes.size()); s != kOk) {
    return ReadFailed(s, first, bytes.size());
  }
  return kOk;
}

Status DbfTable::RewriteRun(uint32_t first, const std::string& bytes) {
  if (!file_.Writable()) return kReadOnly;
  // The length is 0 until Open has read a header, and the remainder below would then divide by
  // zero.
  if (recordLength_ == 0 || bytes.size() % recordLength_ != 0) return kBufferLength;
  if (first == 0 || bytes.empty()) return kRecordOutOfRange;
  const uint64_t last = uint64_t{first} + bytes.size() / recordLength_ - 1;
  if (last > count_) {
    uint32_t count = 0;
    if (Status s = RecordCount(count); s != kOk) return s;
    if (last > count) return kRecordOutOfRange;
  }
  return file_.WriteAt(RecordOffset(first), bytes.data(), bytes.size());
}

// Writes the record's bytes alone: the header's date and count stay as they are, and no lock is
// taken here, so callers that share the record hold LockRecords around it.
Status DbfTable::Rewrite(uint32_t number, const std::string& record) {
  if (!file_.Writable()) return kReadOnly;
  if (record.size() != recordLength_) return kBufferLength;
  if (number == 0) return kRecordOutOfRange;
  if (number > count_) {
    uint32_t count = 0;
    if (Status s = RecordCount(count); s != kOk) return s;
    if (number > count) return kRecordOutOfRange;
  }
  return file_.WriteAt(RecordOffset(number), record.data(), record.size());
}

Status DbfTable::WriteCountAndDate(uint32_t count, const Mark* mark) {
  uint8_t bytes[27];  // from offset 1: date, count and, with a mark, on to the mark's end
  Today(date_);
  std::memcpy(bytes, date_, 3);
  Put32(bytes + 3, count);
  // Seven bytes cover offsets 1 to 7, so a mark on file, or a clear still owed for it, is left as
  // it was.
  if (!mark) return file_.WriteAt(1, bytes, 7);
  Put16(bytes + 7, headerLength_);
  Put16(bytes + 9, recordLength_);
  // One write has to run from the date to the mark, so the bytes between are filled in again: both
  // lengths, then the reserved bytes 12 to 15 as they were at Open. The mark lands at 1 + 15 =
  // offset 16.
  std::memcpy(bytes + 11, head_ + 12, 4);
  EncodeMark(*mark, bytes + 15);
  // Dropped before the write: if that fails, what the file holds is uncertain and ReadMark must go
  // back to it.
  markKnown_ = false;
  if (Status s = file_.WriteAt(1, bytes, sizeof bytes); s != kOk) return s;
  // The new mark has replaced the old one. Were the clear still owed, PayMark would wipe out the
  // new mark.
  clearOwed_ = false;
  mark_ = *mark;
  markKnown_ = file_.Sole();
  return kOk;
}

Status DbfTable::ReadMark(Mark& mark) {
  if (clearOwed_) {  // done with: as good as cleared
    mark = Mark{};
    return kOk;
  }
  // Both are tested because the cached copy is good only while no other program can write the
  // mark.
  if (markKnown_ && file_.Sole()) {
    mark = mark_;
    return kOk;
  }
  uint8_t bytes[kMarkLength];
  if (Status s = file_.ReadAt(kMarkOffset, bytes, sizeof bytes); s != kOk) return s;
  DecodeMark(bytes, mark);
  mark_ = mark;
  markKnown_ = file_.Sole();
  return kOk;
}

Status DbfTable::RaiseMark(const Mark& mark) {
  uint8_t bytes[kMarkLength];
  EncodeMark(mark, bytes);
  // A clear owed for the earlier mark must not outlive it, or ReadMark would report none and
  // PayMark would erase this one.
  clearOwed_ = false;
  markKnown_ = false;
  if (Status s = file_.WriteAt(kMarkOffset, bytes, sizeof bytes); s != kOk) return s;
  mark_ = mark;
  markKnown_ = file_.Sole();
  return kOk;
}

Status DbfTable::ClearMark() {
  const uint8_t zero[kMarkLength] = {};
  clearOwed_ = false;
  markKnown_ = false;
  if (Status s = file_.WriteAt(kMarkOffset, zero, sizeof zero); s != kOk) return s;
  mark_ = Mark{};
  markKnown_ = file_.Sole();
  return kOk;
}

Status DbfTable::ClearMarkLater() {
  // While the file is shared, others can read the mark, so it is cleared at once.
  if (!file_.Sole()) return ClearMark();
  clearOwed_ = true;
  return kOk;
}

Status DbfTable::PayMark() { return clearOwed_ ? ClearMark() : kOk; }

Status DbfTable::LockAppends(bool wait) {
  if (wait) return file_.Lock(kAppendLock, 1, BlockFile::LockKind::kExclusive, WaitFor::kAppend);
  Status s = file_.TryLock(kAppendLock, 1, BlockFile::LockKind::kExclusive);
  return s == kRecordLocked ? kFileInUse : s;
}

void DbfTable::UnlockAppends() { file_.Unlock(kAppendLock, 1); }

Status DbfTable::StartPending(bool wait) {
  // A second call while the lock is held does not take it again. With the file taken over just
  // pending_ is set, which tells BeforeSharing to take the lock later.
  if (!lockHeld_ && !file_.Sole()) {
    if (Status s = LockAppends(wait); s != kOk) return s;
    lockHeld_ = true;
  }
  pending_ = true;
  return kOk;
}

void DbfTable::EndPending() {
  // An append begun and ended while the file was taken over has no lock to release.
  if (lockHeld_) UnlockAppends();
  lockHeld_ = pending_ = false;
}

// Before other programs may use the file again: a pending append takes the append lock
// (nobody else can hold it yet), a clear owed reaches the file, and the mark is read anew.
Status DbfTable::BeforeSharing(void* context) {
  auto* table = static_cast<DbfTable*>(context);
  Status s = kOk;
  if (table->pending_ && !table->lockHeld_ && (s = table->LockAppends(false)) == kOk) table->lockHeld_ = true;
  // Paid even when the lock could not be had; the first error is the one returned.
  if (Status paid = table->PayMark(); s == kOk) s = paid;
  table->markKnown_ = false;
  return s;
}

Status DbfTable::Append(const std::string& record, uint32_t& number) { return AppendWith(record, number, nullptr); }

Status DbfTable::AppendMarked(const std::string& record, uint32_t& number, uint32_t index) {
  // Record 0 is a placeholder: the number is known only once AppendWith has the count under its
  // lock.
  Mark mark{0, index, MarkKind::kAppend, false};
  return AppendWith(record, number, &mark);
}

Status DbfTable::AppendWith(const std::string& record, uint32_t& number, const Mark* mark) {
  if (!file_.Writable()) return kReadOnly;
  if (record.size() != recordLength_) return kBufferLength;
  BlockFile::OpMode mode;
  if (Status s = file_.BeginOp(kCountOffset, kCountLength, BlockFile::LockKind::kExclusive, mode); s != kOk) {
    return s;
  }
  uint32_t count = count_;
  // Only kSole may trust count_. In the other modes, including a file just taken over, another
  // program may have appended since it was read.
  Status s = mode == BlockFile::OpMode::kSole ? kOk : RecordCount(count);
  // One more would wrap the count to 0.
  if (s == kOk && count == UINT32_MAX) s = kDiskFull;
  if (s == kOk) {
    // The record and the end mark first: a count raised before them could name a record
    // that was never written.
    const uint8_t end = kEndOfFile;
    count_ = count + 1;
    // The record overwrites the old end mark. With a 97-byte header and 16-byte records, the
    // fourth goes to offsets 145 to 160 and the new 1Ah to 161.
    s = file_.WriteAt(RecordOffset(count_), record.data(), record.size(), &end, 1);
    Mark marked;
    if (mark) marked = {count_, mark->index, MarkKind::kAppend, false};
    if (s == kOk) s = WriteCountAndDate(count_, mark ? &marked : nullptr);
    // Back to the old count, so the next append uses the same place again.
    if (s != kOk) count_ = count;
  }
  file_.EndOp(kCountOffset, kCountLength, mode);
  if (s == kOk) number = count_;
  return s;
}

Status DbfTable::Cut(uint32_t count) {
  if (!file_.Writable()) return kReadOnly;
  BlockFile::OpMode mode;
  if (Status s = file_.BeginOp(kCountOffset, kCountLength, BlockFile::LockKind::kExclusive, mode); s != kOk) {
    return s;
  }
  uint32_t now = 0;
  Status s = RecordCount(now);
  // A count equal to the present one is allowed and just renews the date and end mark.
  if (s == kOk && count > now) s = kRecordOutOfRange;
  // The count first: a cut stopped half-way leaves records beyond the count, never a
  // count beyond the records.
  if (s == kOk) s = WriteCountAndDate(count);
  if (s == kOk) {
    count_ = count;
    const uint8_t end = kEndOfFile;
    // Cutting the same file to 1 record puts 1Ah at 97 + 16 = 113 and leaves 114 bytes.
    const uint64_t endAt = headerLength_ + uint64_t{count} * recordLength_;
    s = file_.WriteAt(endAt, &end, 1);
    if (s == kOk) s = file_.Truncate(endAt + 1);
  }
  file_.EndOp(kCountOffset, kCountLength, mode);
  return s;
}

Status DbfTable::LockRecords(uint32_t first, uint32_t count) {
  uint32_t records = 0;
  if (Status s = RecordCount(records); s != kOk) return s;
  if (first == 0 || count == 0 || first > records) return kRecordOutOfRange;
  // A program that locks records expects others: it shares the file while it holds any.
  if (Status s = file_.GiveBack(); s != kOk) return s;
  Status s = file_.Lock(RecordOffset(first), uint64_t{count} * recordLength_, BlockFile::LockKind::kExclusive,
                        WaitFor::kRecordLock, RecordLockWait(), first);
  if (s == kOk) {
    ++recordLocks_;
    // Keeps TryTakeOver from taking the file over while record locks are out.
    file_.SetShareOnly(true);
  }
  return s;
}

Status DbfTable::UnlockRecords(uint32_t first, uint32_t count) {
  if (first == 0 || count == 0) return kRecordOutOfRange;
  Status s = file_.Unlock(RecordOffset(first), uint64_t{count} * recordLength_);
  // Counts calls, not records, so each LockRecords needs one matching unlock. After the last, the
  // file may be taken over again.
  if (s == kOk && recordLocks_ > 0 && --recordLocks_ == 0) file_.SetShareOnly(false);
  return s;
}

}  // namespace dbase
