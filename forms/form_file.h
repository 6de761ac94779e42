// The form definition file and the records and arrays a loaded form lives in. The calling
// program owns the arrays: it sizes them with CountFormFields, fills them with LoadFormFile,
// writes its values into column 0 of the field rows and hands them to FormEdit.
//
// FormFile (NAME.Frm, or the name as given when it holds a "."), little-endian:
//   offset       size  content
//   0            64    PageHeader: bytes 0-1 PageFieldCount n, bytes 10-11 FieldType 0
//   64 k         64    FieldRecord of field k, k = 1 to n (layout below)
//   64 (n + 1)   rest  text sections: a marker byte, then exactly n lines ended by CR LF,
//                      at most 194 characters each (a final 1Ah on a line is dropped);
//                      marker "H": help texts, any other marker: formulas
//
// FieldRecord (64 bytes, the same in memory and in the file):
//   0 BufferPosition   2 FieldRow   4 FirstColumn   6 LastColumn   8 StorageLength
//   10 FieldType   12 TypeParameter (8)   20 reserved (12)   32 DecimalPlaces
//   34 reserved (2)   36 Protected   38 LastRow   40 LowerLimit (64-bit real)
//   48 UpperLimit (64-bit real)   56 CurrencyPicture (8)
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace forms {

// FieldType codes; 0 marks a PageHeader.
enum : int16_t {
  PageHeaderType = 0,
  TextField = 1,
  UpperCaseField = 2,
  IntegerField = 3,
  SingleRealField = 4,
  DoubleRealField = 5,
  DateField = 6,
  PhoneField = 7,
  SocialSecurityField = 8,
  ZipCodeField = 9,
  CurrencyField = 10,
  CalculatedField = 11,
  LetterChoiceField = 14,
  DigitTextField = 16,
  NotesField = 17,
  LongIntegerField = 18,
  DayFirstDateField = 19,
  ListChoiceField = 22,
  CapitalizedField = 23,
};

// Protected values: 0 editable, -1 never entered; any other value is stepped over by the
// moves from field to field but reachable by the mouse and the Up and Down row search.
constexpr int16_t kEditable = 0;
constexpr int16_t kProtected = -1;

struct FieldRecord {
  int16_t BufferPosition = 0;  // 1-based place in the PackedRecord; PageFieldCount in a header
  int16_t FieldRow = 0;        // BufferLength in slot 0
  int16_t FirstColumn = 0;
  int16_t LastColumn = 0;
  int16_t StorageLength = 0;
  int16_t FieldType = 0;
  char TypeParameter[8] = {};  // LetterChoiceField: the letters are characters 1 and 3
  uint8_t reserved1[12] = {};
  int16_t DecimalPlaces = 0;   // negative: the number without a picture
  uint8_t reserved2[2] = {};
  int16_t Protected = 0;
  int16_t LastRow = 0;         // NotesField: last row; CalculatedField: the governing type
  double LowerLimit = 0;
  double UpperLimit = 0;
  char CurrencyPicture[8] = {};
};
static_assert(sizeof(FieldRecord) == 64);
static_assert(offsetof(FieldRecord, DecimalPlaces) == 32);
static_assert(offsetof(FieldRecord, LowerLimit) == 40);
static_assert(offsetof(FieldRecord, CurrencyPicture) == 56);

constexpr size_t kFieldRecordSize = sizeof(FieldRecord);
constexpr size_t kMaxSectionLine = 194;
constexpr uint8_t kHelpMarker = 'H';

// A PageHeader's fields under their header names.
inline int16_t PageFieldCount(const FieldRecord& header) { return header.BufferPosition; }

// The record from its 64 file bytes, and back (little-endian whatever the host).
FieldRecord FieldRecordFromBytes(std::span<const uint8_t, kFieldRecordSize> bytes);
std::array<uint8_t, kFieldRecordSize> FieldRecordBytes(const FieldRecord& record);

// FieldTable: slots 0 to N (upper bound = size() - 1). Slot 0 is the first page's header.
using FieldTable = std::vector<FieldRecord>;
// BufferLength, the PackedRecord's length, kept in slot 0's FieldRow (0 for an empty table).
inline int16_t BufferLength(const FieldTable& table) {
  return table.empty() ? int16_t{0} : table[0].FieldRow;
}

// A two-dimensional text array, rows 0 to UpperRow and columns 0 to UpperColumn, as the
// programs dimension them. Cells outside the bounds are a caller error: std::out_of_range.
class TextTable {
 public:
  TextTable() : TextTable(0, 0) {}
  TextTable(int upperRow, int upperColumn);
  int UpperRow() const { return upperRow_; }
  int UpperColumn() const { return upperColumn_; }
  bool Holds(int row, int column) const {
    return row >= 0 && row <= upperRow_ && column >= 0 && column <= upperColumn_;
  }
  std::string& operator()(int row, int column);
  const std::string& operator()(int row, int column) const;

 private:
  int upperRow_ = 0;
  int upperColumn_ = 0;
  std::vector<std::string> cells_;
};

// FormText: rows as the FieldTable's slots; column 0 the field's text (row 0: the
// PackedRecord), column 1 its help text, column 2 its formula.
using FormText = TextTable;
constexpr int kTextColumn = 0;
constexpr int kHelpColumn = 1;
constexpr int kFormulaColumn = 2;

// The editing state, eight 16-bit integers in this order.
struct FormState {
  int16_t PageHeaderIndex = 0;
  int16_t CurrentField = 0;
  int16_t LastKey = 0;       // 0 none, a character code, or minus an extended key's scan code
  int16_t InsertMode = 0;    // 0 overtype, -1 insert
  int16_t MousePresses = 0;
  int16_t MouseRow = 0;
  int16_t MouseColumn = 0;
  int16_t FormChanged = 0;   // -1 once an edited value was stored since set-up
};

// IoErrorNumber left by LoadFormFile for a file whose records cannot be a form (a count
// below 1 or beyond the arrays, a field off the screen or with impossible sizes, an unknown
// type); a record block cut short leaves prim::kIoEndOfData.
constexpr int16_t kIoBadFormFile = 127;

// The file name: FormName as given when it holds a ".", else FormName + ".Frm".
std::string FormFileName(const std::string& formName);

// The first page's PageFieldCount from the file's first two bytes; 0 when the file cannot
// be opened, is shorter than two bytes, or gives a count below 1.
int16_t CountFormFields(const std::string& formName);

// Loads the file's header and records into FieldTable(FirstIndex) to (FirstIndex + n) and
// its help and formula sections into columns 1 and 2 of FormText rows FirstIndex + 1 on;
// computes the loaded fields' BufferPosition and BufferLength in slot 0. IoErrorNumber is 0
// on success; a file that cannot be opened or is malformed leaves it set and changes
// nothing in the arrays. A section cut short ends the loading quietly.
void LoadFormFile(const std::string& formName, int16_t firstIndex, FieldTable& fieldTable,
                  FormText& formText);

// The index of the last field of the last chained page.
int16_t LastFormField(const FieldTable& fieldTable);

}  // namespace forms
