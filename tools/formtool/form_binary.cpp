// Writing and reading the form definition and screen files of the form designer.
#include "tools/formtool/form_binary.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/pc/little_endian.h"
#include "primitives/image.h"

namespace formtool {
namespace {

constexpr uint8_t kSignature = 26;
constexpr uint8_t kLoadMark = 0xFD;
constexpr size_t kLoadHeader = 7;
// The length is stored less one in a single byte, so 255 stands for the longest run, 256.
constexpr size_t kMaxRun = 256;
constexpr int kMinRunToFold = 3;  // two equal cells cost as much either way

// Overwrites two bytes that must already exist; the buffer does not grow. The same holds for
// PutReal and PutText.
void Put16(std::vector<uint8_t>& b, size_t at, int16_t v) {
  pc::Put16(&b[at], static_cast<uint16_t>(v));
}
int16_t Get16(std::span<const uint8_t> b, size_t at) {
  return static_cast<int16_t>(pc::Get16(&b[at]));
}
// Shifting the bits out lowest byte first fixes the order in the file whatever the byte order of
// the machine; GetReal puts them together the same way.
void PutReal(std::vector<uint8_t>& b, size_t at, double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}
double GetReal(std::span<const uint8_t> b, size_t at) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b[at + i]) << (8 * i);
  return std::bit_cast<double>(bits);
}
// A longer text is cut at kTypeTextSize and a shorter one filled with blanks. GetText does not
// strip them, so a short text comes back longer than it was written.
void PutText(std::vector<uint8_t>& b, size_t at, const std::string& text) {
  for (size_t i = 0; i < kTypeTextSize; ++i)
    b[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}
std::string GetText(std::span<const uint8_t> b, size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), kTypeTextSize);
}

// The offsets must match those in GetRecord. Bytes 0, 1, 34 and 35 are not written and keep the
// zeros of the buffer made by FormFileBytes.
void PutRecord(std::vector<uint8_t>& b, size_t at, const FieldDesign& f) {
  Put16(b, at + 2, f.row);
  Put16(b, at + 4, f.firstColumn);
  Put16(b, at + 6, f.lastColumn);
  Put16(b, at + 8, f.storageLength);
  Put16(b, at + 10, f.fieldType);
  PutText(b, at + 12, f.typeParameter);
  Put16(b, at + 32, f.decimalPlaces);
  Put16(b, at + 36, f.protection);
  Put16(b, at + 38, f.lastRow);
  PutReal(b, at + 40, f.lowerLimit);
  PutReal(b, at + 48, f.upperLimit);
  PutText(b, at + 56, f.currencyPicture);
}

FieldDesign GetRecord(std::span<const uint8_t> b, size_t at) {
  FieldDesign f;
  f.row = Get16(b, at + 2);
  f.firstColumn = Get16(b, at + 4);
  f.lastColumn = Get16(b, at + 6);
  f.storageLength = Get16(b, at + 8);
  f.fieldType = Get16(b, at + 10);
  f.typeParameter = GetText(b, at + 12);
  f.decimalPlaces = Get16(b, at + 32);
  f.protection = Get16(b, at + 36);
  f.lastRow = Get16(b, at + 38);
  f.lowerLimit = GetReal(b, at + 40);
  f.upperLimit = GetReal(b, at + 48);
  f.currencyPicture = GetText(b, at + 56);
  return f;
}

// Writes a line for every field, an empty one included, because the reader matches lines to fields
// by position alone. The text must hold no CR, which would end its line early and shift the lines
// after it.
void PutSection(std::vector<uint8_t>& b, uint8_t marker, const std::vector<FieldDesign>& fields,
                std::string FieldDesign::*text) {
  b.push_back(marker);
  for (const FieldDesign& f : fields) {
    const std::string& line = f.*text;
    b.insert(b.end(), line.begin(), line.end());
    b.push_back('\r');
    b.push_back('\n');
  }
}

// The next CR LF line from `at`; false at the end of the bytes.
bool NextLine(std::span<const uint8_t> b, size_t& at, std::string& line) {
  if (at >= b.size()) return false;
  line.clear();
  while (at < b.size() && b[at] != '\r') line.push_back(static_cast<char>(b[at++]));
  // Steps over the CR and then over an LF if one follows, so a lone CR ends a line too. A last
  // line without CR is still returned.
  if (at < b.size()) ++at;
  if (at < b.size() && b[at] == '\n') ++at;
  // Drops one DOS end-of-file character (26) left at the end of a line, so it does not become part
  // of the text.
  if (!line.empty() && line.back() == 26) line.pop_back();
  return true;
}

}  // namespace

std::vector<uint8_t> PackCells(std::span<const uint16_t> cells) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < cells.size();) {
    size_t run = 1;
    while (i + run < cells.size() && run < kMaxRun && cells[i + run] == cells[i]) ++run;
    const uint8_t character = static_cast<uint8_t>(cells[i] & 0xFF);
    const uint8_t attribute = static_cast<uint8_t>(cells[i] >> 8);
    // A cell whose character equals the run mark is folded even when it stands alone, with 0 as
    // its length byte; written plainly, it would be read as the start of a run. Otherwise five
    // cells of 0x0741 become mark, 4, 0x41, 0x07: four bytes in place of ten.
    if (run >= kMinRunToFold || character == prim::kPackedRunMark) {
      out.insert(out.end(), {prim::kPackedRunMark, static_cast<uint8_t>(run - 1), character,
                             attribute});
    } else {
      for (size_t k = 0; k < run; ++k) out.insert(out.end(), {character, attribute});
    }
    i += run;
  }
  return out;
}

