// Field descriptors and values (see field_codec.h).
#include "platform/dbase/field_codec.h"

#include <cstring>

namespace dbase {
namespace {

// Turns descriptors into FieldDesc values and back, finds a field by number or name, and copies
// values in and out of a record image held in memory. DecodeDescriptor leaves the offset unset;
// the table's ParseFields fills it in from the running widths, and GetFieldValue and PutFieldValue
// rely on it.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Field names are ASCII: letters compare without regard to case (as toupper in the C
// locale does, without a call a character).
bool SameName(std::string_view a, std::string_view b) {
  a = TrimRight(a);
  b = TrimRight(b);
  if (a.size() != b.size()) return false;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace

Status DecodeDescriptor(const uint8_t* bytes, FieldDesc& field) {
  size_t len = 0;
  while (len < 11 && bytes[len] != 0) ++len;
  field.name.assign(reinterpret_cast<const char*>(bytes), len);
  field.type = static_cast<char>(bytes[11]);
  field.width = bytes[16];
  field.decimals = bytes[17];
  if (len == 0 || field.width == 0 || !std::isalpha(static_cast<unsigned char>(field.type))) {
    return kDataFileDamaged;
  }
  return kOk;
}

void EncodeDescriptor(const FieldDesc& field, uint8_t* bytes) {
  std::memset(bytes, 0, kDescriptorSize);
  // The memset has left byte 10 zero, so even a ten-character name has an end for DecodeDescriptor
  // to find.
  std::memcpy(bytes, field.name.data(), field.name.size() < 10 ? field.name.size() : 10);
  bytes[11] = static_cast<uint8_t>(field.type);
  bytes[16] = field.width;
  bytes[17] = field.decimals;
}

const FieldDesc* FindField(const std::vector<FieldDesc>& fields, int number, std::string_view name) {
  if (number > 0) {
    return static_cast<size_t>(number) <= fields.size() ? &fields[static_cast<size_t>(number) - 1] : nullptr;
  }
  if (number < 0) return nullptr;
  const std::string_view wanted = TrimRight(name);
  for (const FieldDesc& f : fields) {
    if (TrimRight(f.name).size() == wanted.size() && SameName(f.name, wanted)) return &f;
  }
  return nullptr;
}

std::string GetFieldValue(const FieldDesc& field, std::string_view record) {
  return std::string(record.substr(field.offset, field.width));
}

Status PutFieldValue(const FieldDesc& field, std::string_view value, std::string& record) {
  // Refused before the record is touched; the test also keeps the unsigned pad below from
  // wrapping.
  if (value.size() > field.width) return kValueTooLong;
  size_t pad = field.width - value.size();
  char* dst = record.data() + field.offset;
  // For width 8 and value "12.5" pad is 4: type N stores four blanks and then the digits, type C
  // the text and then four blanks.
  if (field.type == 'N') {
    std::memset(dst, ' ', pad);
    std::memcpy(dst + pad, value.data(), value.size());
  } else {
    std::memcpy(dst, value.data(), value.size());
    std::memset(dst + value.size(), ' ', pad);
  }
  return kOk;
}

}  // namespace dbase
