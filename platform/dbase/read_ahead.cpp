// Record read-ahead (see read_ahead.h).
#include "platform/dbase/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace dbase {
namespace {

// Serves records from blocks held in memory and decides at a request whether to read, keep,
// squeeze or go around a block. Read, and Rewrite with write-behind, go through Load, which fixes
// the records per block on first use, makes room through Drop and leaves the block raw or
// squeezed; a non-empty `at` marks the squeezed form. blocks_, loaded_ and keptBytes_ describe the
// same set of blocks and must change together. Changed blocks reach the file from Load, Drop or
// Flush, so with write-behind a Flush or Forget has to come last.
RecordReadAhead::Sizes sizesNow;

}  // namespace

// A zero in either size restores both defaults. Read-aheads already made keep the sizes they
// copied in their constructor.
void RecordReadAhead::SetSizesForTests(Sizes sizes) {
  sizesNow = sizes.blockBytes == 0 || sizes.keptBytes == 0 ? Sizes{} : sizes;
}

RecordReadAhead::Sizes RecordReadAhead::SizesNow() { return sizesNow; }

// Where record `number` is served from: its block, read when it is not kept or ends before
// the record, or, past the limit, the file.
Status RecordReadAhead::Load(DbfTable& table, uint32_t number, size_t& b, bool& kept) {
  kept = false;
  const uint32_t length = table.RecordLength();
  // Fixed once, since block numbers in blocks_ depend on it: 262144 / 100 gives 2621 records of
  // 100 bytes. A record longer than a block still gets a block of one.
  if (perBlock_ == 0) perBlock_ = static_cast<uint32_t>(std::max<size_t>(1, blockBytes_ / length));
  // Once false this stays false, so a single jump ends the in-order treatment for good. The same
  // number again is allowed, so that reading a record and then rewriting it does not count as a
  // jump.
  inOrder_ = inOrder_ && (lastNumber_ == 0 || number == lastNumber_ || number == lastNumber_ + 1);
  lastNumber_ = number;
  // Records count from 1, blocks from 0: with 2621 per block, record 2621 is in block 0, and
  // record 2622 is in block 1, where it is `first`.
  b = (number - 1) / perBlock_;
  const uint32_t first = static_cast<uint32_t>(b * perBlock_) + 1;
  const bool held = b < blocks_.size() && blocks_[b].records > 0;
  // A block read at the end of the file may be short: with 10 records from `first` 1, record 11
  // gives 10 > 10, which is false, and the block is read again.
  if (held && blocks_[b].records > number - first) {
    kept = true;
    return kOk;
  }
  // Read as much of the block as the file holds now (again when it has grown since).
  uint32_t count = 0;
  if (Status s = table.RecordCount(count); s != kOk) return s;
  if (number > count) return kRecordOutOfRange;
  // The last block is cut to the file's end: with 3000 records, block 1 starts at 2622 and holds
  // 379.
  const uint32_t records = std::min(perBlock_, count - first + 1);
  const size_t bytes = size_t{records} * length;
  if (!held) {
    if (inOrder_) {
      while (!loaded_.empty()) {
        if (Status s = Drop(table, loaded_.front()); s != kOk) return s;
      }
    } else if (keptBytes_ + bytes > keptLimit_) {
      // Leaving here with `kept` false makes the caller use the file. Only the block right after
      // the last one loaded may push others out, so scattered reads do not keep replacing blocks.
      if (loaded_.empty() || b != lastLoaded_ + 1) return kOk;  // around the blocks
      while (!loaded_.empty() && keptBytes_ + bytes > keptLimit_) {
        if (Status s = Drop(table, loaded_.front()); s != kOk) return s;
      }
    }
  }
  // Judged by the raw size of the whole file, not of this block: with a limit of 100663296 bytes
  // and records of 100, squeezing starts at 1006633 records.
  const bool squeezed = !inOrder_ && uint64_t{count} * length > keptLimit_;
  if (b >= blocks_.size()) blocks_.resize(b + 1);
  // Taken after the resize, which may move every Block.
  Block& block = blocks_[b];
  if (block.changed) {  // grown since: what was changed goes to the file first
    if (Status s = table.RewriteRun(first, block.bytes); s != kOk) return s;
    block.changed = false;
  }
  if (held) {
    keptBytes_ -= block.Kept();
  } else {
    // Reuses the buffer that Drop saved. A squeezed block is read into around_ instead and has no
    // need of it.
    if (!squeezed) block.bytes.swap(spare_);
    loaded_.push_back(b);
  }
  // Zero until the read succeeds, so that a failure leaves the block marked as not kept. Its bytes
  // have already been taken off keptBytes_.
  block.records = 0;
  if (Status s = table.ReadRun(first, records, squeezed ? around_ : block.bytes); s != kOk) {
    block.bytes.clear();
    block.at.clear();
    loaded_.erase(std::find(loaded_.begin(), loaded_.end(), b));
    return s;
  }
  if (squeezed) {
    Squeeze(around_, length, records, block);
  } else {
    block.at.clear();
  }
  block.records = records;
  keptBytes_ += block.Kept();
  lastLoaded_ = b;
  kept = true;
  return kOk;
}

