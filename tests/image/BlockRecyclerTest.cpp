#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/BlockRecycler.h"
#include "image/qmImage.h"

namespace zolvex::test {
namespace {

constexpr std::size_t kTileBytes = 256 * 256 * 3 + 40;

TEST(BlockRecycler, AGivenBlockServesTheNextTakeOfItsSizeOnly) {
  BlockRecycler recycler;
  std::uint8_t* first = recycler.Take(kTileBytes);
  recycler.Give(first, kTileBytes);
  EXPECT_EQ(recycler.KeptBytes(), kTileBytes);
  std::uint8_t* other = recycler.Take(kTileBytes * 2);
  EXPECT_NE(other, first);
  std::uint8_t* again = recycler.Take(kTileBytes);
  EXPECT_EQ(again, first);
  EXPECT_EQ(recycler.KeptBytes(), 0u);
  recycler.Give(again, kTileBytes);
  recycler.Give(other, kTileBytes * 2);
}

TEST(BlockRecycler, KeepsNoSmallBlocksAndNoMoreThanItsBound) {
  BlockRecycler recycler;
  std::uint8_t* small = recycler.Take(BlockRecycler::kSmallest - 1);
  recycler.Give(small, BlockRecycler::kSmallest - 1);
  EXPECT_EQ(recycler.KeptBytes(), 0u);
  std::vector<std::uint8_t*> blocks;
  const std::size_t count = BlockRecycler::kMostKeptBytes / kTileBytes + 10;
  for (std::size_t i = 0; i < count; ++i) blocks.push_back(recycler.Take(kTileBytes));
  for (std::uint8_t* block : blocks) recycler.Give(block, kTileBytes);
  EXPECT_LE(recycler.KeptBytes(), BlockRecycler::kMostKeptBytes);
  EXPECT_GT(recycler.KeptBytes(), BlockRecycler::kMostKeptBytes - kTileBytes);
}

TEST(BlockRecycler, APictureMadeClearedOnARecycledBlockIsClear) {
  const std::uint8_t* dirtyBlock;
  {
    qmImage dirty;
    ASSERT_TRUE(dirty.createUncleared(256, 256, 24));
    for (int y = 0; y < 256; ++y) std::memset(dirty.getRow(y), 0xA5, 256 * 3);
    dirtyBlock = dirty.getBits();
  }
  qmImage cleared;
  ASSERT_TRUE(cleared.create(256, 256, 24));
  EXPECT_EQ(cleared.getBits(), dirtyBlock);  // the same block, recycled
  for (int y = 0; y < 256; ++y) {
    const std::uint8_t* row = cleared.getRow(y);
    for (int x = 0; x < 256 * 3; ++x) ASSERT_EQ(row[x], 0) << "row " << y;
  }
}

}  // namespace
}  // namespace zolvex::test
