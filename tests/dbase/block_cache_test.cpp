// The block cache on its own: dropping a file forgets that file's blocks and no other's,
// whatever the clock evicted before, and a block pinned when its file is dropped stays with
// its holder.
#include "platform/dbase/block_cache.h"

#include <fstream>
#include <initializer_list>
#include <string>

#include "tests/dbase/dbase_fixture.h"

namespace {

class BlockCacheTest : public DbaseTest {
 protected:
  void SetUp() override {
    DbaseTest::SetUp();
    // 64 blocks, each filled with its own number.
    std::ofstream out(Path("BLOCKS.NDX"), std::ios::binary);
    for (int b = 0; b < 64; ++b) out << std::string(dbase::kBlockSize, static_cast<char>(b));
    out.close();
    ASSERT_EQ(file_.Open(Path("BLOCKS.NDX"), false, dbase::BlockFile::Sharing::kPlain), dbase::kOk);
  }
  void TearDown() override {
    file_.Close();
    DbaseTest::TearDown();
  }

  // Fetches each block (every other number, so that no walk's read-ahead comes in) and lets
  // it go; true when each holds its own number.
  bool FetchAll(uint32_t fileId, std::initializer_list<uint32_t> numbers) {
    bool right = true;
    for (uint32_t n : numbers) {
      dbase::CachedBlock* b = nullptr;
      if (cache_.Fetch(fileId, n, file_, b) != dbase::kOk) return false;
      right = right && b->data[0] == n;
      cache_.Release(b);
    }
    return right;
  }

  dbase::BlockFile file_;
  dbase::BlockCache cache_{12};
};

TEST_F(BlockCacheTest, ADroppedFileLosesItsOwnBlocksOnlyAPinnedOneStaysWithItsHolder) {
  const uint32_t a = cache_.NewFileId(), b = cache_.NewFileId(), c = cache_.NewFileId();
  ASSERT_TRUE(FetchAll(a, {2, 4, 6, 8}));
  ASSERT_TRUE(FetchAll(b, {20, 22, 24, 26}));
  EXPECT_EQ(cache_.Resident(), 8u);

  dbase::CachedBlock* held = nullptr;
  ASSERT_EQ(cache_.Fetch(a, 4, file_, held), dbase::kOk);
  cache_.DropFile(a);
  EXPECT_EQ(cache_.Resident(), 4u);
  EXPECT_EQ(held->data[0], 4) << "the holder still reads its block";
  cache_.Release(held);

  uint64_t misses = cache_.Misses();
  ASSERT_TRUE(FetchAll(b, {20, 22, 24, 26}));
  EXPECT_EQ(cache_.Misses(), misses) << "the other file's blocks stay";
  ASSERT_TRUE(FetchAll(a, {2, 4}));
  EXPECT_EQ(cache_.Misses(), misses + 2) << "the dropped file's blocks are read again";

  // A third file fills the pool past its capacity: the clock takes blocks of the others.
  ASSERT_TRUE(FetchAll(c, {40, 42, 44, 46, 48, 50, 52, 54}));
  EXPECT_EQ(cache_.Resident(), 12u);
  cache_.DropFile(b);
  ASSERT_TRUE(FetchAll(c, {40, 42, 44, 46, 48, 50, 52, 54}));
  cache_.DropFile(c);
  cache_.DropFile(a);
  EXPECT_EQ(cache_.Resident(), 0u) << "every file's blocks gone, each once";
  misses = cache_.Misses();
  ASSERT_TRUE(FetchAll(c, {40}));
  EXPECT_EQ(cache_.Misses(), misses + 1);
}

}  // namespace