namespace {

// Whether a word of eight bytes holds the byte `b`.
bool HoldsByte(uint64_t word, uint8_t b) {
  // The exclusive-or turns each byte equal to `b` into zero, and the next line tests for a zero
  // byte: 0x00 - 0x01 borrows and sets the high bit, while `~v` rules out bytes whose high bit was
  // already set.
  const uint64_t v = word ^ (0x0101010101010101ull * b);
  return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

constexpr uint64_t kEightBlanks = 0x2020202020202020ull;

}  // namespace

// Each run of three blanks or more as kRun and its length; kRun itself as kRun and 0. `out`
// has room for twice the record. Gives the end of what was written. Eight bytes at a time
// where they hold no blank, or only blanks.
char* RecordReadAhead::SqueezeRecord(const char* p, uint32_t length, char* out) {
  const char* const end = p + length;
  while (p < end) {
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (HoldsByte(word, ' ') || HoldsByte(word, static_cast<uint8_t>(kRun))) break;
      std::memcpy(out, p, 8);
      out += 8;
      p += 8;
    }
    if (p == end) break;
    if (*p != ' ') {
      *out++ = *p;
      // The zero tells a literal kRun byte from a run, whose length is never below 3. A record
      // made only of kRun bytes therefore doubles in size.
      if (*p == kRun) *out++ = '\0';
      ++p;
      continue;
    }
    const char* q = p + 1;
    // The bound keeps q - p within 255 after a step of eight, because the length is stored in one
    // byte. 300 blanks become two runs, 255 and 45.
    while (end - q >= 8 && q - p <= 255 - 8) {
      uint64_t word;
      std::memcpy(&word, q, 8);
      if (word != kEightBlanks) break;
      q += 8;
    }
    while (q < end && *q == ' ' && q - p < 255) ++q;
    // Two blanks would take as much room as a run, so they stay as they are.
    if (q - p >= 3) {
      *out++ = kRun;
      *out++ = static_cast<char>(q - p);
    } else {
      for (const char* c = p; c < q; ++c) *out++ = ' ';
    }
    p = q;
  }
  return out;
}

void RecordReadAhead::Squeeze(const std::string& raw, uint32_t length, uint32_t records, Block& block) {
  squeezing_.resize(2 * raw.size());
  char* const first = squeezing_.data();
  char* out = first;
  // The extra entry holds the end, so the length of record r is at[r + 1] - at[r] for the last
  // record too.
  block.at.resize(size_t{records} + 1);
  for (uint32_t r = 0; r < records; ++r) {
    block.at[r] = static_cast<uint32_t>(out - first);
    out = SqueezeRecord(raw.data() + size_t{r} * length, length, out);
  }
  block.at[records] = static_cast<uint32_t>(out - first);
  block.bytes.assign(first, static_cast<size_t>(out - first));
}

