// The screen painter's effects on the headless PC: every transition ends on the final
// picture (the old screen with the image laid over it) over rows 1 to the image's bottom
// row and leaves the rows below alone; the paced ones wait as long as they should on the
// virtual clock.
#include <gtest/gtest.h>

#include "forms/scrndisp.h"
#include "forms/screen_effects.h"
#include "platform/host/headless_host.h"
#include "primitives/dates.h"
#include "primitives/rect.h"
#include "tests/forms/screen_files.h"

namespace {

using screen_test::ImageBytes;
using screen_test::Rect;

// A screen of distinct cells: every old cell differs from every cell the image draws.
uint16_t OldCell(int row, int col) {
  return static_cast<uint16_t>(('0' + (row + col) % 10) | (0x10 + row % 7) << 8);
}

void FillOld(int rows) {
  std::vector<uint16_t> cells;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= 80; ++c) cells.push_back(OldCell(r, c));
  prim::RestoreRect(1, 1, static_cast<int16_t>(rows), 80, cells);
}

uint16_t ImageCell(int row, int col) {
  return static_cast<uint16_t>(('a' + (row * 3 + col) % 26) | (0x40 + col % 8) << 8);
}

// The image as data words: rectangle, then its cells as literal units.
std::vector<int16_t> ImageWords(Rect r) {
  std::vector<uint16_t> cells;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) cells.push_back(ImageCell(row, col));
  const std::vector<uint8_t> bytes = ImageBytes(r, cells);
  std::vector<int16_t> words;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    words.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return words;
}

class EffectTest : public ::testing::Test {
 protected:
  EffectTest() { FillOld(25); }

  uint16_t Shown(int row, int col) const {
    return static_cast<uint16_t>(pc_.Char(row, col) | pc_.Attr(row, col) << 8);
  }
  // Rows 1 to bottom hold the final picture, the rows below the old screen.
  void ExpectFinalPicture(Rect r) const {
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const bool inImage = row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
        ASSERT_EQ(Shown(row, col), inImage ? ImageCell(row, col) : OldCell(row, col))
            << "row " << row << ", column " << col;
      }
    }
  }

  host::HeadlessPc pc_{7};
};

class EveryTransition : public EffectTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryTransition, EndsOnTheFinalPictureAndLeavesRowsBelow) {
  for (Rect r : {Rect{3, 5, 10, 60}, Rect{1, 1, 25, 80}, Rect{7, 79, 7, 80}, Rect{1, 40, 2, 41}}) {
    SCOPED_TRACE(testing::Message() << "image " << r.top << "," << r.left << "," << r.bottom
                                    << "," << r.right);
    FillOld(25);
    const std::vector<int16_t> words = ImageWords(r);
    if (GetParam() == 12) {
      std::vector<uint8_t> bytes;
      for (int16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
      }
      forms::RunTransition(forms::Transition::kHalvesInward, bytes, 0);
    } else {
      forms::PaintScreenImage(words, 0, 0, static_cast<int16_t>(GetParam()));
    }
    ExpectFinalPicture(r);
  }
}

// 0 draws at once; 2 to 11 are the effects; 12 here is the transition no code selects.
INSTANTIATE_TEST_SUITE_P(Effects, EveryTransition,
                         ::testing::Values(0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));

TEST_F(EffectTest, ClearingCodesClearTheWholeScreenFirst) {
  const Rect r{3, 5, 4, 8};
  for (int16_t code : {1, 12, 200}) {
    FillOld(25);
    forms::PaintScreenImage(ImageWords(r), 0, 0, code);
    EXPECT_EQ(Shown(3, 5), ImageCell(3, 5));
    EXPECT_EQ(pc_.Char(1, 1), ' ') << code;
    EXPECT_EQ(pc_.Char(25, 80), ' ') << code;
  }
  FillOld(25);
  forms::PaintScreenImage(ImageWords(r), 0, 0, -7);  // below 0 as 0
  ExpectFinalPicture(r);
}

TEST_F(EffectTest, ImageFromAStartIndexWithColorMode) {
  std::vector<int16_t> words = {111, 222};
  const Rect r{2, 2, 2, 3};
  for (int16_t w : ImageWords(r)) words.push_back(w);
  forms::PaintScreenImage(words, 2, 2, 6);
  // Mode 2: background 7, foreground bits 0-2 cleared, bright and blink kept.
  EXPECT_EQ(pc_.Attr(2, 2), ((ImageCell(2, 2) >> 8) | 0x70) & 0xF8);
  EXPECT_EQ(pc_.Char(2, 3), ImageCell(2, 3) & 0xFF);
}

