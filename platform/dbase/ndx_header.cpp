// The .NDX header block (see ndx_header.h).
#include "platform/dbase/ndx_header.h"

#include <cstring>

#include "platform/dbase/block_cache.h"
#include "platform/dbase/lock_bytes.h"
#include "platform/pc/little_endian.h"

namespace dbase {

using pc::Get16;
using pc::Get32;
using pc::Put16;
using pc::Put32;

// Adding 3 and clearing the two low bits does the rounding: a 10-byte key gives 21, cut down to
// 20.
int NdxEntrySize(int keyLength) { return (keyLength + 8 + 3) & ~3; }
int NdxMaxKeys(int keyLength) {
  // The 8 bytes set aside are the key count's 4 at the front and the child number an inner block
  // keeps after its last entry; 20-byte entries give 504 / 20 = 25 keys.
  return static_cast<int>((kBlockSize - 8) / static_cast<size_t>(NdxEntrySize(keyLength)));
}

NdxHeader NdxHeader::For(std::string_view expression, int keyLength) {
  NdxHeader h;
  h.keyLength = keyLength;
  h.entrySize = NdxEntrySize(keyLength);
  h.maxKeys = NdxMaxKeys(keyLength);
  h.expression = std::string(expression);
  return h;
}

void NdxHeader::Encode(uint8_t* block) const {
  Put32(block + 0, root);
  Put32(block + 4, nextFree);
  Put32(block + 8, changeCount);
  Put16(block + 12, static_cast<uint16_t>(keyLength));
  Put16(block + 14, static_cast<uint16_t>(maxKeys));
  Put16(block + 16, static_cast<uint16_t>(keyType));
  Put16(block + 18, static_cast<uint16_t>(entrySize));
  block[23] = unique;
  // Copies at most 99 bytes, so the zeroed block still ends the text with a NUL.
  std::memcpy(block + kNdxHeaderFields, expression.data(), std::min(expression.size(), kNdxExpressionBytes - 1));
}

NdxHeader NdxHeader::Decode(const uint8_t* block) {
  NdxHeader h;
  h.root = Get32(block);
  h.nextFree = Get32(block + 4);
  h.changeCount = Get32(block + 8);
  h.keyLength = Get16(block + 12);
  h.maxKeys = Get16(block + 14);
  h.keyType = Get16(block + 16);
  h.entrySize = Get16(block + 18);
  h.unique = block[23];
  const auto* text = reinterpret_cast<const char*>(block + kNdxHeaderFields);
  h.expression.assign(text, strnlen(text, kNdxExpressionBytes));
  return h;
}

Status WriteWholeIndex(const std::string& name, NdxHeader& header, bool scratch,
                       const std::function<Status(BlockFile& file, const NdxHeader& header)>& write) {
  BlockFile file;
  if (Status s = file.Create(name); s != kOk) return s;
  if (scratch) file.ForgoSync();
  using lock_bytes::kIndexHeader, lock_bytes::kIndexHeaderLength;
  if (Status s = file.Lock(kIndexHeader, kIndexHeaderLength, BlockFile::LockKind::kExclusive); s != kOk) return s;
  // A file too short to hold these 12 bytes fails the read and starts at 1; one that holds count 7
  // goes on with 8. This must come before `write`, which replaces block 0.
  header.changeCount = 1;
  uint8_t old[12];
  if (file.ReadAt(0, old, sizeof old) == kOk) header.changeCount = Get32(old + 8) + 1;
  Status s = write(file, header);
  // Cuts only after a successful write, dropping blocks left from a longer old file; widening
  // first keeps the byte count from wrapping at 32 bits.
  if (s == kOk) s = file.Truncate(uint64_t{header.nextFree} * kBlockSize);
  file.Unlock(kIndexHeader, kIndexHeaderLength);
  Status closed = file.Close();
  return s != kOk ? s : closed;
}

}  // namespace dbase