// Record `at` of a squeezed block replaced by `record`.
void RecordReadAhead::Resqueeze(Block& block, uint32_t at, const std::string& record) {
  squeezing_.resize(2 * record.size());
  const char* end = SqueezeRecord(record.data(), static_cast<uint32_t>(record.size()), squeezing_.data());
  const uint32_t now = static_cast<uint32_t>(end - squeezing_.data());
  const uint32_t old = block.at[at + 1] - block.at[at];
  keptBytes_ -= block.Kept();
  block.bytes.replace(block.at[at], old, squeezing_.data(), now);
  // Later records move by the change in length: from 40 bytes to 25, each start falls by 15.
  // Subtracting first cannot wrap, as a later start is at least `old`.
  for (size_t i = at + 1; i < block.at.size(); ++i) block.at[i] = block.at[i] - old + now;
  keptBytes_ += block.Kept();
}

// Record `at` of a squeezed block as the file held it.
void RecordReadAhead::Unsqueeze(const Block& block, uint32_t at, uint32_t length, std::string& record) {
  record.resize(length);
  const char* p = block.bytes.data() + block.at[at];
  const char* const end = block.bytes.data() + block.at[at + 1];
  char* o = record.data();
  char* const last = o + length;
  while (p < end) {
    const void* run = std::memchr(p, kRun, static_cast<size_t>(end - p));
    const char* stop = run ? static_cast<const char*>(run) : end;
    // Copies are cut to the room left in `record`, here and for blanks below, so the output never
    // passes `length`.
    const size_t n = std::min(static_cast<size_t>(stop - p), static_cast<size_t>(last - o));
    std::memcpy(o, p, n);
    o += n;
    p = stop;
    // Ends the loop when no run was found, and also when a kRun has no length byte after it.
    if (p + 1 >= end) break;
    const size_t blanks = std::min<size_t>(static_cast<uint8_t>(p[1]), static_cast<size_t>(last - o));
    // For example, A B kRun 5 C gives AB, five blanks and C, whereas kRun 0 gives one kRun byte.
    if (p[1] == 0 && o < last) {
      *o++ = kRun;
    } else {
      std::memset(o, ' ', blanks);
      o += blanks;
    }
    p += 2;
  }
}

Status RecordReadAhead::Drop(DbfTable& table, size_t b) {
  Block& block = blocks_[b];
  if (block.changed) {
    // On failure the block is still kept and marked changed, so its contents are not lost and a
    // later call can try again.
    if (Status s = table.RewriteRun(static_cast<uint32_t>(b * perBlock_) + 1, block.bytes); s != kOk) return s;
    block.changed = false;
  }
  keptBytes_ -= block.Kept();
  block.records = 0;
  // Only a raw block's buffer is worth saving for the next raw read. The fresh objects assigned
  // below release memory that clear() could hold on to.
  if (block.at.empty()) spare_ = std::move(block.bytes);
  block.bytes = std::string();
  block.at = std::vector<uint32_t>();
  if (!loaded_.empty() && loaded_.front() == b) {
    loaded_.pop_front();
  } else {
    loaded_.erase(std::find(loaded_.begin(), loaded_.end(), b));
  }
  return kOk;
}

Status RecordReadAhead::Read(DbfTable& table, uint32_t number, std::string& record) {
  const uint32_t length = table.RecordLength();
  // Load would wrap on number 0 and divide by a length of 0, so the table answers these itself.
  if (number == 0 || length == 0) return table.Read(number, record);
  size_t b = 0;
  bool kept = false;
  if (Status s = Load(table, number, b, kept); s != kOk) return s;
  if (!kept) {
    ++readsAround_;
    // Read into around_ first, so that `record` is untouched if this fails.
    if (Status s = table.ReadRun(number, 1, around_); s != kOk) return s;
    record.assign(around_);
    return kOk;
  }
  const uint32_t at = number - static_cast<uint32_t>(b * perBlock_) - 1;
  const Block& block = blocks_[b];
  if (block.at.empty()) {
    record.assign(block.bytes, size_t{at} * length, length);
  } else {
    Unsqueeze(block, at, length, record);
  }
  return kOk;
}