TEST_F(EffectTest, ImageOffTheScreenIsNotDrawn) {
  for (Rect r : {Rect{0, 1, 2, 2}, Rect{1, 0, 2, 2}, Rect{1, 1, 2, 81}, Rect{3, 1, 2, 2},
                 Rect{1, 5, 2, 4}}) {
    for (int16_t code : {0, 4, 5}) {
      forms::PaintScreenImage(ImageWords(r), 0, 0, code);
      ExpectFinalPicture({30, 1, 30, 1});
    }
  }
  forms::PaintScreenImage(ImageWords({1, 1, 1, 1}), 5, 0, 0);  // start beyond the array
  forms::PaintScreenImage(std::vector<int16_t>{1}, 0, 0, 3);   // only half a rectangle
  ExpectFinalPicture({30, 1, 30, 1});
}

TEST_F(EffectTest, GrowFromCentreFullScreenTakes20StepsOf11Units) {
  forms::PaintScreenImage(ImageWords({1, 1, 25, 80}), 0, 0, 4);
  EXPECT_EQ(forms::LastTransitionWaits().delays, 20);
  EXPECT_EQ(forms::LastTransitionWaits().units, 220);
}

TEST_F(EffectTest, PacedEffectsWaitTheirTicksOnTheVirtualClock) {
  struct Case {
    int16_t code;
    Rect rect;
    uint32_t ticks;
  };
  const Case cases[] = {{5, {1, 1, 25, 80}, 24}, {8, {1, 1, 25, 80}, 24},
                        {5, {3, 10, 25, 20}, 24}, {8, {20, 1, 21, 5}, 20},
                        {10, {1, 1, 25, 80}, 10}, {10, {4, 4, 6, 6}, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.code);
    const uint32_t before = prim::TickCount();
    forms::PaintScreenImage(ImageWords(c.rect), 0, 0, c.code);
    EXPECT_EQ(prim::TickCount() - before, c.ticks);
    EXPECT_EQ(forms::LastTransitionWaits().ticks, static_cast<int32_t>(c.ticks));
  }
}

TEST_F(EffectTest, UnitPacedEffects) {
  struct Case {
    forms::Transition transition;
    int32_t delays, units;
  };
  const Case cases[] = {{forms::Transition::kSplitOutward, 39, 819},
                        {forms::Transition::kWipeLeft, 79, 79 * 9},
                        {forms::Transition::kHalvesInward, 39, 780},
                        {forms::Transition::kDissolve, 0, 0},
                        {forms::Transition::kSlideOver, 0, 0}};
  const std::vector<int16_t> words = ImageWords({2, 2, 5, 70});
  std::vector<uint8_t> bytes;
  for (int16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
  }
  for (const Case& c : cases) {
    forms::RunTransition(c.transition, bytes, 0);
    EXPECT_EQ(forms::LastTransitionWaits().delays, c.delays);
    EXPECT_EQ(forms::LastTransitionWaits().units, c.units);
  }
}

TEST_F(EffectTest, SwapScreenAttributeReplacesOnlyTheOldOne) {
  std::vector<uint16_t> cells = {'a' | 7 << 8, 'b' | 31 << 8, 'c' | 7 << 8, 'd' | 31 << 8};
  prim::RestoreRect(2, 2, 3, 3, cells);
  forms::SwapScreenAttribute(2, 2, 3, 3, 7, 112);
  EXPECT_EQ(pc_.Attr(2, 2), 112);
  EXPECT_EQ(pc_.Attr(2, 3), 31);
  EXPECT_EQ(pc_.Attr(3, 2), 112);
  EXPECT_EQ(pc_.Attr(3, 3), 31);
  EXPECT_EQ(pc_.Char(3, 3), 'd');
  EXPECT_EQ(pc_.Attr(1, 1), OldCell(1, 1) >> 8);
  forms::SwapScreenAttribute(2, 2, 3, 3, 112 + 256, 7);  // outside 0 to 255: nothing
  EXPECT_EQ(pc_.Attr(2, 2), 112);
  forms::SwapScreenAttribute(2, 2, 3, 3, 31, 0x1FF);     // the new attribute's low byte
  EXPECT_EQ(pc_.Attr(2, 3), 0xFF);
}

}  // namespace
