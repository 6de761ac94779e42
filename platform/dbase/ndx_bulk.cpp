// The bottom-up index writer (see ndx_bulk.h).
#include "platform/dbase/ndx_bulk.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/dbase/block_cache.h"
#include "platform/dbase/block_file.h"
#include "platform/dbase/ndx_header.h"
#include "platform/pc/little_endian.h"

namespace dbase {
namespace {

constexpr size_t kChunkBlocks = 512;  // blocks gathered for one write (256 KB)

using pc::Put16;
using pc::Put32;

}  // namespace

// The blocks of the file in order, gathered into large writes.
class SequentialBlocks {
 public:
  explicit SequentialBlocks(BlockFile& file) : file_(file), chunk_(kChunkBlocks * kBlockSize) {}
  // The next block, zeroed, to fill before the next call.
  uint8_t* Next() {
    if (used_ == kChunkBlocks) Flush();
    uint8_t* block = chunk_.data() + used_++ * kBlockSize;
    std::memset(block, 0, kBlockSize);
    return block;
  }
  Status Flush() {
    if (used_ > 0 && status_ == kOk) status_ = file_.WriteAt(offset_, chunk_.data(), used_ * kBlockSize);
    offset_ += used_ * kBlockSize;
    used_ = 0;
    return status_;
  }

 private:
  BlockFile& file_;
  std::vector<uint8_t> chunk_;
  size_t used_ = 0;
  uint64_t offset_ = 0;
  Status status_ = kOk;
};

namespace {

// Item i of `count` spread evenly over `blocks` blocks: the first item of block b.
size_t FirstOf(size_t b, size_t count, size_t blocks) { return count * b / blocks; }

// A key to sort: its first sixteen deciding bytes as two numbers, and where it was added.
struct SortItem {
  uint64_t high, low;
  uint32_t position;
};

// Byte `digit` (0 to 15, the most significant first) of an item's two numbers.
unsigned DigitOf(const SortItem& item, int digit) {
  const uint64_t word = digit < 8 ? item.high : item.low;
  return static_cast<unsigned>(word >> (56 - 8 * (digit % 8))) & 0xFFu;
}

// Sorts `n` items that agree in their digits before `digit`: spread by one digit at a time
// into buckets (through `scratch`, as long), each bucket sorted on by the next digit, and
// a bucket of a few items, or of items alike in all sixteen, by `less`. A pass over the
// items a digit in place of the many mispredicted comparisons of a comparison sort.
template <class Less>
void SortByDigits(SortItem* items, SortItem* scratch, size_t n, int digit, const Less& less) {
  constexpr size_t kFew = 48;
  for (; n >= kFew && digit < 16; ++digit) {
    size_t count[256] = {};
    for (size_t i = 0; i < n; ++i) ++count[DigitOf(items[i], digit)];
    if (count[DigitOf(items[0], digit)] == n) continue;  // every item holds the same byte here
    size_t start[256];
    for (size_t b = 0, at = 0; b < 256; at += count[b++]) start[b] = at;
    size_t next[256];
    std::copy(std::begin(start), std::end(start), std::begin(next));
    for (size_t i = 0; i < n; ++i) scratch[next[DigitOf(items[i], digit)]++] = items[i];
    std::copy(scratch, scratch + n, items);
    for (size_t b = 0; b < 256; ++b)
      if (count[b] > 1) SortByDigits(items + start[b], scratch + start[b], count[b], digit + 1, less);
    return;
  }
  std::sort(items, items + n, less);
}

}  // namespace

NdxBulk::NdxBulk(int keyLength) : keyLength_(keyLength) {}

Status NdxBulk::Add(std::string_view key, uint32_t recordNumber) {
  if (recordNumber == 0) return kBadRecordNumber;
  if (key.size() > static_cast<size_t>(keyLength_)) return kKeyTooLong;
  keys_.append(key);
  keys_.append(static_cast<size_t>(keyLength_) - key.size(), ' ');
  records_.push_back(recordNumber);
  sorted_ = false;
  return kOk;
}

void NdxBulk::Sort() {
  if (sorted_) return;
  const size_t length = static_cast<size_t>(keyLength_);
  const char* keys = keys_.data();
  const size_t n = records_.size();
  // Keys of one index are mostly alike byte for byte ("VENDOR 12      CATEGORY 3 ..."): a
  // place where every key holds the same byte never decides an order, so the keys are
  // compared on the places where they differ only, the first sixteen of them read as two
  // numbers, which decide most comparisons.
  std::vector<uint8_t> differs(length, 0);
  for (size_t i = 1; i < n; ++i) {
    const char* key = keys + i * length;
    for (size_t j = 0; j < length; ++j) differs[j] |= key[j] != keys[j];
  }
  std::vector<size_t> places;
  for (size_t j = 0; j < length; ++j)
    if (differs[j]) places.push_back(j);
  const size_t m = places.size();
  const size_t tail = m > 16 ? m - 16 : 0;
  std::string rest(n * tail, '\0');  // each key's places after the sixteenth, in a row
  std::vector<SortItem> items(n);
  for (size_t i = 0; i < n; ++i) {
    const char* key = keys + i * length;
    uint64_t word[2] = {0, 0};
    for (size_t k = 0; k < 16; ++k) word[k / 8] = (word[k / 8] << 8) | (k < m ? static_cast<uint8_t>(key[places[k]]) : 0u);
    for (size_t k = 16; k < m; ++k) rest[i * tail + k - 16] = key[places[k]];
    items[i] = {word[0], word[1], static_cast<uint32_t>(i)};
  }
  const char* more = rest.data();
  std::vector<SortItem> scratch(n);
  SortByDigits(items.data(), scratch.data(), n, 0, [&](const SortItem& a, const SortItem& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    const int c = tail == 0 ? 0 : std::memcmp(more + a.position * tail, more + b.position * tail, tail);
    return c != 0 ? c < 0 : records_[a.position] < records_[b.position];
  });
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) order_[i] = items[i].position;
  order_.erase(std::unique(order_.begin(), order_.end(),
                           [&](uint32_t a, uint32_t b) {
                             return records_[a] == records_[b] &&
                                    std::memcmp(keys + a * length, keys + b * length, length) == 0;
                           }),
               order_.end());
  sorted_ = true;
}

