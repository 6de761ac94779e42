// Loading a form definition: the header and records read as one block, checked before
// anything reaches the caller's arrays, then the help and formula sections, then the
// buffer positions that lay all loaded fields end to end in one PackedRecord.
#include "forms/form_file.h"

#include <cstring>
#include <stdexcept>

#include "forms/field_values.h"
#include "forms/form_hooks.h"
#include "platform/pc/little_endian.h"
#include "primitives/dosfile.h"

namespace forms {
namespace {

// Turns the bytes of a form file into FieldTable records and FormText rows, and finds how many
// fields a form has. LoadFormFile reads everything into local vectors and closes the file, then
// PageFits checks the whole page, and only then are the caller's arrays written. Failures to load
// are told through the I/O error number of prim, not by a return value. Pages of a chained form
// must be loaded in order, since the buffer positions of a later page go on from the slot before
// it.
constexpr int kMaxScreenRows = 50;
constexpr int kScreenColumns = 80;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kEndOfFileMark = 26;

// The file's words are signed.
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(pc::Get16(p)); }
void Put16(uint8_t* p, int16_t v) { pc::Put16(p, static_cast<uint16_t>(v)); }
// Assembled from the highest byte down, so the host's byte order plays no part; memcpy carries the
// bits over without converting the number.
double GetReal(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
void PutReal(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The template types need exactly their template's width.
bool WidthFitsTemplate(const FieldRecord& f) {
  std::string tpl = CursorTemplate(EffectiveType(f));
  return tpl.empty() || static_cast<int>(tpl.size()) == f.LastColumn - f.FirstColumn + 1;
}

bool TypeIsUsable(const FieldRecord& f) {
  if (!IsKnownFieldType(f.FieldType)) return false;
  if (f.FieldType != CalculatedField) return true;
  // A calculated field keeps its governing type in LastRow. Another calculated type would settle
  // nothing, and notes need LastRow for their last row, so both are refused.
  int16_t governing = f.LastRow;
  return IsKnownFieldType(governing) && governing != CalculatedField && governing != NotesField;
}

// A field record a form can be made of: on the screen, sizes that make sense, a known type.
bool FieldIsSound(const FieldRecord& f) {
  if (f.FieldRow < 1 || f.FieldRow > kMaxScreenRows) return false;
  if (f.FirstColumn < 1 || f.LastColumn > kScreenColumns) return false;
  if (f.LastColumn < f.FirstColumn) return false;
  if (f.StorageLength < 0) return false;
  // The type goes first, so that WidthFitsTemplate sees only known types.
  if (!TypeIsUsable(f) || !WidthFitsTemplate(f)) return false;
  if (f.FieldType == NotesField) {
    if (f.LastColumn - f.FirstColumn + 1 < 2) return false;
    if (f.LastRow < f.FieldRow || f.LastRow > kMaxScreenRows) return false;
  }
  return true;
}

// The next section line from `pos`: up to the carriage return (the byte after it, the line
// feed, is skipped), or to the end of the data for a last line without one. A line of more
// than kMaxSectionLine characters gives its first ones and `cut`; nothing left gives false.
bool NextLine(const std::vector<uint8_t>& data, size_t& pos, std::string& line, bool& cut) {
  cut = false;
  line.clear();
  if (pos >= data.size()) return false;
  size_t end = pos;
  // The search goes one character past the limit, so a line of exactly 194 with its carriage
  // return right behind is whole, and one of 195 is cut.
  while (end < data.size() && data[end] != kCarriageReturn && end - pos < kMaxSectionLine + 1)
    ++end;
  if (end < data.size() && data[end] == kCarriageReturn) {
    line.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                data.begin() + static_cast<std::ptrdiff_t>(end));
    // This can pass the end of the data when no line feed follows; the test at the top then ends
    // the reading.
    pos = end + 2;
  } else if (end - pos > kMaxSectionLine) {
    line.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                data.begin() + static_cast<std::ptrdiff_t>(pos + kMaxSectionLine));
    pos += kMaxSectionLine;
    cut = true;
  } else {
    line.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                data.begin() + static_cast<std::ptrdiff_t>(end));
    pos = end;
  }
  if (!line.empty() && static_cast<uint8_t>(line.back()) == kEndOfFileMark) line.pop_back();
  return true;
}

// Help and formula sections into the text rows from `firstRow`, n lines each.
void ReadSections(const std::vector<uint8_t>& data, int firstRow, int n, FieldTable& table,
                  FormText& text) {
  size_t pos = 0;
  while (pos < data.size()) {
    // A lone 1Ah after the last section is taken as a formula marker here; NextLine then finds
    // nothing left, so nothing is stored.
    const bool help = data[pos++] == kHelpMarker;
    for (int j = firstRow; j < firstRow + n; ++j) {
      std::string line;
      bool cut = false;
      if (!NextLine(data, pos, line, cut)) return;
      // A caller may dimension the texts without help or formula columns.
      if (help) {
        if (text.Holds(j, kHelpColumn)) text(j, kHelpColumn) = line;
      } else {
        if (!line.empty()) PrepareFormulaHook(line, table);
        if (text.Holds(j, kFormulaColumn)) text(j, kFormulaColumn) = line;
      }
      if (cut) break;
    }
  }
}

