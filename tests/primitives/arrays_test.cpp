// Case-blind sort, rotations, raw element delete and the last non-empty element.
#include "primitives/arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace prim;
using Texts = std::vector<std::string>;

// The last argument picks the direction: 0 sorts ascending, a nonzero value such as -1 descending.
// The sort is not stable, so the exact places of "alpha" and "Alpha" are pinned here: "alpha"
// comes first both ways, although "Alpha" stands first in the input.
TEST(SortStringArray, EqualIgnoringCaseElementsEndWhereTheQuicksortPutsThem) {
  Texts up = {"delta", "Alpha", "charlie", "alpha", "Bravo"};
  SortStringArray(up, 0, 5, 0);
  EXPECT_EQ(up, (Texts{"alpha", "Alpha", "Bravo", "charlie", "delta"}));
  Texts down = {"delta", "Alpha", "charlie", "alpha", "Bravo"};
  SortStringArray(down, 0, 5, -1);
  EXPECT_EQ(down, (Texts{"delta", "charlie", "Bravo", "alpha", "Alpha"}));
}

TEST(SortStringArray, OrderIsBytewiseWithOnlyAsciiLettersFolded) {
  // "abc" sorts before "ABCD" because, once case is folded, it is a prefix and the shorter text
  // goes first.
  Texts t = {"ABCD", "\x82x", "abc", "9", "_", "[", "Z"};
  SortStringArray(t, 0, static_cast<int>(t.size()), 0);
  // "_" (5Fh) and "[" (5Bh) fall after the letters folded to upper case, bytes above 127
  // after everything.
  EXPECT_EQ(t, (Texts{"9", "abc", "ABCD", "Z", "[", "_", "\x82x"}));
}

TEST(SortStringArray, SortsOnlyTheRangeAndLeavesShortRangesAlone) {
  Texts t = {"z", "c", "b", "a", "y"};
  // The arguments are first index and count: 1 and 3 sort indexes 1 to 3, so "z" and "y" stay put
  // at the ends.
  SortStringArray(t, 1, 3, 0);
  EXPECT_EQ(t, (Texts{"z", "a", "b", "c", "y"}));
  Texts one = {"b", "a"};
  SortStringArray(one, 0, 1, 0);
  SortStringArray(one, 0, 0, 0);
  SortStringArray(one, 0, -4, 0);
  EXPECT_EQ(one, (Texts{"b", "a"}));
  SortStringArray(one, 1, 50, 0);  // a range past the end is cut at it
  EXPECT_EQ(one, (Texts{"b", "a"}));
}

TEST(SortStringArray, AgreesWithAStableSortOnOrderForManyRandomTexts) {
  // A fixed seed gives the same texts on each run, so a failing round can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    Texts t(1 + rng() % 60);
    for (auto& s : t) {
      // Lengths 0 to 3 over three letters in both cases give empty texts and many ties, the hard
      // cases for a quicksort.
      s.resize(rng() % 4);
      for (auto& c : s) c = "aAbBcC"[rng() % 6];
    }
    Texts sorted = t;
    SortStringArray(sorted, 0, static_cast<int>(sorted.size()), round % 2);
    Texts want = t;
    std::stable_sort(want.begin(), want.end(), [&](const std::string& a, const std::string& b) {
      return round % 2 ? CompareNoCase(a, b) > 0 : CompareNoCase(a, b) < 0;
    });
    ASSERT_EQ(sorted.size(), want.size());
    // Tied texts may stand in another order than the stable sort leaves them, so only equality
    // without case is asked here; the permutation check then proves that no spelling was lost or
    // doubled.
    for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(CompareNoCase(sorted[i], want[i]), 0);
    EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), t.begin()));
  }
}

TEST(UpperCaseInto, CopiesCompareBytewiseAsCompareNoCaseComparesTheTexts) {
  // The characters next to the letter ranges ([ after Z, ` before a, { after z) catch a fold that
  // reaches one too far, and _ tells folding up from folding down: it sorts after Z but before z.
  const std::string texts[] = {"ABCD", "abcd", "abce", "\x82x", "\x82X", "_a", "[a", "Za", "za", "`a", "{a", "9z"};
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      // memcmp takes a single length, so only texts of equal size can be compared this way.
      if (a.size() != b.size()) continue;
      std::string ua(a.size(), '?'), ub(b.size(), '?');
      UpperCaseInto(a, ua.data());
      UpperCaseInto(b, ub.data());
      EXPECT_EQ(sign(std::memcmp(ua.data(), ub.data(), ua.size())), sign(CompareNoCase(a, b))) << a << " " << b;
    }
  }
}

