// Record read-ahead (see read_ahead.h).
#include "platform/dbase/read_ahead.h"

#include <algorithm>

namespace dbase {

Status RecordReadAhead::Read(DbfTable& table, uint32_t number, std::string& record) {
  const uint32_t length = table.RecordLength();
  if (number == 0 || length == 0) return table.Read(number, record);
  if (perBlock_ == 0) perBlock_ = static_cast<uint32_t>(std::max<size_t>(1, kBlockBytes / length));
  const size_t b = (number - 1) / perBlock_;
  const uint32_t first = static_cast<uint32_t>(b * perBlock_) + 1;
  const uint32_t offset = number - first;
  if (b >= blocks_.size()) blocks_.resize(b + 1);
  if (blocks_[b].records <= offset) {
    // Read as much of the block as the file holds now (one more call when it has grown).
    uint32_t count = 0;
    if (Status s = table.RecordCount(count); s != kOk) return s;
    if (number > count) return kRecordOutOfRange;
    const uint32_t records = std::min(perBlock_, count - first + 1);
    if (keptBytes_ + size_t{records} * length > kKeptBytes) Forget();
    if (b >= blocks_.size()) blocks_.resize(b + 1);
    Block& block = blocks_[b];
    keptBytes_ -= block.bytes.size();
    block.records = 0;
    if (Status s = table.ReadRun(first, records, block.bytes); s != kOk) {
      block.bytes.clear();
      return s;
    }
    block.records = records;
    keptBytes_ += block.bytes.size();
  }
  record.assign(blocks_[b].bytes, size_t{offset} * length, length);
  return kOk;
}

void RecordReadAhead::Forget() {
  blocks_.clear();
  keptBytes_ = 0;
}

}  // namespace dbase
