// The program's pool of index blocks (see block_cache.h).
#include "platform/dbase/block_cache.h"

#include <cstdlib>
#include <cstring>

namespace dbase {
namespace {

// DBPOOL is the pool size in kilobytes: 2048 when unset or unreadable, at least 8 blocks.
size_t PoolBlocksFromEnvironment() {
  long kb = 2048;
  if (const char* v = std::getenv("DBPOOL")) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (end != v && n > 0) kb = n;
  }
  if (kb > 1024 * 1024) kb = 1024 * 1024;
  size_t blocks = static_cast<size_t>(kb) * 1024 / kBlockSize;
  return blocks < 8 ? 8 : blocks;
}

}  // namespace

// Never destroyed: handles still open when the program ends are closed after every
// static object is gone.
BlockCache& BlockCache::Instance() {
  static BlockCache* cache = new BlockCache(PoolBlocksFromEnvironment());
  return *cache;
}

void BlockCache::SetCapacity(size_t blocks) {
  capacity_ = blocks < 8 ? 8 : blocks;
  blocks_.reserve(capacity_ + 64);
  Evict();
}

CachedBlock* BlockCache::Insert(uint32_t fileId, uint32_t number) {
  Evict();
  auto block = std::make_unique<CachedBlock>();
  CachedBlock* b = block.get();
  b->file = fileId;
  b->number = number;
  lru_.push_front(b);
  b->lruPos = lru_.begin();
  blocks_[Key(fileId, number)] = std::move(block);
  return b;
}

void BlockCache::Evict() {
  auto it = lru_.end();
  while (blocks_.size() >= capacity_ && it != lru_.begin()) {
    --it;
    CachedBlock* b = *it;
    if (b->pins > 0) continue;
    it = lru_.erase(it);
    blocks_.erase(Key(b->file, b->number));
  }
}

Status BlockCache::Fetch(uint32_t fileId, uint32_t number, const BlockFile& file,
                         CachedBlock*& out) {
  ++fetches_;
  if (auto it = blocks_.find(Key(fileId, number)); it != blocks_.end()) {
    CachedBlock* b = it->second.get();
    lru_.splice(lru_.begin(), lru_, b->lruPos);
    ++b->pins;
    out = b;
    return kOk;
  }
  ++misses_;
  uint8_t data[kBlockSize];
  if (Status s = file.ReadAt(uint64_t{number} * kBlockSize, data, kBlockSize); s != kOk) {
    return s == kIoError ? kIndexCorrupt : s;
  }
  CachedBlock* b = Insert(fileId, number);
  std::memcpy(b->data, data, kBlockSize);
  b->pins = 1;
  out = b;
  return kOk;
}

CachedBlock* BlockCache::Fresh(uint32_t fileId, uint32_t number) {
  if (auto it = blocks_.find(Key(fileId, number)); it != blocks_.end()) {
    CachedBlock* b = it->second.get();
    std::memset(b->data, 0, kBlockSize);
    b->checked = false;
    lru_.splice(lru_.begin(), lru_, b->lruPos);
    ++b->pins;
    return b;
  }
  CachedBlock* b = Insert(fileId, number);
  b->pins = 1;
  return b;
}

void BlockCache::Release(CachedBlock* block) {
  if (--block->pins > 0) return;
  if (block->file == 0) {  // dropped while pinned
    for (auto it = orphans_.begin(); it != orphans_.end(); ++it) {
      if (it->get() == block) {
        orphans_.erase(it);
        break;
      }
    }
    return;
  }
  if (blocks_.size() > capacity_) Evict();
}

void BlockCache::DropFile(uint32_t fileId) {
  for (auto it = lru_.begin(); it != lru_.end();) {
    CachedBlock* b = *it;
    if (b->file != fileId) {
      ++it;
      continue;
    }
    it = lru_.erase(it);
    auto node = blocks_.extract(Key(fileId, b->number));
    if (b->pins > 0) {
      b->file = 0;
      orphans_.push_back(std::move(node.mapped()));
    }
  }
}

}  // namespace dbase