TEST(Rotations, InsertAndDeleteRotateWithinTheRange) {
  Texts t = {"A", "B", "C", "D"};
  std::string text = "X";
  // A count of 2 moves two elements up and so touches three: X enters at index 0, A and B shift,
  // and C drops out into text. D lies beyond the range.
  InsertStringElement(t, 0, text, 2);
  EXPECT_EQ(t, (Texts{"X", "A", "B", "D"}));
  EXPECT_EQ(text, "C");
  Texts d = {"A", "B", "C", "D"};
  // The reverse rotation: A leaves index 0, B and C move down, and A lands at index 0 + 2.
  DeleteStringElement(d, 0, 2);
  EXPECT_EQ(d, (Texts{"B", "C", "A", "D"}));
  Texts same = {"A", "B"};
  std::string keep = "K";
  InsertStringElement(same, 0, keep, 0);
  DeleteStringElement(same, 0, -1);
  EXPECT_EQ(same, (Texts{"A", "B"}));
  EXPECT_EQ(keep, "K");
  // Past the end the rotation stops at the last element.
  Texts end = {"A", "B", "C"};
  std::string in = "X";
  InsertStringElement(end, 1, in, 9);
  EXPECT_EQ(end, (Texts{"A", "X", "B"}));
  EXPECT_EQ(in, "C");
}

TEST(DeleteArrayElement, MovesRawElementsDownAndKeepsTheLast) {
  std::vector<int16_t> ints = {1, 2, 3, 4};
  // The count is of elements moved, not of the array's size: 2 and 3 move down over 1, and index 2
  // keeps its old 3, since nothing clears the vacated place.
  DeleteArrayElement<int16_t>(ints, 0, kElementInt16, 2);
  EXPECT_EQ(ints, (std::vector<int16_t>{2, 3, 3, 4}));
  std::vector<double> reals = {1.5, 2.5, 3.5};
  DeleteArrayElement<double>(reals, 1, kElementDouble, 1);
  EXPECT_EQ(reals, (std::vector<double>{1.5, 3.5, 3.5}));
  std::vector<int16_t> untouched = {1, 2, 3};
  // A count of zero, an element size of zero and the unknown type -6 each leave the array as it
  // was.
  DeleteArrayElement<int16_t>(untouched, 0, kElementInt16, 0);
  DeleteArrayElement<int16_t>(untouched, 0, 0, 2);
  DeleteArrayElement<int16_t>(untouched, 0, -6, 2);
  EXPECT_EQ(untouched, (std::vector<int16_t>{1, 2, 3}));
  std::vector<int16_t> cut = {1, 2, 3};
  DeleteArrayElement<int16_t>(cut, 1, kElementInt16, 40);  // only what lies inside moves
  EXPECT_EQ(cut, (std::vector<int16_t>{1, 3, 3}));
  // Fixed-length records of 3 bytes.
  std::vector<char> recs = {'a', 'a', 'a', 'b', 'b', 'b', 'c', 'c', 'c'};
  // Here the third argument is the record length in bytes: two records, 6 bytes, move from offset
  // 3 to offset 0.
  DeleteArrayElement<char>(recs, 0, 3, 2);
  EXPECT_EQ(std::string(recs.begin(), recs.end()), "bbbcccccc");
  EXPECT_EQ(TypeElementSize(kElementInt32), 4);
  EXPECT_EQ(TypeElementSize(kElementSingle), 4);
  EXPECT_EQ(TypeElementSize(kElementInt64), 8);
}

TEST(LastNonEmptyElement, CountsFromTheRangesFirstElement) {
  Texts t = {"A", "", "C", "", ""};
  // The arguments are the range's last index and its length, so it starts at last - count + 1 = 0.
  // The result is a position counted from 1 within that range: "C" at index 2 gives 3, and 0 means
  // that nothing was found.
  EXPECT_EQ(LastNonEmptyElement(t, 4, 5), 3);
  EXPECT_EQ(LastNonEmptyElement(t, 4, 2), 0);
  EXPECT_EQ(LastNonEmptyElement(t, 4, 0), 0);
  EXPECT_EQ(LastNonEmptyElement(t, 1, 2), 1);
  Texts empty = {"", ""};
  EXPECT_EQ(LastNonEmptyElement(empty, 1, 2), 0);
  // A range reaching before the array's start only looks at what is there.
  EXPECT_EQ(LastNonEmptyElement(t, 2, 10), 10);
  EXPECT_EQ(LastNonEmptyElement(t, 9, 3), 0);
}

}  // namespace
