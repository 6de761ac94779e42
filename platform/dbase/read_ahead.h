// Records of a data file served from large blocks read ahead, for a pass that reads the file
// through: one read brings the records of a block, and a block once read stays (up to a
// limit of memory), so a walk in key order over the same file reads each block once too.
// What another program writes into a record after its block was read is not seen until the
// read-ahead is forgotten. Rewrites through the same handle change the kept copy as well;
// with write-behind (a working copy that no other program opens) they reach the file a
// block at a time, when the block leaves, at Flush, or when the read-ahead ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbase/dbf_table.h"

namespace dbase {

class RecordReadAhead {
 public:
  // Bytes of records a block holds, and the bytes of blocks kept at most.
  static constexpr size_t kBlockBytes = 256 * 1024;
  static constexpr size_t kKeptBytes = 64 * 1024 * 1024;

  explicit RecordReadAhead(bool writeBehind = false) : writeBehind_(writeBehind) {}

  // Record `number` (1 to the count) into `record`, which is left alone on failure.
  Status Read(DbfTable& table, uint32_t number, std::string& record);
  // Asks the processor to bring record `number` near when its block is kept: a walk that
  // knows the record it reads next lets it come while the one before is worked on.
  void Prefetch(uint32_t number) const;
  // Rewrites record `number` in place: through to the file, or into its kept block with
  // write-behind.
  Status Rewrite(DbfTable& table, uint32_t number, const std::string& record);
  // Writes every changed block; the first failure is told (the blocks stay changed).
  Status Flush(DbfTable& table);
  // Writes what was changed, then drops every block read.
  Status Forget(DbfTable& table);

 private:
  struct Block {
    std::string bytes;  // the records of the block that the file held when it was read
    uint32_t records = 0;
    bool changed = false;
  };
  Status Load(DbfTable& table, uint32_t number, size_t& b);

  bool writeBehind_;
  std::vector<Block> blocks_;
  size_t keptBytes_ = 0;
  uint32_t perBlock_ = 0;
};

}  // namespace dbase
