// Records of a data file served from large blocks read ahead, for a pass that reads the file
// through: one read brings the records of a block.
//
// What is kept, and when a read goes around the blocks:
// - A pass that has read record after record in order (each the one after the last) keeps
//   only the block it is in: the blocks behind it are let go when it moves on.
// - Any other pass (a walk in key order, whose record numbers come in no order) keeps every
//   block it reads, up to kKeptBytes, so a block is read once however often its records are
//   asked for. When the file is larger than that, its blocks are kept squeezed (each run of
//   blanks as two bytes), so that the records of most files still fit. Once the limit is
//   reached, a block that follows the last one read replaces the one kept longest; a record
//   of any other block not kept is read alone from the file, around the blocks, which stay
//   as they are.
// A record comes from a kept block as the file held it when the block was read: what another
// program writes into it afterwards is not seen while the block is kept (a record read around
// the blocks is as the file holds it at that read). A block that ends before a record the
// file now holds (it grew since) is read again. Rewrites through the same handle change the
// kept copy as well; with write-behind (a working copy that no other program opens) they
// reach the file a block at a time, when the block leaves, at Flush, or when the read-ahead
// ends. A rewrite of a record that no block keeps, or that a squeezed block keeps, goes
// straight to the file (and into the squeezed block).
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/dbase/dbf_table.h"

namespace dbase {

class RecordReadAhead {
 public:
  // Bytes of records a block holds, and the bytes of blocks kept at most.
  static constexpr size_t kBlockBytes = 256 * 1024;
  static constexpr size_t kKeptBytes = 96 * 1024 * 1024;

  // The sizes a read-ahead takes when made: kBlockBytes and kKeptBytes, unless a test asks
  // for small ones (to see blocks kept squeezed and records read around them in a small
  // file); 0 and 0 put them back.
  struct Sizes {
    size_t blockBytes = kBlockBytes, keptBytes = kKeptBytes;
  };
  static void SetSizesForTests(Sizes sizes);
  static Sizes SizesNow();

  explicit RecordReadAhead(bool writeBehind = false) : RecordReadAhead(writeBehind, SizesNow()) {}
  RecordReadAhead(bool writeBehind, Sizes sizes)
      : writeBehind_(writeBehind), blockBytes_(sizes.blockBytes), keptLimit_(sizes.keptBytes) {}
  RecordReadAhead(bool writeBehind, size_t keptBytes) : RecordReadAhead(writeBehind, Sizes{kBlockBytes, keptBytes}) {}

  // Record `number` (1 to the count) into `record`, which is left alone on failure.
  Status Read(DbfTable& table, uint32_t number, std::string& record);
  // Asks the processor to bring record `number` near when its block is kept: a walk that
  // knows the record it reads next lets it come while the one before is worked on. Where a
  // squeezed block keeps it, where it starts must come first: `after`, the record the walk
  // reads after it, has that asked for now, so that it is near by the next call.
  void Prefetch(uint32_t number, uint32_t after = 0) const;
  // Rewrites record `number` in place: through to the file, or into its kept block with
  // write-behind.
  Status Rewrite(DbfTable& table, uint32_t number, const std::string& record);
  // Writes every changed block; the first failure is told (the blocks stay changed).
  Status Flush(DbfTable& table);
  // Writes what was changed, then drops every block read.
  Status Forget(DbfTable& table);

  // Blocks kept now, and records read around them so far: for the tests and benchmarks.
  size_t KeptBlocks() const { return loaded_.size(); }
  size_t KeptBytes() const { return keptBytes_; }
  uint64_t ReadsAround() const { return readsAround_; }

 private:
  struct Block {
    std::string bytes;  // the records of the block that the file held when it was read
    std::vector<uint32_t> at;  // squeezed: where each record starts in bytes, and the end
    uint32_t records = 0;
    bool changed = false;
    size_t Kept() const { return bytes.size() + at.size() * sizeof(uint32_t); }
  };
  // Where record `number` is to be served from: its kept block `b` (kOk, kept true), or the
  // file itself (kOk, kept false).
  Status Load(DbfTable& table, uint32_t number, size_t& b, bool& kept);
  // Writes block b when changed and lets it go; its room is kept for the next block read.
  Status Drop(DbfTable& table, size_t b);
  static constexpr char kRun = '\xFF';
  static char* SqueezeRecord(const char* record, uint32_t length, char* out);
  void Squeeze(const std::string& raw, uint32_t length, uint32_t records, Block& block);
  void Resqueeze(Block& block, uint32_t at, const std::string& record);
  static void Unsqueeze(const Block& block, uint32_t at, uint32_t length, std::string& record);

  bool writeBehind_;
  size_t blockBytes_;
  size_t keptLimit_;
  std::vector<Block> blocks_;  // by block number; records 0 for one not kept
  std::deque<size_t> loaded_;  // the kept blocks, the one read first in front
  std::string spare_;          // the room of the block let go last
  std::string around_;         // a record read around the blocks, or a block to squeeze
  std::string squeezing_;      // a block being squeezed
  size_t lastLoaded_ = SIZE_MAX;  // the block read last
  size_t keptBytes_ = 0;
  uint32_t perBlock_ = 0;
  uint32_t lastNumber_ = 0;  // the record read last (0: none yet)
  bool inOrder_ = true;      // every read so far was of the record after the one before
  uint64_t readsAround_ = 0;
};

}  // namespace dbase
