// Array routines: case-blind sort, rotations, raw element delete, last non-empty element.
#include "primitives/arrays.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace prim {
namespace {

// Sorts, rotates, deletes from and searches runs of an array, each given as an index and a count.
// Available cuts the sort and the two text rotations to elements that exist; the byte-wise delete
// and the backward search do their own cutting. Texts change places by swapping, so none is lost,
// and no state is kept between calls.
unsigned char UpperAscii(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// How many of `want` elements from `first` lie inside an array of `size`.
size_t Available(size_t size, size_t first, int64_t want) {
  // Ruling out first >= size keeps the unsigned size - first from wrapping. Size 5, first 3 and
  // want 4 give 2.
  if (want <= 0 || first >= size) return 0;
  return static_cast<size_t>(std::min<int64_t>(want, static_cast<int64_t>(size - first)));
}

}  // namespace

int32_t TypeElementSize(int16_t type) {
  switch (type) {
    case kElementInt16: return 2;
    case kElementInt32: return 4;
    case kElementSingle: return 4;
    case kElementDouble: return 8;
    case kElementInt64: return 8;
    default: return type >= 1 ? type : 0;
  }
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = UpperAscii(a[i]), y = UpperAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void UpperCaseInto(std::string_view text, char* out) {
  for (char c : text) *out++ = static_cast<char>(UpperAscii(c));
}

// Each pass splits lo..hi around a pivot, stacks the right part in `pending` and goes on with the
// left. Elements equal to the pivot stop both scans and get swapped, so changing a step changes
// where equal texts end up.
void SortStringArray(std::span<std::string> array, size_t first, int n, int16_t descending) {
  size_t count = Available(array.size(), first, n);
  if (count < 2) return;
  std::span<std::string> a = array.subspan(first, count);
  int sign = descending ? -1 : 1;
  auto before = [&](size_t x, size_t pivot) { return sign * CompareNoCase(a[x], a[pivot]) < 0; };
  auto after = [&](size_t x, size_t pivot) { return sign * CompareNoCase(a[x], a[pivot]) > 0; };
  std::vector<std::pair<ptrdiff_t, ptrdiff_t>> pending;
  ptrdiff_t lo = 0, hi = static_cast<ptrdiff_t>(count) - 1;
  for (;;) {
    ptrdiff_t p = (lo + hi) / 2, i = lo, j = hi;
    for (;;) {
      while (i < hi && before(static_cast<size_t>(i), static_cast<size_t>(p))) ++i;
      if (i > j) break;
      while (j > lo && after(static_cast<size_t>(j), static_cast<size_t>(p))) --j;
      if (i > j) break;
      if (i < j) {
        std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
        // The pivot is known by its index, so p must follow when a swap moves it. For c, a, b, p
        // starts at 1; swapping places 0 and 1 makes it 0.
        if (i == p) p = j;
        else if (j == p) p = i;
      }
      ++i;
      --j;
      if (i > j) break;
    }
    if (i < hi) pending.emplace_back(i, hi);
    hi = j;
    if (lo < hi) continue;
    if (pending.empty()) return;
    std::tie(lo, hi) = pending.back();
    pending.pop_back();
  }
}

void InsertStringElement(std::span<std::string> array, size_t first, std::string& text, int n) {
  // Elements first .. first+n must exist.
  size_t span = Available(array.size(), first, static_cast<int64_t>(n) + 1);
  if (n < 1 || span < 1) return;
  size_t last = span - 1;
  // Going downwards carries the last element to the front, where the final swap hands it to
  // `text`: a, b, c with n = 2 and text x become x, a, b and text c.
  for (size_t k = last; k >= 1; --k) std::swap(array[first + k], array[first + k - 1]);
  std::swap(array[first], text);
}

void DeleteStringElement(std::span<std::string> array, size_t first, int n) {
  size_t span = Available(array.size(), first, static_cast<int64_t>(n) + 1);
  if (n < 1 || span < 2) return;
  for (size_t k = 0; k + 1 < span; ++k) std::swap(array[first + k], array[first + k + 1]);
}

void DeleteArrayElementBytes(std::span<uint8_t> bytes, size_t offset, int16_t type, int32_t n) {
  int32_t size = TypeElementSize(type);
  if (size <= 0 || n <= 0 || offset >= bytes.size()) return;
  size_t room = bytes.size() - offset;  // bytes from the given element on
  if (room < static_cast<size_t>(size)) return;
  // Only whole elements move: 10 bytes of room, size 4 and n = 5 give (10 - 4) / 4 = 1.
  size_t moving = std::min<size_t>(static_cast<size_t>(n), (room - static_cast<size_t>(size)) / static_cast<size_t>(size));
  size_t count = moving * static_cast<size_t>(size);
  std::memmove(bytes.data() + offset, bytes.data() + offset + static_cast<size_t>(size), count);
}

int16_t LastNonEmptyElement(std::span<const std::string> array, size_t last, int n) {
  if (n <= 0 || last >= array.size()) return 0;
  // Positions count from the range's first element, last - n + 1; only elements inside the
  // array are looked at.
  size_t look = std::min<size_t>(static_cast<size_t>(n), last + 1);
  // With n = 5 and last = 6, a first hit at index 4 (k = 2) returns position 3.
  for (size_t k = 0; k < look; ++k)
    if (!array[last - k].empty()) return static_cast<int16_t>(n - static_cast<int>(k));
  return 0;
}

}  // namespace prim
