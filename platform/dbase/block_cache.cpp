// The program's pool of index blocks (see block_cache.h).
#include "platform/dbase/block_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace dbase {
namespace {

// DBPOOL is the pool size in kilobytes: 4096 when unset or unreadable, at least 8 blocks.
size_t PoolBlocksFromEnvironment() {
  long kb = 4096;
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

BlockCache::BlockCache(size_t capacityBlocks) : capacity_(capacityBlocks < 8 ? 8 : capacityBlocks) {
  Rehash(2 * capacity_);
}

void BlockCache::SetCapacity(size_t blocks) {
  capacity_ = blocks < 8 ? 8 : blocks;
  // Blocks beyond the new capacity are let go when unpinned; pinned ones on release.
  for (size_t i = pool_.size(); i-- > 0;) {
    if (pool_.size() <= capacity_) break;
    CachedBlock* b = pool_[i].get();
    if (b->file != 0) {
      if (b->pins > 0) continue;
      Evict(b);
    }
    if (b->pins == 0) pool_.erase(pool_.begin() + static_cast<long>(i));
  }
  hand_ = 0;
  Rehash(2 * (capacity_ > pool_.size() ? capacity_ : pool_.size()));
}

void BlockCache::Rehash(size_t minimumSlots) {
  size_t slots = 16;
  int bits = 4;
  while (slots < minimumSlots) {
    slots <<= 1;
    ++bits;
  }
  shift_ = 64 - bits;
  table_.assign(slots, TableSlot{0, nullptr});
  for (auto& b : pool_) {
    if (b->file != 0) TableInsert(b.get());
  }
}

CachedBlock* BlockCache::Find(uint64_t key) const {
  const size_t mask = table_.size() - 1;
  for (size_t i = Slot(key);; i = (i + 1) & mask) {
    const TableSlot& t = table_[i];
    if (!t.block) return nullptr;
    if (t.key == key) return t.block;
  }
}

void BlockCache::TableInsert(CachedBlock* block) {
  const size_t mask = table_.size() - 1;
  const uint64_t key = Key(block->file, block->number);
  size_t i = Slot(key);
  while (table_[i].block) i = (i + 1) & mask;
  table_[i] = {key, block};
}

// Linear probing: the entries after the gap that would no longer be found move back.
void BlockCache::TableErase(CachedBlock* block) {
  const size_t mask = table_.size() - 1;
  size_t i = Slot(Key(block->file, block->number));
  while (table_[i].block != block) i = (i + 1) & mask;
  table_[i].block = nullptr;
  for (size_t j = (i + 1) & mask; table_[j].block; j = (j + 1) & mask) {
    const size_t home = Slot(table_[j].key);
    // The entry at j may fill the gap at i when its home is not in (i, j].
    if (((j - home) & mask) >= ((j - i) & mask)) {
      table_[i] = table_[j];
      table_[j].block = nullptr;
      i = j;
    }
  }
}

CachedBlock* BlockCache::Take(uint32_t fileId, uint32_t number) {
  CachedBlock* b = nullptr;
  if (pool_.size() < capacity_) {
    pool_.push_back(std::make_unique<CachedBlock>());
    b = pool_.back().get();
  } else {
    // Two rounds at most clear every reference bit; a pool that is all pinned grows.
    for (size_t tries = 0; tries < 2 * pool_.size() && !b; ++tries) {
      CachedBlock* c = pool_[hand_].get();
      hand_ = (hand_ + 1) % pool_.size();
      if (c->pins > 0) continue;
      if (c->referenced) {
        c->referenced = false;
        continue;
      }
      b = c;
    }
    if (!b) {
      pool_.push_back(std::make_unique<CachedBlock>());
      b = pool_.back().get();
    } else if (b->file != 0) {
      Evict(b);
    }
  }
  if (2 * (resident_ + 1) > table_.size()) Rehash(4 * (resident_ + 1));
  b->file = fileId;
  b->number = number;
  b->pins = 1;
  b->checked = false;
  b->referenced = true;
  TableInsert(b);
  ++resident_;
  CachedBlock*& first = fileBlocks_[fileId];
  b->sameFilePrev = nullptr;
  b->sameFileNext = first;
  if (first) first->sameFilePrev = b;
  first = b;
  return b;
}

void BlockCache::Evict(CachedBlock* block) {
  TableErase(block);
  --resident_;
  if (block->sameFilePrev) {
    block->sameFilePrev->sameFileNext = block->sameFileNext;
  } else if (block->sameFileNext) {
    fileBlocks_[block->file] = block->sameFileNext;
  } else {
    fileBlocks_.erase(block->file);
  }
  if (block->sameFileNext) block->sameFileNext->sameFilePrev = block->sameFilePrev;
  block->sameFileNext = block->sameFilePrev = nullptr;
}

Status BlockCache::Fetch(uint32_t fileId, uint32_t number, const BlockFile& file, CachedBlock*& out) {
  ++fetches_;
  if (CachedBlock* b = Find(Key(fileId, number))) {
    ++b->pins;
    b->referenced = true;
    out = b;
    return kOk;
  }
  ++misses_;
  // A walk misses block after block: from the second miss in a row on, the blocks that
  // follow come in the same read (as fresh as the one asked for, and checked when used).
  uint32_t count = 1;
  if (fileId == lastMissFile_ && number == lastMissNumber_ + 1) {
    uint64_t size = 0;
    if (file.Size(size) == kOk && size / kBlockSize > number)
      count = static_cast<uint32_t>(std::min<uint64_t>(kReadAhead, size / kBlockSize - number));
  }
  uint8_t data[kReadAhead * kBlockSize];
  if (Status s = file.ReadAt(uint64_t{number} * kBlockSize, data, count * kBlockSize); s != kOk) return s;
  lastMissFile_ = fileId;
  lastMissNumber_ = number + count - 1;
  CachedBlock* b = Take(fileId, number);
  std::memcpy(b->data, data, kBlockSize);
  for (uint32_t i = 1; i < count; ++i) {
    if (Find(Key(fileId, number + i))) continue;
    CachedBlock* ahead = Take(fileId, number + i);
    std::memcpy(ahead->data, data + i * kBlockSize, kBlockSize);
    ahead->pins = 0;
    ahead->referenced = false;
  }
  out = b;
  return kOk;
}

CachedBlock* BlockCache::Fresh(uint32_t fileId, uint32_t number) {
  if (CachedBlock* b = Find(Key(fileId, number))) {
    std::memset(b->data, 0, kBlockSize);
    b->checked = false;
    b->referenced = true;
    ++b->pins;
    return b;
  }
  CachedBlock* b = Take(fileId, number);
  std::memset(b->data, 0, kBlockSize);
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
  }
}

void BlockCache::DropFile(uint32_t fileId) {
  const auto first = fileBlocks_.find(fileId);
  if (first == fileBlocks_.end()) return;
  for (CachedBlock* b = first->second; b;) {
    CachedBlock* next = b->sameFileNext;
    Evict(b);
    b->file = 0;
    if (b->pins > 0) {
      // Its holders still read it: it leaves the ring, and a new block takes its place.
      const auto in = std::find_if(pool_.begin(), pool_.end(), [b](const auto& p) { return p.get() == b; });
      orphans_.push_back(std::move(*in));
      *in = std::make_unique<CachedBlock>();
    }
    b = next;
  }
}

}  // namespace dbase
