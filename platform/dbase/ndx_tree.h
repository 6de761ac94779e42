// A .NDX index: a B-tree of 512-byte blocks over the block cache. Keys are byte strings of
// the index's key length; equal keys are kept and ordered by record number, so every walk
// is the same. While other handles have the file open, each operation locks the header
// block (shared to read, exclusive to change) and checks the header's change count
// against what this handle cached; a handle alone on the file skips both (block_file.h).
// Every changed block is written through before the operation returns (while the file is
// taken over, the header's change count and free-block end may lag until it is given back
// or closed: PROTOCOL.md, invariant 11), in an order that leaves a valid tree after each
// write: a full block is never written over; its entries go
// to new blocks, written first, and one write of its parent (or of the header, for a new
// root) switches them in. So a program killed at any write leaves a tree that finds every
// key whose add had returned. Blocks left out of the tree are reused by the same handle
// while it stays open; a kill leaves them unused in the file.
//
// Header, block 0:
//   offset size  meaning
//   0      4     root block
//   4      4     next free block (the file's end, in blocks)
//   8      4     change count (reserved in the published format; this library counts its
//                changes here so that other handles know their cached blocks are stale)
//   12     2     key length
//   14     2     maximum keys per block: (512 - 8) div entry size
//   16     2     key type: 0 character (numeric keys are not supported)
//   18     2     entry size: key length + 8, rounded up to a multiple of 4
//   20     3     reserved
//   23     1     unique flag
//   24     100   key expression, NUL-terminated
// Tree block: a count of keys (2 bytes used of 4), then entries of `entry size` bytes:
// child block (4), record number (4), key. A leaf's children are 0; an inner block has
// record numbers 0 and one more child after its counted entries for the keys above its
// last. An inner key is the highest key of its child's subtree. Equal keys may run over
// many blocks: a search within such a run looks up the children's highest record numbers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/block_cache.h"
#include "platform/dbase/block_file.h"
#include "platform/dbase/ndx_header.h"

namespace dbase {

struct NdxChange;
struct NdxEntry;

class NdxTree {
 public:
  NdxTree() = default;
  NdxTree(const NdxTree&) = delete;
  NdxTree& operator=(const NdxTree&) = delete;
  ~NdxTree();

  // Writes a new index with no keys (an empty root leaf). An existing file of the name is
  // replaced; its change count goes on, so that handles open on it drop their blocks.
  static Status Create(const std::string& name, std::string_view expression, int keyLength);

  // Opens an index; kKeyMismatch unless its key expression (compared without blanks and
  // case) and length are the caller's. Every block is checked when an operation first reads
  // it. With `checkTree` an index of up to kWholeCheckBlocks blocks is walked and checked
  // whole at the open; of a larger one only the root is, so that the open costs what is
  // read from the index, not its whole size.
  static constexpr uint32_t kWholeCheckBlocks = 2048;
  Status Open(const std::string& name, bool writable, std::string_view expression, int keyLength,
              bool checkTree);
  Status Close();

  int KeyLength() const { return keyLength_; }
  const std::string& Expression() const { return expression_; }

  // The first entry whose key begins with (or, when no key does, comes after) `prefix`.
  // kEndOfIndex when no entry is at or after it. The position moves only on success.
  Status SeekFirstAtOrAfter(std::string_view prefix, std::string& key, uint32_t& record);
  // The entry after this handle's position; kNoPosition when none was found yet.
  Status Next(std::string& key, uint32_t& record);
  // Commits the last seek as this handle's position (the caller accepts the entry).
  void AcceptSeek();
  // The record of the entry after the one the last Next found, when its leaf held it; 0
  // otherwise. Only a hint of what a walk reads next: the tree may change before then.
  uint32_t FollowingRecord() const { return following_[0]; }
  // The record of the entry after that one, on the same terms.
  uint32_t SecondFollowingRecord() const { return following_[1]; }

