// Fields of a .DBF record: the 32-byte field descriptor and the field values inside a
// record image. Values are the stored bytes: blank-padded text, numbers as right-aligned
// decimal text. Used by the data-file table and the library operations.
//
// Field descriptor, 32 bytes:
//   offset size  meaning
//   0      11    name, upper case, NUL-padded (at most 10 characters)
//   11     1     type letter: C character, N numeric, D date, L logical, M memo
//   12     4     reserved (some writers keep an address here; ignored)
//   16     1     width
//   17     1     decimal count
//   18     14    reserved, zero
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/status.h"

namespace dbase {

inline constexpr size_t kDescriptorSize = 32;
inline constexpr size_t kMaxFields = 128;

struct FieldDesc {
  std::string name;   // without padding
  char type = 'C';
  uint8_t width = 0;
  uint8_t decimals = 0;
  uint32_t offset = 0;  // within the record image; 0 is the flag byte
};

// Decodes one descriptor; kDataFileDamaged for an empty name, a width of 0 or a type
// that is not a letter.
Status DecodeDescriptor(const uint8_t* bytes, FieldDesc& field);
void EncodeDescriptor(const FieldDesc& field, uint8_t* bytes);

// The field numbered `number` (1-based), or when `number` is 0 the one called `name`
// (without regard to case or trailing blanks). nullptr when there is none.
const FieldDesc* FindField(const std::vector<FieldDesc>& fields, int number, std::string_view name);

// The stored bytes of a field at full width; the record must be long enough.
std::string GetFieldValue(const FieldDesc& field, std::string_view record);
// Stores a value into its field only: a shorter value is padded, with blanks in front for
// type N and behind for every other type; a longer one is refused with kValueTooLong.
Status PutFieldValue(const FieldDesc& field, std::string_view value, std::string& record);

}  // namespace dbase