// The records of a page checked against the caller's arrays and the buffer positions that
// follow from them; false leaves everything untouched.
bool PageFits(const std::vector<FieldRecord>& page, int16_t firstIndex, const FieldTable& table,
              const FormText& text, int32_t& firstPosition) {
  // page[0] is the header, so three fields come as four records and n is 3.
  const int n = static_cast<int>(page.size()) - 1;
  if (firstIndex < 0) return false;
  const int last = firstIndex + n;
  if (last > static_cast<int>(table.size()) - 1 || last > text.UpperRow()) return false;
  firstPosition = 1;
  if (firstIndex > 0) {
    const FieldRecord& before = table[static_cast<size_t>(firstIndex - 1)];
    // A preceding field at position 21 with length 10 puts this page's first field at 31.
    firstPosition = int32_t{before.BufferPosition} + before.StorageLength;
  }
  int32_t end = firstPosition - 1;
  for (int k = 1; k <= n; ++k) {
    if (!FieldIsSound(page[static_cast<size_t>(k)])) return false;
    end += page[static_cast<size_t>(k)].StorageLength;
  }
  // Positions are 16-bit in the record, so the total must fit. The sum is held in 32 bits, which
  // even 32767 fields of 32767 characters do not overflow.
  return firstPosition >= 1 && end <= INT16_MAX;
}

}  // namespace

// The reserved bytes are carried along, so a record written back with FieldRecordBytes keeps them.
// The 8-byte texts get no ending zero and must be read by length.
FieldRecord FieldRecordFromBytes(std::span<const uint8_t, kFieldRecordSize> b) {
  FieldRecord r;
  const uint8_t* p = b.data();
  r.BufferPosition = Get16(p + 0);
  r.FieldRow = Get16(p + 2);
  r.FirstColumn = Get16(p + 4);
  r.LastColumn = Get16(p + 6);
  r.StorageLength = Get16(p + 8);
  r.FieldType = Get16(p + 10);
  std::memcpy(r.TypeParameter, p + 12, 8);
  std::memcpy(r.reserved1, p + 20, 12);
  r.DecimalPlaces = Get16(p + 32);
  std::memcpy(r.reserved2, p + 34, 2);
  r.Protected = Get16(p + 36);
  r.LastRow = Get16(p + 38);
  r.LowerLimit = GetReal(p + 40);
  r.UpperLimit = GetReal(p + 48);
  std::memcpy(r.CurrencyPicture, p + 56, 8);
  return r;
}

std::array<uint8_t, kFieldRecordSize> FieldRecordBytes(const FieldRecord& r) {
  std::array<uint8_t, kFieldRecordSize> b{};
  uint8_t* p = b.data();
  Put16(p + 0, r.BufferPosition);
  Put16(p + 2, r.FieldRow);
  Put16(p + 4, r.FirstColumn);
  Put16(p + 6, r.LastColumn);
  Put16(p + 8, r.StorageLength);
  Put16(p + 10, r.FieldType);
  std::memcpy(p + 12, r.TypeParameter, 8);
  std::memcpy(p + 20, r.reserved1, 12);
  Put16(p + 32, r.DecimalPlaces);
  std::memcpy(p + 34, r.reserved2, 2);
  Put16(p + 36, r.Protected);
  Put16(p + 38, r.LastRow);
  PutReal(p + 40, r.LowerLimit);
  PutReal(p + 48, r.UpperLimit);
  std::memcpy(p + 56, r.CurrencyPicture, 8);
  return b;
}

// Bounds are the highest indexes: 10 and 2 give 11 rows of 3, so 33 cells. A negative bound
// becomes -1, which makes no cells and a Holds that is false for every index.
TextTable::TextTable(int upperRow, int upperColumn)
    : upperRow_(upperRow < 0 ? -1 : upperRow), upperColumn_(upperColumn < 0 ? -1 : upperColumn) {
  cells_.resize(static_cast<size_t>(upperRow_ + 1) * static_cast<size_t>(upperColumn_ + 1));
}

std::string& TextTable::operator()(int row, int column) {
  if (!Holds(row, column)) throw std::out_of_range("text table cell outside its bounds");
  // Cells lie row by row: with UpperColumn 2, cell (2, 1) is at 2 * 3 + 1 = 7.
  return cells_[static_cast<size_t>(row) * static_cast<size_t>(upperColumn_ + 1) +
                static_cast<size_t>(column)];
}

const std::string& TextTable::operator()(int row, int column) const {
  return const_cast<TextTable&>(*this)(row, column);
}

