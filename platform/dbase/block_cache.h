// The block cache of the index files: one pool of 512-byte blocks for the whole program,
// sized by DBPOOL, shared by every open index.
//
// What is kept, and when a read goes around the cache:
// - Every tree block an index handle reads comes through here and stays until the pool is
//   full; then unpinned blocks leave in clock order (a block used since the hand last passed
//   gets one more round). A block in use is pinned and never evicted; a pool all pinned
//   grows. A walk's second miss in a row brings the blocks after it in the same read.
// - The header (block 0) is never kept: each operation that may find the tree changed by
//   another program reads it from the file, around the cache, and a changed count there
//   drops every block of that file (DropFile), so that nothing another program wrote is
//   read from an old copy. An index written whole (ndx_bulk.h) is written around the cache
//   and raises that count.
// The cache never writes on its own: the tree writes each changed block through, in the
// order it chooses, before an operation returns, so a block here is never newer than the
// file.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/dbase/block_file.h"

namespace dbase {

inline constexpr uint32_t kBlockSize = 512;
inline constexpr uint32_t kReadAhead = 16;  // blocks read at once by a walk

struct CachedBlock {
  uint8_t data[kBlockSize] = {};
  uint32_t file = 0;  // 0: not in use
  uint32_t number = 0;
  int pins = 0;
  bool checked = false;     // the tree has checked its structure since it was read
  bool referenced = false;  // used since the clock hand last passed
  // The other blocks of the same file, so that dropping a file visits only its own blocks.
  CachedBlock* sameFileNext = nullptr;
  CachedBlock* sameFilePrev = nullptr;
};

class BlockCache {
 public:
  // The program's pool; its capacity comes from DBPOOL (kilobytes) on first use.
  static BlockCache& Instance();

  explicit BlockCache(size_t capacityBlocks);
  void SetCapacity(size_t blocks);
  size_t Capacity() const { return capacity_; }
  size_t Resident() const { return resident_; }

  uint32_t NewFileId() { return ++lastFileId_; }

  // The block, pinned, read from `file` when not cached; a failed read gives the file's
  // status (kIoError also for a block cut short: the caller tells the two apart).
  Status Fetch(uint32_t fileId, uint32_t number, const BlockFile& file, CachedBlock*& out);
  // A pinned zero block for a block number about to be written for the first time.
  CachedBlock* Fresh(uint32_t fileId, uint32_t number);
  void Release(CachedBlock* block);
  // Forgets every block of a file; a pinned one stays with its holder until released. It
  // costs what the file has in the pool, not the pool's size.
  void DropFile(uint32_t fileId);

  uint64_t Fetches() const { return fetches_; }
  uint64_t Misses() const { return misses_; }

 private:
  static uint64_t Key(uint32_t file, uint32_t number) { return (uint64_t{file} << 32) | number; }
  // The open-addressed table from (file, block) to a block.
  size_t Slot(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  CachedBlock* Find(uint64_t key) const;
  void TableInsert(CachedBlock* block);
  void TableErase(CachedBlock* block);
  void Rehash(size_t minimumSlots);
  // A block to fill: a new one while below capacity, else one taken from the clock.
  CachedBlock* Take(uint32_t fileId, uint32_t number);
  // A block of a file leaves it: out of the table and of its file's list.
  void Evict(CachedBlock* block);

  size_t capacity_;
  size_t resident_ = 0;
  uint32_t lastFileId_ = 0;
  uint64_t fetches_ = 0;
  uint64_t misses_ = 0;
  // The last block read from a file: a miss just after it reads the blocks ahead as well.
  uint32_t lastMissFile_ = 0, lastMissNumber_ = 0;
  std::vector<std::unique_ptr<CachedBlock>> pool_;  // the clock ring
  size_t hand_ = 0;
  struct TableSlot {
    uint64_t key;
    CachedBlock* block;  // nullptr: empty
  };
  std::vector<TableSlot> table_;
  int shift_ = 64;
  std::vector<std::unique_ptr<CachedBlock>> orphans_;  // dropped while pinned
  std::unordered_map<uint32_t, CachedBlock*> fileBlocks_;  // the first block of each file's list
};

// A pin that releases itself.
class BlockRef {
 public:
  BlockRef() = default;
  explicit BlockRef(CachedBlock* b) : block_(b) {}
  BlockRef(const BlockRef&) = delete;
  BlockRef& operator=(const BlockRef&) = delete;
  BlockRef(BlockRef&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  BlockRef& operator=(BlockRef&& o) noexcept {
    if (this != &o) {
      Reset();
      block_ = o.block_;
      o.block_ = nullptr;
    }
    return *this;
  }
  ~BlockRef() { Reset(); }
  void Reset() {
    if (block_) BlockCache::Instance().Release(block_);
    block_ = nullptr;
  }
  CachedBlock* get() const { return block_; }
  CachedBlock* operator->() const { return block_; }
  uint8_t* data() const { return block_->data; }

 private:
  CachedBlock* block_ = nullptr;
};

}  // namespace dbase
