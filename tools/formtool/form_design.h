// The form designer's model of one form: its stored screen (a drawn rectangle of cells with
// the effect and rows it is shown with) and its fields, as the form definition file holds
// them. form_source reads and writes it as readable text, form_binary as NAME.Frm and
// NAME.SCR.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace formtool {

constexpr int kScreenColumns = 80;
constexpr int kTypeTextSize = 8;    // TypeParameter and CurrencyPicture
constexpr int kMaxSectionLine = 194;

struct ScreenDesign {
  int effect = 0;  // EffectCode, 0 to 255
  int rows = 25;   // rows the screen needs: 25, 43 or 50
  int top = 1;     // where the drawing goes, 1-based
  int left = 1;
  int height = 0;  // size of the drawing
  int width = 0;
  std::vector<uint16_t> cells;  // row by row; character low byte, attribute high byte

  int bottom() const { return top + height - 1; }
  int right() const { return left + width - 1; }
};

struct FieldDesign {
  int16_t row = 0;
  int16_t firstColumn = 0;
  int16_t lastColumn = 0;
  int16_t storageLength = 0;
  int16_t fieldType = 0;
  std::string typeParameter = std::string(kTypeTextSize, ' ');
  int16_t decimalPlaces = 0;
  int16_t protection = 0;  // 0 editable, -1 protected, other values stepped over
  int16_t lastRow = 0;     // notes: last row; calculated: the governing type
  double lowerLimit = 0;
  double upperLimit = 0;
  std::string currencyPicture = std::string(kTypeTextSize, ' ');
  std::string help;     // code page 437 bytes
  std::string formula;  // code page 437 bytes

  int16_t width() const { return static_cast<int16_t>(lastColumn - firstColumn + 1); }
};

struct FormDesign {
  ScreenDesign screen;
  std::vector<FieldDesign> fields;
};

// Field types by code, and what each stores.
struct FieldTypeInfo {
  int16_t code;
  const char* name;        // the name the source text uses
  const char* longName;    // the form engine's name, accepted too
  int16_t storage;         // characters stored; -1: the field's width
  int16_t templateWidth;   // the width its template gives, 0 for none
};
const FieldTypeInfo* FieldTypeByCode(int code);
const FieldTypeInfo* FieldTypeByName(const std::string& name);  // any case
// The type that governs input and storage: a calculated field's LastRow, else the type.
int16_t EffectiveType(const FieldDesign& field);
// The characters the field stores in the record.
int16_t DefaultStorage(const FieldDesign& field);
// The widest limits of the effective type (0 and 0 for the text types).
void DefaultLimits(int16_t effectiveType, double& lower, double& upper);

}  // namespace formtool
