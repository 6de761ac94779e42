// UTF-8 and code page 437 for the form designer's source texts.
#include "tools/formtool/glyphs.h"

#include <map>

#include "platform/pc/cp437.h"

namespace formtool {
namespace {

constexpr char32_t kNulSymbol = 0x2400;

// Built once, on the first lookup, by inverting Cp437ToUnicode, so both directions rest on the
// same mapping.
const std::map<char32_t, uint8_t>& ReverseTable() {
  static const std::map<char32_t, uint8_t> table = [] {
    std::map<char32_t, uint8_t> t;
    // The loop runs downwards so that, if two bytes share a character, the lower byte is stored
    // last and wins. Byte 0 is left out here and gets its own symbol below.
    for (int b = 255; b >= 1; --b) t[pc::Cp437ToUnicode(static_cast<uint8_t>(b))] = static_cast<uint8_t>(b);
    t[kNulSymbol] = 0;
    return t;
  }();
  return table;
}

}  // namespace

bool DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
                              : (lead & 0xF8) == 0xF0 ? 3 : -1;
    // Rejects a continuation byte standing as a lead, and a sequence cut off by the end of the
    // text.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return false;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. E2 90 80 gives 2, then 0x90, then 0x2400.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

std::string EncodeUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}

// Returns an int because 0 is a real result, the byte of U+2400; callers must test for a negative
// value.
int ByteForGlyph(char32_t c) {
  const auto& table = ReverseTable();
  const auto it = table.find(c);
  return it == table.end() ? -1 : it->second;
}

char32_t GlyphForByte(uint8_t b) { return b == 0 ? kNulSymbol : pc::Cp437ToUnicode(b); }

// A malformed text leaves `bytes` untouched, but a character without a byte leaves it holding
// those converted before it.
bool TextToBytes(std::string_view text, std::string& bytes) {
  std::vector<char32_t> chars;
  if (!DecodeUtf8(text, chars)) return false;
  bytes.clear();
  for (char32_t c : chars) {
    const int b = ByteForGlyph(c);
    if (b < 0) return false;
    bytes.push_back(static_cast<char>(b));
  }
  return true;
}

std::string BytesToText(std::string_view bytes) {
  std::string text;
  // The cast keeps bytes above 127 from turning negative where char is signed.
  for (char b : bytes) text += EncodeUtf8(GlyphForByte(static_cast<uint8_t>(b)));
  return text;
}

}  // namespace formtool