std::vector<std::pair<std::string, uint32_t>> NdxBulk::Sorted() {
  Sort();
  std::vector<std::pair<std::string, uint32_t>> out;
  out.reserve(order_.size());
  const size_t length = static_cast<size_t>(keyLength_);
  for (uint32_t i : order_) out.emplace_back(keys_.substr(i * length, length), records_[i]);
  return out;
}

std::vector<uint32_t> NdxBulk::SortedRecords() {
  Sort();
  std::vector<uint32_t> out(order_.size());
  for (size_t i = 0; i < order_.size(); ++i) out[i] = records_[order_[i]];
  return out;
}

namespace {

// The blocks of each level, leaves first: every block of a level as full as the level's
// count allows (an inner block holds maxKeys keys and one child more).
std::vector<size_t> LevelSizes(size_t keys, size_t maxKeys) {
  std::vector<size_t> levels{std::max<size_t>(1, (keys + maxKeys - 1) / maxKeys)};
  while (levels.back() > 1) levels.push_back((levels.back() + maxKeys) / (maxKeys + 1));
  return levels;
}

}  // namespace

// The leaves, the keys spread evenly over them; for each leaf, the position (in order_) of
// its highest key.
std::vector<size_t> NdxBulk::WriteLeaves(SequentialBlocks& out, size_t leaves, size_t entrySize) const {
  const size_t length = static_cast<size_t>(keyLength_);
  const size_t n = order_.size();
  std::vector<size_t> highest(leaves);
  for (size_t b = 0; b < leaves; ++b) {
    uint8_t* d = out.Next();
    const size_t from = FirstOf(b, n, leaves), to = FirstOf(b + 1, n, leaves);
    Put16(d, static_cast<uint16_t>(to - from));
    for (size_t i = from; i < to; ++i) {
      uint8_t* e = d + 4 + (i - from) * entrySize;
      Put32(e + 4, records_[order_[i]]);
      std::memcpy(e + 8, keys_.data() + order_[i] * length, length);
    }
    highest[b] = to > from ? to - 1 : 0;
  }
  return highest;
}

// The inner levels over the leaves: an entry per child but the last, keyed by the child's
// highest key; the last child after the counted entries. Children are numbered in the
// order the levels are written, the leaves from block 1.
void NdxBulk::WriteInnerLevels(SequentialBlocks& out, const std::vector<size_t>& levels, std::vector<size_t> highest,
                               size_t entrySize) const {
  const size_t length = static_cast<size_t>(keyLength_);
  uint32_t firstChild = 1;
  for (size_t level = 1; level < levels.size(); ++level) {
    const size_t children = levels[level - 1];
    std::vector<size_t> above(levels[level]);
    for (size_t b = 0; b < levels[level]; ++b) {
      uint8_t* d = out.Next();
      const size_t from = FirstOf(b, children, levels[level]), to = FirstOf(b + 1, children, levels[level]);
      Put16(d, static_cast<uint16_t>(to - from - 1));
      for (size_t c = from; c + 1 < to; ++c) {
        uint8_t* e = d + 4 + (c - from) * entrySize;
        Put32(e, firstChild + static_cast<uint32_t>(c));
        std::memcpy(e + 8, keys_.data() + order_[highest[c]] * length, length);
      }
      Put32(d + 4 + (to - from - 1) * entrySize, firstChild + static_cast<uint32_t>(to - 1));
      above[b] = highest[to - 1];
    }
    firstChild += static_cast<uint32_t>(children);
    highest = std::move(above);
  }
}

Status NdxBulk::Write(const std::string& name, std::string_view expression, bool scratch) {
  if (keyLength_ < 1 || keyLength_ > kMaxKeyLength) return kBadParameter;
  if (expression.empty() || expression.size() >= kNdxExpressionBytes) return kBadParameter;
  Sort();
  NdxHeader header = NdxHeader::For(expression, keyLength_);
  const std::vector<size_t> levels = LevelSizes(order_.size(), static_cast<size_t>(header.maxKeys));
  size_t total = 0;
  for (size_t count : levels) total += count;
  if (total >= UINT32_MAX) return kDiskFull;
  header.root = static_cast<uint32_t>(total);  // the root is the last block
  header.nextFree = static_cast<uint32_t>(total + 1);
  auto guard = LibraryLock();
  return WriteWholeIndex(name, header, scratch, [&](BlockFile& file, const NdxHeader& h) {
    SequentialBlocks out(file);
    h.Encode(out.Next());
    const size_t entrySize = static_cast<size_t>(h.entrySize);
    WriteInnerLevels(out, levels, WriteLeaves(out, levels[0], entrySize), entrySize);
    return out.Flush();
  });
}

}  // namespace dbase
