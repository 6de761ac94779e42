// Record read-ahead (see read_ahead.h).
#include "platform/dbase/read_ahead.h"

#include <algorithm>

namespace dbase {

// Where record `number` is served from: its block, read when it is not kept or ends before
// the record, or, past the limit, the file.
Status RecordReadAhead::Load(DbfTable& table, uint32_t number, size_t& b, bool& kept) {
  kept = false;
  const uint32_t length = table.RecordLength();
  if (perBlock_ == 0) perBlock_ = static_cast<uint32_t>(std::max<size_t>(1, kBlockBytes / length));
  inOrder_ = inOrder_ && (lastNumber_ == 0 || number == lastNumber_ || number == lastNumber_ + 1);
  lastNumber_ = number;
  b = (number - 1) / perBlock_;
  const uint32_t first = static_cast<uint32_t>(b * perBlock_) + 1;
  const bool held = b < blocks_.size() && blocks_[b].records > 0;
  if (held && blocks_[b].records > number - first) {
    kept = true;
    return kOk;
  }
  // Read as much of the block as the file holds now (again when it has grown since).
  uint32_t count = 0;
  if (Status s = table.RecordCount(count); s != kOk) return s;
  if (number > count) return kRecordOutOfRange;
  const uint32_t records = std::min(perBlock_, count - first + 1);
  const size_t bytes = size_t{records} * length;
  if (!held) {
    if (inOrder_) {
      while (!loaded_.empty()) {
        if (Status s = Drop(table, loaded_.front()); s != kOk) return s;
      }
    } else if (keptBytes_ + bytes > keptLimit_) {
      if (loaded_.empty() || b != lastLoaded_ + 1) return kOk;  // around the blocks
      while (!loaded_.empty() && keptBytes_ + bytes > keptLimit_) {
        if (Status s = Drop(table, loaded_.front()); s != kOk) return s;
      }
    }
  }
  if (b >= blocks_.size()) blocks_.resize(b + 1);
  Block& block = blocks_[b];
  if (block.changed) {  // grown since: what was changed goes to the file first
    if (Status s = table.RewriteRun(first, block.bytes); s != kOk) return s;
    block.changed = false;
  }
  if (held) {
    keptBytes_ -= block.bytes.size();
  } else {
    block.bytes.swap(spare_);
    loaded_.push_back(b);
  }
  block.records = 0;
  if (Status s = table.ReadRun(first, records, block.bytes); s != kOk) {
    block.bytes.clear();
    loaded_.erase(std::find(loaded_.begin(), loaded_.end(), b));
    return s;
  }
  block.records = records;
  keptBytes_ += block.bytes.size();
  lastLoaded_ = b;
  kept = true;
  return kOk;
}

Status RecordReadAhead::Drop(DbfTable& table, size_t b) {
  Block& block = blocks_[b];
  if (block.changed) {
    if (Status s = table.RewriteRun(static_cast<uint32_t>(b * perBlock_) + 1, block.bytes); s != kOk) return s;
    block.changed = false;
  }
  keptBytes_ -= block.bytes.size();
  block.records = 0;
  spare_ = std::move(block.bytes);
  block.bytes = std::string();
  if (!loaded_.empty() && loaded_.front() == b) {
    loaded_.pop_front();
  } else {
    loaded_.erase(std::find(loaded_.begin(), loaded_.end(), b));
  }
  return kOk;
}

Status RecordReadAhead::Read(DbfTable& table, uint32_t number, std::string& record) {
  const uint32_t length = table.RecordLength();
  if (number == 0 || length == 0) return table.Read(number, record);
  size_t b = 0;
  bool kept = false;
  if (Status s = Load(table, number, b, kept); s != kOk) return s;
  if (!kept) {
    ++readsAround_;
    if (Status s = table.ReadRun(number, 1, around_); s != kOk) return s;
    record.assign(around_);
    return kOk;
  }
  const uint32_t first = static_cast<uint32_t>(b * perBlock_) + 1;
  record.assign(blocks_[b].bytes, size_t{number - first} * length, length);
  return kOk;
}

void RecordReadAhead::Prefetch(uint32_t number) const {
  if (number == 0 || perBlock_ == 0) return;
  const size_t b = (number - 1) / perBlock_;
  if (b >= blocks_.size()) return;
  const Block& block = blocks_[b];
  const uint32_t at = number - static_cast<uint32_t>(b * perBlock_) - 1;
  if (at >= block.records) return;
  const size_t length = block.bytes.size() / block.records;
  const char* first = block.bytes.data() + size_t{at} * length;
  for (size_t offset = 0; offset < length; offset += 64) __builtin_prefetch(first + offset);
  __builtin_prefetch(first + length - 1);
}

Status RecordReadAhead::Rewrite(DbfTable& table, uint32_t number, const std::string& record) {
  const uint32_t length = table.RecordLength();
  if (!table.Writable()) return kReadOnly;
  if (record.size() != length) return kBufferLength;
  if (number == 0) return kRecordOutOfRange;
  size_t b = 0;
  if (writeBehind_) {
    bool kept = false;
    if (Status s = Load(table, number, b, kept); s != kOk) return s;
    if (!kept) return table.Rewrite(number, record);
  } else {
    if (Status s = table.Rewrite(number, record); s != kOk) return s;
    b = (number - 1) / std::max<uint32_t>(perBlock_, 1);
    if (perBlock_ == 0 || b >= blocks_.size()) return kOk;
  }
  Block& block = blocks_[b];
  const uint32_t at = number - static_cast<uint32_t>(b * perBlock_) - 1;
  if (at >= block.records) return kOk;
  block.bytes.replace(size_t{at} * length, length, record);
  block.changed = block.changed || writeBehind_;
  return kOk;
}

Status RecordReadAhead::Flush(DbfTable& table) {
  for (size_t b : loaded_) {
    Block& block = blocks_[b];
    if (!block.changed) continue;
    if (Status s = table.RewriteRun(static_cast<uint32_t>(b * perBlock_) + 1, block.bytes); s != kOk) return s;
    block.changed = false;
  }
  return kOk;
}

Status RecordReadAhead::Forget(DbfTable& table) {
  const Status s = Flush(table);
  blocks_.clear();
  loaded_.clear();
  spare_ = std::string();
  keptBytes_ = 0;
  return s;
}

}  // namespace dbase
