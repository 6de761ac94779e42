// An index written whole, bottom up, from keys gathered first: for an index that a program
// builds over a data file and throws away again, where adding key by key would split and
// rewrite blocks all the time. The keys are sorted (equal keys by record number, as the
// tree keeps them), the leaves are written full from the left, then each level of inner
// blocks over the one below, the root last, in one sequential pass; the file has the same
// header, block and entry layout as one the tree filled key by key (ndx_tree.h), and walks
// give the same entries in the same order.
//
// The file is written as a whole, not change by change: a program stopped while writing
// leaves a damaged index. Only for indexes that are made again before each use.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/status.h"

namespace dbase {

class SequentialBlocks;

class NdxBulk {
 public:
  explicit NdxBulk(int keyLength);

  int KeyLength() const { return keyLength_; }
  size_t Count() const { return records_.size(); }

  // Adds `key` (padded with blanks to the key length) for `recordNumber` (1 or more);
  // kKeyTooLong for a longer key, kBadRecordNumber for record 0. The same key for the same
  // record twice is kept once.
  Status Add(std::string_view key, uint32_t recordNumber);

  // Writes the index `name` (replacing what the file held) with every key added, sorted,
  // under the file's header lock and the library's lock, and flushes it to disk unless
  // `scratch` (an index thrown away when the program ends). The change count goes on from
  // the file's, so that handles that cached blocks of it drop them.
  Status Write(const std::string& name, std::string_view expression, bool scratch = false);

  // The keys in index order with their records: what a walk of the written file gives.
  std::vector<std::pair<std::string, uint32_t>> Sorted();
  // The records alone in that order.
  std::vector<uint32_t> SortedRecords();

 private:
  void Sort();
  std::vector<size_t> WriteLeaves(SequentialBlocks& out, size_t leaves, size_t entrySize) const;
  void WriteInnerLevels(SequentialBlocks& out, const std::vector<size_t>& levels, std::vector<size_t> highest,
                        size_t entrySize) const;

  int keyLength_;
  std::string keys_;               // Count() keys of keyLength_ bytes, in the order added
  std::vector<uint32_t> records_;  // the record of each key
  std::vector<uint32_t> order_;    // positions of the keys, sorted
  bool sorted_ = false;
};

}  // namespace dbase