size_t ScreenDataWords(const ScreenDesign& screen) {
  // The 4 words are the eight bytes that ScreenFileBytes puts before the cells. The division loses
  // nothing, since PackCells adds two or four bytes at a time.
  return 4 + PackCells(screen.cells).size() / 2;
}

std::vector<uint8_t> FormFileBytes(const FormDesign& form) {
  const size_t n = form.fields.size();
  // Record 0 is the header with the field count, so field k, counted from 0, goes to record k + 1.
  // Zero filling also gives the bytes that PutRecord skips a fixed value.
  std::vector<uint8_t> b((n + 1) * kRecordSize, 0);
  Put16(b, 0, static_cast<int16_t>(n));
  for (size_t k = 0; k < n; ++k) PutRecord(b, (k + 1) * kRecordSize, form.fields[k]);
  PutSection(b, kHelpMarker, form.fields, &FieldDesign::help);
  const bool formulas = std::any_of(form.fields.begin(), form.fields.end(),
                                    [](const FieldDesign& f) { return !f.formula.empty(); });
  if (formulas) PutSection(b, kFormulaMarker, form.fields, &FieldDesign::formula);
  return b;
}

std::vector<uint8_t> ScreenFileBytes(const ScreenDesign& s) {
  const std::vector<uint8_t> packed = PackCells(s.cells);
  std::vector<uint8_t> data = {kSignature, 0, static_cast<uint8_t>(s.effect),
                               static_cast<uint8_t>(s.rows), static_cast<uint8_t>(s.top),
                               static_cast<uint8_t>(s.left), static_cast<uint8_t>(s.bottom()),
                               static_cast<uint8_t>(s.right())};
  data.reserve(data.size() + packed.size());
  data.insert(data.end(), packed.begin(), packed.end());
  std::vector<uint8_t> b(kLoadHeader, 0);
  b.reserve(b.size() + data.size() + 1);
  b[0] = kLoadMark;
  // Counts the eight leading bytes and the packed cells, but neither the seven header bytes nor
  // the closing zero.
  Put16(b, 5, static_cast<int16_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0);
  return b;
}

bool ReadFormFile(std::span<const uint8_t> bytes, std::vector<FieldDesign>& fields,
                  std::string& error) {
  fields.clear();
  if (bytes.size() < kRecordSize) {
    error = "shorter than its page header";
    return false;
  }
  const int n = Get16(bytes, 0);
  // The count is tested before the cast, so a negative one never turns into a huge size. On either
  // failure fields is left empty.
  if (n < 1 || bytes.size() < static_cast<size_t>(n + 1) * kRecordSize) {
    error = "field count " + std::to_string(n) + " does not fit the file";
    return false;
  }
  for (int k = 1; k <= n; ++k) fields.push_back(GetRecord(bytes, static_cast<size_t>(k) * kRecordSize));
  size_t at = static_cast<size_t>(n + 1) * kRecordSize;
  // Each pass takes a marker byte and then at most n lines, so the position always advances and
  // the loop ends. If the bytes run out early, the remaining fields keep the text they had.
  while (at < bytes.size()) {
    const uint8_t marker = bytes[at++];
    std::string FieldDesign::*text = marker == kHelpMarker ? &FieldDesign::help : &FieldDesign::formula;
    std::string line;
    for (int k = 0; k < n && NextLine(bytes, at, line); ++k) fields[k].*text = line;
  }
  return true;
}

bool ReadScreenFile(std::span<const uint8_t> bytes, ScreenDesign& s, std::string& error) {
  if (bytes.size() < kLoadHeader + 8 || bytes[kLoadHeader] != kSignature) {
    error = "not a screen file";
    return false;
  }
  // The 8 are the seven header bytes and the closing byte. The size comes from the bytes given,
  // not from the length stored in the header: 40 bytes give 16 words.
  const size_t words = (bytes.size() - 8) / 2;
  const std::span<const uint8_t> data = bytes.subspan(kLoadHeader, words * 2);
  s.effect = data[2];
  s.rows = data[3];
  s.top = data[4];
  s.left = data[5];
  const int bottom = data[6], right = data[7];
  if (s.top < 1 || s.left < 1 || bottom < s.top || right < s.left || right > kScreenColumns) {
    error = "the image's rectangle is not on the screen";
    return false;
  }
  // Both edges belong to the rectangle: top 5 and bottom 7 make a height of 3.
  s.height = bottom - s.top + 1;
  s.width = right - s.left + 1;
  s.cells.assign(static_cast<size_t>(s.height) * s.width, 0);
  prim::PackedCellReader reader{data.subspan(8)};
  // The rectangle decides how many cells are read, and packed bytes beyond it are ignored. When
  // the cells run out, s already holds the new rectangle and part of the cells, so callers must
  // not use it after false.
  for (uint16_t& cell : s.cells) {
    if (!prim::NextPackedCell(reader, cell)) {
      error = "the cells end before the rectangle is full";
      return false;
    }
  }
  return true;
}

}  // namespace formtool