void RecordReadAhead::Prefetch(uint32_t number, uint32_t after) const {
  if (number == 0 || perBlock_ == 0) return;
  const size_t b = (number - 1) / perBlock_;
  if (b >= blocks_.size()) return;
  const Block& block = blocks_[b];
  const uint32_t at = number - static_cast<uint32_t>(b * perBlock_) - 1;
  // Also covers a block that is not kept, whose count is 0, and so protects the division by
  // block.records below.
  if (at >= block.records) return;
  if (after != 0) {
    const size_t next = (after - 1) / perBlock_;
    if (next < blocks_.size()) {
      const Block& nextBlock = blocks_[next];
      const uint32_t nextAt = after - static_cast<uint32_t>(next * perBlock_) - 1;
      if (nextAt < nextBlock.records && !nextBlock.at.empty()) __builtin_prefetch(nextBlock.at.data() + nextAt);
    }
  }
  const char* first = nullptr;
  size_t length = 0;
  if (block.at.empty()) {
    length = block.bytes.size() / block.records;
    first = block.bytes.data() + size_t{at} * length;
  } else {
    length = block.at[at + 1] - block.at[at];
    first = block.bytes.data() + block.at[at];
  }
  for (size_t offset = 0; offset < length; offset += 64) __builtin_prefetch(first + offset);
  // A record need not start on a 64-byte boundary: 100 bytes starting 60 into a line touch three
  // lines, but offsets 0 and 64 reach only two.
  if (length > 0) __builtin_prefetch(first + length - 1);
}

Status RecordReadAhead::Rewrite(DbfTable& table, uint32_t number, const std::string& record) {
  const uint32_t length = table.RecordLength();
  if (!table.Writable()) return kReadOnly;
  if (record.size() != length) return kBufferLength;
  if (number == 0) return kRecordOutOfRange;
  size_t b = 0;
  // With write-behind the block is loaded before the change, as it is later written whole. Without
  // it the file is written first, so the kept copy changes only after that succeeded.
  if (writeBehind_) {
    bool kept = false;
    if (Status s = Load(table, number, b, kept); s != kOk) return s;
    if (!kept) return table.Rewrite(number, record);
  } else {
    if (Status s = table.Rewrite(number, record); s != kOk) return s;
    // The max avoids dividing by zero when nothing has been loaded yet; the next line then
    // returns.
    b = (number - 1) / std::max<uint32_t>(perBlock_, 1);
    if (perBlock_ == 0 || b >= blocks_.size()) return kOk;
  }
  Block& block = blocks_[b];
  const uint32_t at = number - static_cast<uint32_t>(b * perBlock_) - 1;
  if (at >= block.records) return kOk;
  if (!block.at.empty()) {  // a squeezed block is never written from: the record goes through
    if (writeBehind_) {
      if (Status s = table.Rewrite(number, record); s != kOk) return s;
    }
    Resqueeze(block, at, record);
    return kOk;
  }
  block.bytes.replace(size_t{at} * length, length, record);
  // Stays set by an earlier change until the block has been written.
  block.changed = block.changed || writeBehind_;
  return kOk;
}

Status RecordReadAhead::Flush(DbfTable& table) {
  for (size_t b : loaded_) {
    Block& block = blocks_[b];
    if (!block.changed) continue;
    if (Status s = table.RewriteRun(static_cast<uint32_t>(b * perBlock_) + 1, block.bytes); s != kOk) return s;
    // Cleared block by block, so after a failure another Flush writes only what is still
    // outstanding.
    block.changed = false;
  }
  return kOk;
}

// perBlock_, lastNumber_ and inOrder_ are left as they were, so later reads use the same block
// numbering and the same judgement of order.
Status RecordReadAhead::Forget(DbfTable& table) {
  const Status s = Flush(table);
  blocks_.clear();
  loaded_.clear();
  spare_ = std::string();
  keptBytes_ = 0;
  return s;
}

}  // namespace dbase
