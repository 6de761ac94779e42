// The .NDX B-tree (see ndx_tree.h).
#include "platform/dbase/ndx_tree.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dbase/lock_bytes.h"
#include "platform/pc/little_endian.h"

namespace dbase {
namespace {

constexpr size_t kMaxDepth = 32;      // a deeper descent means a cycle or a damaged tree
// Block fetches one operation may make per block of the file: a walk over every leaf
// fetches each leaf and, on the way, its ancestors again; more than this means a cycle.
constexpr uint64_t kBudgetPerBlock = 4;

using pc::Get16;
using pc::Get32;
using pc::Put16;
using pc::Put32;

std::string Normalized(std::string_view expression) {
  std::string out;
  for (char c : expression) {
    if (c != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

// A stored key against a target over the target's own length.
int ComparePrefix(const uint8_t* key, std::string_view target) {
  return target.empty() ? 0 : std::memcmp(key, target.data(), target.size());
}

}  // namespace

// An entry as the splits handle it.
struct NdxEntry {
  uint32_t child = 0;
  uint32_t record = 0;
  std::string key;
};
using Entry = NdxEntry;

// One operation on the tree: holds the header lock and has re-read the header.
class NdxTree::Op {
 public:
  Op(NdxTree& tree, bool exclusive) : tree_(tree) {
    const auto kind = exclusive ? BlockFile::LockKind::kExclusive : BlockFile::LockKind::kShared;
    status_ = tree.file_.BeginOp(lock_bytes::kIndexHeader, lock_bytes::kIndexHeaderLength, kind, mode_);
    if (status_ != kOk) return;
    locked_ = true;
    tree.sole_ = mode_ != BlockFile::OpMode::kShared;
    if (mode_ != BlockFile::OpMode::kSole || tree.stale_) status_ = tree.ReadHeader();
    tree.budget_ = kBudgetPerBlock * uint64_t{tree.nextFree_} + 64;
  }
  ~Op() {
    tree_.leaf_.Reset();
    if (locked_) tree_.file_.EndOp(lock_bytes::kIndexHeader, lock_bytes::kIndexHeaderLength, mode_);
  }
  Op(const Op&) = delete;
  Op& operator=(const Op&) = delete;
  Status status() const { return status_; }

 private:
  NdxTree& tree_;
  Status status_ = kOk;
  bool locked_ = false;
  BlockFile::OpMode mode_ = BlockFile::OpMode::kShared;
};

// The blocks one change touches, written in a safe order when it is done.
struct NdxChange {
  std::vector<BlockRef> fresh;                        // new blocks, in allocation order
  std::vector<std::pair<size_t, BlockRef>> changed;   // existing blocks with their level
  std::vector<uint32_t> abandoned;                    // blocks no longer in the tree once done
  bool header = false;                                // the root changes
  uint32_t nextFreeBefore = 0;
  explicit NdxChange(uint32_t nextFree) : nextFreeBefore(nextFree) { changed.reserve(8); }
  void Changed(size_t level, BlockRef ref) {
    for (auto& c : changed) {
      if (c.second.get() == ref.get()) return;
    }
    changed.emplace_back(level, std::move(ref));
  }
};

NdxTree::~NdxTree() { Close(); }

Status NdxTree::Create(const std::string& name, std::string_view expression, int keyLength) {
  if (keyLength < 1 || keyLength > kMaxKeyLength) return kBadParameter;
  if (expression.empty() || expression.size() >= kNdxExpressionBytes) return kBadParameter;
  NdxHeader header = NdxHeader::For(expression, keyLength);
  header.root = 1;  // an empty leaf
  header.nextFree = 2;
  return WriteWholeIndex(name, header, false, [](BlockFile& file, const NdxHeader& h) {
    uint8_t bytes[2 * kBlockSize] = {};
    h.Encode(bytes);
    return file.WriteAt(0, bytes, sizeof bytes);
  });
}

Status NdxTree::Open(const std::string& name, bool writable, std::string_view expression,
                     int keyLength, bool checkTree) {
  Close();
  if (Status s = file_.Open(name, writable); s != kOk) return s;
  uint64_t size = 0;
  if (Status s = file_.Size(size); s != kOk) return s;
  uint8_t head[kBlockSize];
  if (size < 2 * kBlockSize) return Damage(kNotIndex, file_.Path(), "", 0, "shorter than two blocks");
  if (Status s = file_.ReadAt(0, head, kBlockSize); s != kOk) {
    return Damage(s == kIoError ? kIoError : s, file_.Path(), "block", 0, "header read failed");
  }
  const NdxHeader header = NdxHeader::Decode(head);
  keyLength_ = header.keyLength;
  maxKeys_ = header.maxKeys;
  entrySize_ = header.entrySize;
  unique_ = header.unique;
  if (keyLength_ < 1 || keyLength_ > kMaxKeyLength || entrySize_ != NdxEntrySize(keyLength_) || maxKeys_ < 3 ||
      maxKeys_ > NdxMaxKeys(keyLength_)) {
    return Damage(kNotIndex, file_.Path(), "block", 0, "key length, entry size or keys per block");
  }
  expression_ = header.expression;
  if (header.keyType != 0 || keyLength_ != keyLength || Normalized(expression_) != Normalized(expression)) {
    return kKeyMismatch;
  }
  file_.SetBeforeSharing(&NdxTree::FlushHeader, this);
  fileId_ = BlockCache::Instance().NewFileId();
  root_ = nextFree_ = changeCount_ = 0;
  headerBehind_ = false;
  height_ = 0;
  hasPosition_ = posPathValid_ = false;
  Op op(*this, false);
  if (op.status() != kOk) return op.status();
  if (!checkTree) return kOk;
  if (nextFree_ <= kWholeCheckBlocks) return WalkAll();
  BlockRef root;
  return Fetch(root_, root);
}

Status NdxTree::Close() {
  Status s = file_.IsOpen() ? FlushHeader(this) : kOk;
  Forget();
  hasPosition_ = false;
  Status closed = file_.Close();
  return s != kOk ? s : closed;
}

Status NdxTree::FlushHeader(void* context) {
  auto* tree = static_cast<NdxTree*>(context);
  if (!tree->headerBehind_) return kOk;
  tree->headerBehind_ = false;
  return tree->WriteHeader();
}

void NdxTree::Forget() {
  if (fileId_ != 0) BlockCache::Instance().DropFile(fileId_);
  height_ = 0;
  posPathValid_ = false;
}

Status NdxTree::Corrupt(const char* unit, uint64_t number, const std::string& check) const {
  return Damage(kIndexCorrupt, file_.Path(), unit, number, check);
}

Status NdxTree::ReadHeader() {
  uint8_t head[kNdxHeaderFields];
  if (Status s = file_.ReadAt(0, head, sizeof head); s != kOk) {
    return s == kIoError ? Damage(kIoError, file_.Path(), "block", 0, "header read failed") : s;
  }
  if (Get16(head + 12) != keyLength_ || Get16(head + 14) != maxKeys_ || Get16(head + 18) != entrySize_) {
    return Corrupt("block", 0, "key length or entry size changed");
  }
  const uint32_t root = Get32(head), nextFree = Get32(head + 4), changeCount = Get32(head + 8);
  stale_ = false;
  if (root == root_ && nextFree == nextFree_ && changeCount == changeCount_) return kOk;
  Forget();
  freeBlocks_.clear();  // another handle changed the tree: what it uses is not known here
  root_ = root;
  nextFree_ = nextFree;
  changeCount_ = changeCount;
  uint64_t size = 0;
  if (Status s = file_.Size(size); s != kOk) return s;
  const char* check = nullptr;
  if (nextFree_ < 2 || uint64_t{nextFree_} * kBlockSize > size + kBlockSize - 1) {
    check = "next free block beyond the file";
  } else if (root_ < 1 || root_ >= nextFree_) {
    check = "root block out of range";
  }
  if (check) {
    root_ = nextFree_ = 0;  // read it again next time
    stale_ = true;
    return Corrupt("block", 0, check);
  }
  return kOk;
}

Status NdxTree::CheckBlock(CachedBlock* block) const {
  const uint8_t* d = block->data;
  const int n = Get16(d);
  const uint32_t number = block->number;
  if (n > maxKeys_) return Corrupt("block", number, "key count " + std::to_string(n) + " beyond a block");
  const bool leaf = Get32(d + 4) == 0;
  const size_t k = static_cast<size_t>(keyLength_);
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = d + 4 + i * entrySize_;
    const uint32_t child = Get32(e);
    if (leaf && child != 0) return Corrupt("block", number, "leaf entry with a child");
    if (leaf && Get32(e + 4) == 0) return Corrupt("block", number, "leaf entry with record number 0");
    if (!leaf && (child >= nextFree_ || child == number)) {
      return Corrupt("block", number, "child block " + std::to_string(child) + " out of range");
    }
    if (i > 0 && std::memcmp(e - entrySize_ + 8, e + 8, k) > 0) return Corrupt("block", number, "keys out of order");
  }
  if (!leaf) {
    const uint32_t last = Get32(d + 4 + n * entrySize_);
    if (last == 0 || last >= nextFree_ || last == number) {
      return Corrupt("block", number, "last child block " + std::to_string(last) + " out of range");
    }
  }
  return kOk;
}

Status NdxTree::Fetch(uint32_t number, BlockRef& ref) {
  if (number == 0 || number >= nextFree_) {
    return Corrupt("block", number, "block number beyond the next free block " + std::to_string(nextFree_));
  }
  if (budget_ == 0) return Corrupt("block", number, "more blocks visited than the file holds (a cycle)");
  --budget_;
  CachedBlock* b = nullptr;
  if (Status s = BlockCache::Instance().Fetch(fileId_, number, file_, b); s != kOk) {
    if (s != kIoError) return s;
    uint64_t size = 0;  // a block cut short is damage; a block that cannot be read is not
    if (file_.Size(size) == kOk && (uint64_t{number} + 1) * kBlockSize > size) {
      return Corrupt("block", number, "block cut short by the file's end");
    }
    return Damage(kIoError, file_.Path(), "block", number, "read failed");
  }
  ref = BlockRef(b);
  if (!b->checked) {
    if (Status s = CheckBlock(b); s != kOk) return s;
    b->checked = true;
  }
  return kOk;
}

// The leaf into leaf_, unless it is there already.
Status NdxTree::FetchLeaf(uint32_t number) {
  if (leaf_.get() && leaf_->number == number && leaf_->file == fileId_) return kOk;
  leaf_.Reset();
  return Fetch(number, leaf_);
}

// Whether a leaf entry is at or after the target.
bool NdxTree::Satisfies(const uint8_t* entry, const Target& t) const {
  int c = ComparePrefix(entry + 8, t.key);
  if (c != 0) return c > 0;
  const uint32_t record = Get32(entry + 4);
  return t.strict ? record > t.record : record >= t.record;
}

// Whether the highest entry under `child` is at or after the target: its rightmost leaf's
// last entry decides. An empty leaf (left by a program stopped inside a delete) counts as
// at or after, so that the search goes there and walks on.
Status NdxTree::HighestSatisfies(uint32_t child, size_t depth, const Target& t, bool& satisfies) {
  for (;;) {
    if (depth >= kMaxDepth) return Corrupt("block", child, "tree deeper than it can be (a cycle)");
    BlockRef ref;
    if (Status s = Fetch(child, ref); s != kOk) return s;
    const uint8_t* d = ref.data();
    const int n = Get16(d);
    ++depth;
    if (Get32(d + 4) != 0) {
      child = Get32(d + 4 + n * entrySize_);
      continue;
    }
    if (height_ != 0 && static_cast<int>(depth) != height_) return Corrupt("block", child, "leaves at different depths");
    satisfies = n == 0 || Satisfies(d + 4 + (n - 1) * entrySize_, t);
    return kOk;
  }
}

// The child of an inner block at `depth` to search for the target: the first whose highest
// entry is at or after it. Inner entries hold the highest key of their child but, as the
// format has it, no record number: within a run of children that end with the target's
// key, the children's highest record numbers are looked up, by halves.
Status NdxTree::ChildFor(const uint8_t* d, int n, size_t depth, const Target& t, int& index) {
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (ComparePrefix(d + 4 + mid * entrySize_ + 8, t.key) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  index = lo;
  const bool anyRecord = !t.strict && t.record <= 1;
  if (anyRecord || t.key.size() != static_cast<size_t>(keyLength_)) return kOk;
  int end = lo;  // children [lo, end) end with the target's key
  while (end < n && ComparePrefix(d + 4 + end * entrySize_ + 8, t.key) == 0) ++end;
  if (end == lo) return kOk;
  bool last = false;  // records usually grow: the run's last child is tried first
  if (Status s = HighestSatisfies(Get32(d + 4 + (end - 1) * entrySize_), depth, t, last); s != kOk) return s;
  if (!last) {
    index = end;
    return kOk;
  }
  hi = end - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    bool at = false;
    if (Status s = HighestSatisfies(Get32(d + 4 + mid * entrySize_), depth, t, at); s != kOk) return s;
    if (at) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  index = lo;
  return kOk;
}

// The first of a leaf's entries from `from` to `n` that is at or after the target, `n` when
// none is (entries are in key and record order).
int NdxTree::FirstSatisfying(const uint8_t* d, int from, int n, const Target& t) const {
  int lo = from, hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (Satisfies(d + 4 + mid * entrySize_, t)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

Status NdxTree::DescendTo(const Target& t, std::vector<Step>& path, bool& atEnd) {
  path.clear();
  uint32_t number = root_;
  for (;;) {
    if (path.size() >= kMaxDepth) return Corrupt("block", number, "tree deeper than it can be (a cycle)");
    BlockRef ref;
    if (Status s = Fetch(number, ref); s != kOk) return s;
    const uint8_t* d = ref.data();
    const int n = Get16(d);
    if (Get32(d + 4) != 0) {  // inner block
      int i = 0;
      if (Status s = ChildFor(d, n, path.size() + 1, t, i); s != kOk) return s;
      path.push_back({number, i});
      number = Get32(d + 4 + i * entrySize_);
      continue;
    }
    const int i = FirstSatisfying(d, 0, n, t);
    const int depth = static_cast<int>(path.size()) + 1;
    if (height_ == 0) height_ = depth;
    if (depth != height_) return Corrupt("block", number, "leaves at different depths");
    path.push_back({number, i});
    leaf_ = std::move(ref);
    return SkipTo(t, path, atEnd);
  }
}

Status NdxTree::DescendLeftmost(uint32_t number, std::vector<Step>& path, bool& atEnd) {
  for (;;) {
    if (path.size() >= kMaxDepth) return Corrupt("block", number, "tree deeper than it can be (a cycle)");
    BlockRef ref;
    if (Status s = Fetch(number, ref); s != kOk) return s;
    path.push_back({number, 0});
    if (Get32(ref.data() + 4) == 0) {
      if (height_ == 0) height_ = static_cast<int>(path.size());
      if (static_cast<int>(path.size()) != height_) return Corrupt("block", number, "leaves at different depths");
      leaf_ = std::move(ref);
      atEnd = false;
      return kOk;
    }
    number = Get32(ref.data() + 4);
  }
}

// Moves to the first entry of the next leaf; at the last leaf sets atEnd and leaves the
// path where it was.
Status NdxTree::Advance(std::vector<Step>& path, bool& atEnd) {
  std::vector<Step> p = path;
  p.pop_back();
  while (!p.empty()) {
    BlockRef ref;
    if (Status s = Fetch(p.back().block, ref); s != kOk) return s;
    if (p.back().index < Get16(ref.data())) {
      ++p.back().index;
      const uint32_t child = Get32(ref.data() + 4 + p.back().index * entrySize_);
      if (Status s = DescendLeftmost(child, p, atEnd); s != kOk) return s;
      path = std::move(p);
      return kOk;
    }
    p.pop_back();
  }
  atEnd = true;
  return kOk;
}

// From the path's leaf position on, the first entry that satisfies the target. Entries
// before it are passed over: an index written elsewhere may not say in its inner blocks
// which of a run of equal keys each child ends with, so the search may start early.
Status NdxTree::SkipTo(const Target& t, std::vector<Step>& path, bool& atEnd) {
  for (;;) {
    if (Status s = FetchLeaf(path.back().block); s != kOk) return s;
    const uint8_t* d = leaf_.data();
    const int n = Get16(d);
    int& i = path.back().index;
    i = FirstSatisfying(d, i, n, t);
    if (i < n) {
      atEnd = false;
      return kOk;
    }
    if (Status s = Advance(path, atEnd); s != kOk || atEnd) return s;
  }
}

Status NdxTree::Seek(const Target& t, std::vector<Step>& path, bool& atEnd) {
  return DescendTo(t, path, atEnd);
}

Status NdxTree::EntryAt(const std::vector<Step>& path, std::string& key, uint32_t& record) {
  if (Status s = FetchLeaf(path.back().block); s != kOk) return s;
  const uint8_t* e = leaf_.data() + 4 + path.back().index * entrySize_;
  key.assign(reinterpret_cast<const char*>(e + 8), static_cast<size_t>(keyLength_));
  record = Get32(e + 4);
  return kOk;
}

Status NdxTree::SeekFirstAtOrAfter(std::string_view prefix, std::string& key, uint32_t& record) {
  Op op(*this, false);
  if (op.status() != kOk) return op.status();
  bool atEnd = false;
  if (Status s = Seek({prefix, 0, false}, seekPath_, atEnd); s != kOk) return s;
  if (atEnd) return kEndOfIndex;
  if (Status s = EntryAt(seekPath_, seekKey_, seekRecord_); s != kOk) return s;
  key = seekKey_;
  record = seekRecord_;
  return kOk;
}

void NdxTree::AcceptSeek() {
  hasPosition_ = true;
  posKey_ = seekKey_;
  posRecord_ = seekRecord_;
  posPath_ = seekPath_;
  posChangeCount_ = changeCount_;
  posPathValid_ = true;
}

Status NdxTree::Next(std::string& key, uint32_t& record) {
  if (!hasPosition_) return kNoPosition;
  Op op(*this, false);
  if (op.status() != kOk) return op.status();
  const Target after{posKey_, posRecord_, true};
  std::vector<Step>& path = nextPath_;  // its room is kept from one step to the next
  bool atEnd = false;
  Status s = kOk;
  if (posPathValid_ && posChangeCount_ == changeCount_) {
    path = posPath_;
    ++path.back().index;
    s = SkipTo(after, path, atEnd);
  } else {
    s = Seek(after, path, atEnd);
  }
  if (s != kOk) return s;
  if (atEnd) return kEndOfIndex;
  if (Status e = EntryAt(path, seekKey_, seekRecord_); e != kOk) return e;
  // EntryAt left the leaf in leaf_.
  following_[0] = following_[1] = 0;
  for (int i = 0, at = path.back().index + 1; i < 2 && at < Get16(leaf_.data()); ++i, ++at)
    following_[i] = Get32(leaf_.data() + 4 + at * entrySize_ + 4);
  std::swap(seekPath_, path);
  AcceptSeek();
  key = posKey_;
  record = posRecord_;
  return kOk;
}

Status NdxTree::WalkAll() {
  Op op(*this, false);
  if (op.status() != kOk) return op.status();
  std::vector<Step> path;
  bool atEnd = false;
  if (Status s = Seek({std::string_view(), 0, false}, path, atEnd); s != kOk) return s;
  std::string key;
  uint32_t record = 0;
  while (!atEnd) {
    budget_ = 2 * uint64_t{nextFree_} + 64;  // each step has the budget of one look-up
    if (Status s = EntryAt(path, key, record); s != kOk) return s;
    ++path.back().index;
    if (Status s = SkipTo({key, record, true}, path, atEnd); s != kOk) return s;
  }
  return kOk;
}

namespace {

std::vector<Entry> DecodeEntries(const uint8_t* d, int n, int entrySize, int keyLength) {
  std::vector<Entry> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = d + 4 + i * entrySize;
    out[static_cast<size_t>(i)] = {Get32(e), Get32(e + 4),
                                   std::string(reinterpret_cast<const char*>(e + 8), static_cast<size_t>(keyLength))};
  }
  return out;
}

// Writes entries and, for an inner block, the child after them; the rest is zeroed.
void EncodeEntries(const std::vector<Entry>& entries, uint32_t lastChild, uint8_t* d, int entrySize) {
  std::memset(d, 0, kBlockSize);
  Put16(d, static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* e = d + 4 + i * static_cast<size_t>(entrySize);
    Put32(e, entries[i].child);
    Put32(e + 4, entries[i].record);
    std::memcpy(e + 8, entries[i].key.data(), entries[i].key.size());
  }
  if (lastChild != 0) Put32(d + 4 + entries.size() * static_cast<size_t>(entrySize), lastChild);
}

}  // namespace

// A block for new contents: one that an earlier change of this handle left out of the
// tree, else the file's next.
Status NdxTree::NewBlock(BlockRef& ref) {
  uint32_t number = 0;
  while (!freeBlocks_.empty() && number == 0) {
    number = freeBlocks_.back();
    freeBlocks_.pop_back();
    if (number >= nextFree_ || number == root_) number = 0;
  }
  if (number == 0) {
    if (nextFree_ == UINT32_MAX) return kDiskFull;
    number = nextFree_++;
  }
  CachedBlock* b = BlockCache::Instance().Fresh(fileId_, number);
  b->checked = true;
  ref = BlockRef(b);
  return kOk;
}

Status NdxTree::WriteBlock(CachedBlock* block) {
  return file_.WriteAt(uint64_t{block->number} * kBlockSize, block->data, kBlockSize);
}

Status NdxTree::WriteHeader() {
  uint8_t h[12];
  Put32(h, root_);
  Put32(h + 4, nextFree_);
  Put32(h + 8, changeCount_);
  return file_.WriteAt(0, h, sizeof h);
}

// The order of the writes keeps a valid tree on the file after each one, holding every
// entry it held before. An add writes its new blocks first (nothing refers to them yet),
// then the header (it reserves them, or names a new root), then the one block that changed
// in place: a leaf that took the entry, or the lowest parent that took the new blocks in
// place of the old one. A delete writes from the leaf up: an inner key above a removed
// entry still bounds its child, and a child dropped from its parent is simply gone.
Status NdxTree::Commit(NdxChange& change, bool add) {
  ++changeCount_;
  for (BlockRef& ref : change.fresh) {
    if (Status s = WriteBlock(ref.get()); s != kOk) return s;
  }
  // With the file taken over nobody else caches its blocks: the change count alone may
  // wait until the file is given back or closed.
  const bool header = !sole_ || change.header || nextFree_ != change.nextFreeBefore;
  headerBehind_ = !header;
  if (add && header) {
    if (Status s = WriteHeader(); s != kOk) return s;
  }
  std::sort(change.changed.begin(), change.changed.end(),
            [add](const auto& a, const auto& b) { return add ? a.first < b.first : a.first > b.first; });
  for (auto& c : change.changed) {
    if (Status s = WriteBlock(c.second.get()); s != kOk) return s;
  }
  if (!add && header) {
    if (Status s = WriteHeader(); s != kOk) return s;
  }
  freeBlocks_.insert(freeBlocks_.end(), change.abandoned.begin(), change.abandoned.end());
  return kOk;
}

Status NdxTree::InsertAt(std::vector<Step>& path, std::string_view key, uint32_t record, NdxChange& change) {
  const size_t level = path.size() - 1;
  if (Status s = FetchLeaf(path.back().block); s != kOk) return s;
  BlockRef leaf(leaf_.get());
  ++leaf->pins;  // a pin of its own for the change
  uint8_t* d = leaf.data();
  const int n = Get16(d);
  const int p = path.back().index;
  if (n < maxKeys_) {
    std::memmove(d + 4 + (p + 1) * entrySize_, d + 4 + p * entrySize_, static_cast<size_t>((n - p) * entrySize_));
    uint8_t* e = d + 4 + p * entrySize_;
    std::memset(e, 0, static_cast<size_t>(entrySize_));
    Put32(e + 4, record);
    std::memcpy(e + 8, key.data(), key.size());
    Put16(d, static_cast<uint16_t>(n + 1));
    change.Changed(level, std::move(leaf));
    return kOk;
  }
  // A full leaf is not written over: its entries go to new blocks, and the parent switches
  // to them. Keys arriving in order fill blocks: an entry past the end starts a new block
  // and the full one stays as it is.
  std::vector<Entry> entries = DecodeEntries(d, n, entrySize_, keyLength_);
  entries.insert(entries.begin() + p, Entry{0, record, std::string(key)});
  const size_t m = p == n ? static_cast<size_t>(n) : static_cast<size_t>(n + 1) / 2;
  std::vector<Entry> upper(entries.begin() + static_cast<long>(m), entries.end());
  entries.resize(m);
  const uint32_t old = leaf->number;
  uint32_t lower = old;
  if (p != n) {
    BlockRef fresh;
    if (Status s = NewBlock(fresh); s != kOk) return s;
    EncodeEntries(entries, 0, fresh.data(), entrySize_);
    lower = fresh->number;
    change.fresh.push_back(std::move(fresh));
    change.abandoned.push_back(old);
  }
  BlockRef fresh;
  if (Status s = NewBlock(fresh); s != kOk) return s;
  EncodeEntries(upper, 0, fresh.data(), entrySize_);
  const uint32_t upperNumber = fresh->number;
  change.fresh.push_back(std::move(fresh));
  const Entry separator{lower, 0, entries.back().key};
  return Promote(path, level, old, separator, upperNumber, change);
}

// The block `old` at path[level] gave way to `separator.child` (its lower entries, ending
// with the separator's key) and `upper` (the rest): the parent's entry for it
// goes to `upper`, and the lower block gets an entry of its own before it. A parent that
// overflows is not written over either.
Status NdxTree::Promote(std::vector<Step>& path, size_t level, uint32_t old, const Entry& separator, uint32_t upper,
                        NdxChange& change) {
  if (level == 0) {
    BlockRef root;
    if (Status s = NewBlock(root); s != kOk) return s;
    EncodeEntries({separator}, upper, root.data(), entrySize_);
    root_ = root->number;
    change.fresh.push_back(std::move(root));
    change.header = true;
    if (height_ != 0) ++height_;
    return kOk;
  }
  const size_t pl = level - 1;
  BlockRef parent;
  if (Status s = Fetch(path[pl].block, parent); s != kOk) return s;
  uint8_t* d = parent.data();
  const int n = Get16(d);
  const size_t q = static_cast<size_t>(path[pl].index);
  std::vector<Entry> keys = DecodeEntries(d, n, entrySize_, keyLength_);
  std::vector<uint32_t> children;
  for (const Entry& e : keys) children.push_back(e.child);
  children.push_back(Get32(d + 4 + n * entrySize_));
  if (q >= children.size() || children[q] != old) {
    return Corrupt("block", parent->number, "parent does not name the block it leads to");
  }
  children[q] = upper;
  children.insert(children.begin() + static_cast<long>(q), separator.child);
  keys.insert(keys.begin() + static_cast<long>(q), separator);
  const size_t total = keys.size();
  auto encode = [&](size_t from, size_t to, uint8_t* out) {  // keys [from, to), children [from, to]
    std::vector<Entry> part(keys.begin() + static_cast<long>(from), keys.begin() + static_cast<long>(to));
    for (size_t i = 0; i < part.size(); ++i) part[i].child = children[from + i];
    EncodeEntries(part, children[to], out, entrySize_);
  };
  if (total <= static_cast<size_t>(maxKeys_)) {
    encode(0, total, d);
    change.Changed(pl, std::move(parent));
    return kOk;
  }
  const size_t m = q == static_cast<size_t>(n) ? total - 2 : total / 2;
  BlockRef low, high;
  if (Status s = NewBlock(low); s != kOk) return s;
  if (Status s = NewBlock(high); s != kOk) return s;
  encode(0, m, low.data());
  encode(m + 1, total, high.data());
  Entry up = keys[m];
  up.child = low->number;
  const uint32_t highNumber = high->number, oldParent = parent->number;
  change.fresh.push_back(std::move(low));
  change.fresh.push_back(std::move(high));
  change.abandoned.push_back(oldParent);
  return Promote(path, pl, oldParent, up, highNumber, change);
}

// The highest key below path[level] became `highest`'s: the first ancestor entry that
// names it as its child's highest takes it.
Status NdxTree::PropagateMax(std::vector<Step>& path, size_t level, const Entry& highest, NdxChange& change) {
  for (size_t l = level; l-- > 0;) {
    BlockRef ref;
    if (Status s = Fetch(path[l].block, ref); s != kOk) return s;
    if (path[l].index < Get16(ref.data())) {
      uint8_t* e = ref.data() + 4 + path[l].index * entrySize_;
      std::memcpy(e + 8, highest.key.data(), highest.key.size());
      change.Changed(l, std::move(ref));
      return kOk;
    }
  }
  return kOk;
}

Status NdxTree::RemoveAt(std::vector<Step>& path, NdxChange& change) {
  const size_t level = path.size() - 1;
  BlockRef leaf;
  if (Status s = Fetch(path.back().block, leaf); s != kOk) return s;
  uint8_t* d = leaf.data();
  const int n = Get16(d);
  const int p = path.back().index;
  std::memmove(d + 4 + p * entrySize_, d + 4 + (p + 1) * entrySize_, static_cast<size_t>((n - p - 1) * entrySize_));
  std::memset(d + 4 + (n - 1) * entrySize_, 0, static_cast<size_t>(entrySize_));
  Put16(d, static_cast<uint16_t>(n - 1));
  const Entry highest{0, 0, n >= 2 ? std::string(reinterpret_cast<const char*>(d + 4 + (n - 2) * entrySize_ + 8),
                                                  static_cast<size_t>(keyLength_))
                                    : std::string()};
  change.Changed(level, std::move(leaf));
  if (n - 1 > 0) return p == n - 1 ? PropagateMax(path, level, highest, change) : kOk;
  if (level == 0) return kOk;
  return RemoveChild(path, level - 1, change);
}

// The child that path[level] leads to holds nothing any more: drop it from this block.
Status NdxTree::RemoveChild(std::vector<Step>& path, size_t level, NdxChange& change) {
  BlockRef ref;
  if (Status s = Fetch(path[level].block, ref); s != kOk) return s;
  change.abandoned.push_back(path[level + 1].block);
  uint8_t* d = ref.data();
  const int n = Get16(d);
  const size_t q = static_cast<size_t>(path[level].index);
  if (n == 0) {
    if (level > 0) return RemoveChild(path, level - 1, change);
    EncodeEntries({}, 0, d, entrySize_);  // the tree is empty: the root becomes an empty leaf
    change.Changed(0, std::move(ref));
    height_ = 0;
    return kOk;
  }
  std::vector<Entry> keys = DecodeEntries(d, n, entrySize_, keyLength_);
  uint32_t last = Get32(d + 4 + n * entrySize_);
  Entry highest;
  bool newHighest = false;
  if (q < static_cast<size_t>(n)) {
    keys.erase(keys.begin() + static_cast<long>(q));
  } else {
    highest = keys.back();
    newHighest = true;
    last = keys.back().child;
    keys.pop_back();
  }
  EncodeEntries(keys, last, d, entrySize_);
  change.Changed(level, std::move(ref));
  if (level == 0 && keys.empty()) {  // a root with one child gives way to it
    change.abandoned.push_back(root_);
    root_ = last;
    change.header = true;
    height_ = 0;
    return kOk;
  }
  return newHighest ? PropagateMax(path, level, highest, change) : kOk;
}

// After a change that did not reach the file whole: nothing cached is trusted, and the
// header is read again before the next operation.
void NdxTree::Abandon() {
  Forget();
  freeBlocks_.clear();
  stale_ = true;
  headerBehind_ = false;  // what the file holds is what the next operation reads
}

Status NdxTree::Insert(std::string_view key, uint32_t record) {
  if (!file_.Writable()) return kReadOnly;
  Op op(*this, true);
  if (op.status() != kOk) return op.status();
  std::vector<Step>& path = path_;
  bool atEnd = false;
  if (Status s = Seek({key, record, false}, path, atEnd); s != kOk) return s;
  if (!atEnd) {
    if (Status s = FetchLeaf(path.back().block); s != kOk) return s;
    const uint8_t* e = leaf_.data() + 4 + path.back().index * entrySize_;
    if (Get32(e + 4) == record && std::memcmp(e + 8, key.data(), key.size()) == 0) return kDuplicateEntry;
  }
  NdxChange change(nextFree_);
  Status s = InsertAt(path, key, record, change);
  if (s == kOk) s = Commit(change, true);
  if (s != kOk) Abandon();
  return s;
}

Status NdxTree::Remove(std::string_view key, uint32_t record) {
  if (!file_.Writable()) return kReadOnly;
  Op op(*this, true);
  if (op.status() != kOk) return op.status();
  std::vector<Step>& path = path_;
  bool atEnd = false;
  if (Status s = Seek({key, record, false}, path, atEnd); s != kOk) return s;
  if (atEnd) return kNotFound;
  std::string found;
  uint32_t foundRecord = 0;
  if (Status s = EntryAt(path, found, foundRecord); s != kOk) return s;
  if (found != key || foundRecord != record) return kNotFound;
  NdxChange change(nextFree_);
  Status s = RemoveAt(path, change);
  if (s == kOk) s = Commit(change, false);
  if (s != kOk) Abandon();
  return s;
}

}  // namespace dbase