  // `key` is exactly the key length here.
  Status Insert(std::string_view key, uint32_t record);
  Status Remove(std::string_view key, uint32_t record);

  // The tree's levels (1 for a single leaf), for the benchmark; 0 when unknown.
  int Height() const { return height_; }

 private:
  struct Step {
    uint32_t block;
    int index;
  };
  struct Target {
    std::string_view key;  // compared over its own length
    uint32_t record;       // for a leaf entry with an equal key
    bool strict;           // record above `record` (else at or above)
  };
  class Op;

  Status Corrupt(const char* unit, uint64_t number, const std::string& check) const;
  Status ReadHeader();
  Status Fetch(uint32_t number, BlockRef& ref);
  Status FetchLeaf(uint32_t number);
  Status CheckBlock(CachedBlock* block) const;
  Status DescendTo(const Target& t, std::vector<Step>& path, bool& atEnd);
  Status DescendLeftmost(uint32_t block, std::vector<Step>& path, bool& atEnd);
  Status Advance(std::vector<Step>& path, bool& atEnd);
  Status SkipTo(const Target& t, std::vector<Step>& path, bool& atEnd);
  Status EntryAt(const std::vector<Step>& path, std::string& key, uint32_t& record);
  bool Satisfies(const uint8_t* entry, const Target& t) const;
  int FirstSatisfying(const uint8_t* block, int from, int n, const Target& t) const;
  Status HighestSatisfies(uint32_t child, size_t depth, const Target& t, bool& satisfies);
  Status ChildFor(const uint8_t* block, int n, size_t depth, const Target& t, int& index);
  Status Seek(const Target& t, std::vector<Step>& path, bool& atEnd);
  Status WriteHeader();
  Status WriteBlock(CachedBlock* block);
  Status NewBlock(BlockRef& ref);
  Status Commit(NdxChange& change, bool add);
  void Abandon();
  Status InsertAt(std::vector<Step>& path, std::string_view key, uint32_t record, NdxChange& change);
  Status Promote(std::vector<Step>& path, size_t level, uint32_t old, const NdxEntry& separator, uint32_t upper,
                 NdxChange& change);
  Status PropagateMax(std::vector<Step>& path, size_t level, const NdxEntry& highest, NdxChange& change);
  Status RemoveAt(std::vector<Step>& path, NdxChange& change);
  Status RemoveChild(std::vector<Step>& path, size_t level, NdxChange& change);
  Status WalkAll();
  void Forget();

  static Status FlushHeader(void* tree);

  BlockFile file_;
  uint32_t fileId_ = 0;
  bool sole_ = false;           // this operation runs with the file taken over
  bool headerBehind_ = false;   // the change count on file lags the one here
  bool stale_ = false;          // read the header at the next operation, also when sole
  std::vector<uint32_t> freeBlocks_;  // left out of the tree by this handle's changes
  std::string expression_;
  int keyLength_ = 0;
  int entrySize_ = 0;
  int maxKeys_ = 0;
  uint8_t unique_ = 0;
  uint32_t root_ = 0;
  uint32_t nextFree_ = 0;
  uint32_t changeCount_ = 0;
  int height_ = 0;
  uint64_t budget_ = 0;  // block fetches left in this operation
  BlockRef leaf_;        // the leaf the last step ended on, during an operation
  std::vector<Step> path_;  // the path of the change under way

  // This handle's position and the path to it while the tree has not changed.
  bool hasPosition_ = false;
  std::string posKey_;
  uint32_t posRecord_ = 0;
  std::vector<Step> posPath_;
  uint32_t posChangeCount_ = 0;
  bool posPathValid_ = false;
  uint32_t following_[2] = {};  // see FollowingRecord
  std::vector<Step> nextPath_;  // Next's working path
  // The last seek's result, until accepted.
  std::string seekKey_;
  uint32_t seekRecord_ = 0;
  std::vector<Step> seekPath_;
};

}  // namespace dbase
