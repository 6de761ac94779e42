// Routines on the programs' arrays: sorting a run of texts without regard to letter case,
// rotating texts to insert or delete one within a range, removing an element of a numeric
// or fixed-length array, and finding where the non-empty part of a text array ends.
// Each routine is given the array and one element's index, and works on the elements that
// follow it in index order. A range that would run past the array's end is cut at it.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace prim {

// Element kinds of DeleteArrayElement.
constexpr int16_t kElementInt16 = -1;
constexpr int16_t kElementInt32 = -2;
constexpr int16_t kElementSingle = -3;
constexpr int16_t kElementDouble = -4;
constexpr int16_t kElementInt64 = -5;

// Element size in bytes for a kind: 2, 4, 4, 8, 8 for -1 to -5, the code itself for 1
// and above (fixed-length texts or records), 0 for 0 and below -5.
int32_t TypeElementSize(int16_t type);

// Byte-wise order ignoring the case of a to z; a text before any longer text it begins.
// Negative, 0 or positive.
int CompareNoCase(std::string_view a, std::string_view b);
// `text` with a to z in upper case, into `out` (as long as `text`): two such copies compare
// byte by byte (as unsigned bytes) as CompareNoCase compares the texts.
void UpperCaseInto(std::string_view text, char* out);

// Sorts the n elements from `first` on, ascending when `descending` is 0, descending
// otherwise, by an iterative quicksort whose steps fix where equal elements end up.
void SortStringArray(std::span<std::string> array, size_t first, int n, int16_t descending);
// Elements first .. first+n-1 move up one place; the element at first+n comes back in
// `text`, and first receives text's former value. n below 1 changes nothing.
void InsertStringElement(std::span<std::string> array, size_t first, std::string& text, int n);
// Elements first+1 .. first+n move down one place; first's former value ends up at
// first+n. n below 1 changes nothing.
void DeleteStringElement(std::span<std::string> array, size_t first, int n);

// The n elements after byte offset `offset` (elements of TypeElementSize(type) bytes)
// move down one place as raw bytes; the element n places on keeps its value too.
void DeleteArrayElementBytes(std::span<uint8_t> bytes, size_t offset, int16_t type, int32_t n);
// The same for an array of trivially copyable elements, at element index `element`.
template <class T>
void DeleteArrayElement(std::span<T> array, size_t element, int16_t type, int32_t n) {
  static_assert(std::is_trivially_copyable_v<T>, "moves raw bytes");
  std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(array.data()), array.size_bytes());
  DeleteArrayElementBytes(bytes, element * sizeof(T), type, n);
}

// Over the n elements that end at `last`: the position (1 to n, from the range's first
// element) of the last one that is not empty; 0 when n is 0 or all are empty.
int16_t LastNonEmptyElement(std::span<const std::string> array, size_t last, int n);

}  // namespace prim
