// The header block of a .NDX index (its layout is in ndx_tree.h), encoded and decoded in
// one place for the tree and the bulk writer, and the whole-file write both use to make an
// index anew.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dbase/block_file.h"

namespace dbase {

inline constexpr size_t kNdxHeaderFields = 24;  // the header bytes before the key expression
inline constexpr size_t kNdxExpressionBytes = 100;
inline constexpr int kMaxKeyLength = 100;

// Entry size: key length + 8, rounded up to a multiple of 4; keys a block holds.
int NdxEntrySize(int keyLength);
int NdxMaxKeys(int keyLength);

struct NdxHeader {
  uint32_t root = 0;
  uint32_t nextFree = 0;  // the file's end, in blocks
  uint32_t changeCount = 0;
  int keyLength = 0;
  int maxKeys = 0;
  int keyType = 0;  // 0: character
  int entrySize = 0;
  uint8_t unique = 0;
  std::string expression;

  // A character index under this key; its blocks still to be placed.
  static NdxHeader For(std::string_view expression, int keyLength);
  // Into the first kNdxHeaderFields + kNdxExpressionBytes bytes of a zeroed block.
  void Encode(uint8_t* block) const;
  // From a whole header block (the expression up to its NUL or its 100 bytes).
  static NdxHeader Decode(const uint8_t* block);
};

// Writes the index `name` whole: the file made (or kept, to be written over) and held under
// its header lock while `write` puts every block in place from block 0, then cut to
// `header.nextFree` blocks. The change count goes on from the file's, so that handles that
// cached blocks of it drop them; `write` finds it in `header`. With `scratch` (an index
// thrown away when the program ends) it is not flushed to disk.
Status WriteWholeIndex(const std::string& name, NdxHeader& header, bool scratch,
                       const std::function<Status(BlockFile& file, const NdxHeader& header)>& write);

}  // namespace dbase