std::string FormFileName(const std::string& formName) {
  return formName.find('.') == std::string::npos ? formName + ".Frm" : formName;
}

int16_t CountFormFields(const std::string& formName) {
  int16_t handle = -1;
  prim::OpenHandle(FormFileName(formName), handle);
  if (prim::IsIoError()) return 0;
  uint8_t bytes[2] = {};
  prim::ReadHandleToBuffer(handle, bytes, 2);
  const bool read = !prim::IsIoError();
  prim::CloseHandle(handle);
  const int16_t n = read ? Get16(bytes) : int16_t{0};
  return n < 1 ? int16_t{0} : n;
}

void LoadFormFile(const std::string& formName, int16_t firstIndex, FieldTable& fieldTable,
                  FormText& formText) {
  int16_t handle = -1;
  prim::OpenHandle(FormFileName(formName), handle);
  if (prim::IsIoError()) return;
  const int32_t length = prim::GetHandleLength(handle);
  uint8_t countBytes[2] = {};
  prim::ReadHandleToBuffer(handle, countBytes, 2);
  const int16_t n = Get16(countBytes);
  // The error is kept locally because later calls, CloseHandle among them, could replace the I/O
  // error number; it is set again once the file is closed.
  int16_t error = prim::IsIoError() ? prim::kIoEndOfData : 0;
  if (error == 0 && n < 1) error = kIoBadFormFile;
  // Header and n records: n = 3 gives 256 bytes, so a file of 300 leaves 44 for the sections. A
  // count below 1 has set error by now, and the result goes unused.
  const int32_t blockBytes = (int32_t{n} + 1) * static_cast<int32_t>(kFieldRecordSize);
  if (error == 0 && length < blockBytes) error = prim::kIoEndOfData;
  std::vector<uint8_t> block;
  std::vector<uint8_t> sections;
  if (error == 0) {
    block.resize(static_cast<size_t>(blockBytes));
    sections.resize(static_cast<size_t>(length - blockBytes));
    prim::SeekHandle(handle, 0);
    prim::ReadHandleToBuffer(handle, block, blockBytes);
    if (prim::IsIoError()) error = prim::kIoEndOfData;
    if (error == 0 && !sections.empty()) {
      prim::ReadHandleToBuffer(handle, sections, static_cast<int32_t>(sections.size()));
      // Help and formulas can be done without, so the form still loads.
      if (prim::IsIoError()) sections.clear();
    }
  }
  prim::CloseHandle(handle);

  std::vector<FieldRecord> page;
  int32_t firstPosition = 1;
  if (error == 0) {
    for (int k = 0; k <= n; ++k)
      page.push_back(FieldRecordFromBytes(
          std::span<const uint8_t, kFieldRecordSize>(block.data() + k * kFieldRecordSize,
                                                     kFieldRecordSize)));
    if (!PageFits(page, firstIndex, fieldTable, formText, firstPosition)) error = kIoBadFormFile;
  }
  if (error != 0) {
    prim::SetIoErrorNumber(error);
    return;
  }

  for (int k = 0; k <= n; ++k) fieldTable[static_cast<size_t>(firstIndex + k)] = page[static_cast<size_t>(k)];
  // The records must be in the table before this, as PrepareFormulaHook is given it.
  // BufferPosition still holds the file's values at that point.
  ReadSections(sections, firstIndex + 1, n, fieldTable, formText);

  int32_t position = firstPosition;
  // The header is left out, as its BufferPosition is the field count. Lengths 10, 5 and 8 from 1
  // give positions 1, 11 and 16, and 23 as BufferLength.
  for (int j = firstIndex + 1; j <= firstIndex + n; ++j) {
    FieldRecord& f = fieldTable[static_cast<size_t>(j)];
    f.BufferPosition = static_cast<int16_t>(position);
    position += f.StorageLength;
  }
  // Goes to slot 0 even when a later page was loaded, so it covers the pages up to this one.
  fieldTable[0].FieldRow = static_cast<int16_t>(position - 1);
  prim::SetIoErrorNumber(0);
}

int16_t LastFormField(const FieldTable& fieldTable) {
  const int upper = static_cast<int>(fieldTable.size()) - 1;
  if (upper < 0) return 0;
  int j = 0;
  for (;;) {
    int count = PageFieldCount(fieldTable[static_cast<size_t>(j)]);
    int last = j + (count > 0 ? count : 0);
    // A count that runs past the table is held to the last slot.
    if (last > upper) return static_cast<int16_t>(upper);
    // A next page needs a header slot with at least one slot behind it and a count that is not 0;
    // unused slots, 0 by default, end the chain. Counts of 15 in slot 0, 10 in slot 16 and 0 in
    // slot 27 give 26.
    if (last + 1 < upper && last > j &&
        PageFieldCount(fieldTable[static_cast<size_t>(last + 1)]) != 0) {
      j = last + 1;
      continue;
    }
    return static_cast<int16_t>(last);
  }
}

}  // namespace forms
