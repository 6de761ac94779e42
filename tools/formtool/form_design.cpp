// Field type table of the form designer.
#include "tools/formtool/form_design.h"

#include <array>
#include <cctype>
#include <limits>

namespace formtool {
namespace {

// Kept apart from 0, which in the table means that the type stores nothing by itself, as for
// notes.
constexpr int16_t kWidth = -1;

// Codes have gaps, so lookups search instead of indexing. Storage and template width differ where
// a template adds punctuation: a phone stores 10 characters but takes 14 columns.
constexpr std::array<FieldTypeInfo, 18> kTypes = {{
    {1, "text", "TextField", kWidth, 0},
    {2, "upper", "UpperCaseField", kWidth, 0},
    {3, "integer", "IntegerField", 2, 0},
    {4, "single", "SingleRealField", 4, 0},
    {5, "double", "DoubleRealField", 8, 0},
    {6, "date", "DateField", 2, 10},
    {7, "phone", "PhoneField", 10, 14},
    {8, "ssn", "SocialSecurityField", 9, 11},
    {9, "zip", "ZipCodeField", 9, 10},
    {10, "currency", "CurrencyField", 8, 0},
    {11, "calculated", "CalculatedField", 0, 0},  // stores as its governing type
    {14, "letters", "LetterChoiceField", kWidth, 0},
    {16, "digits", "DigitTextField", kWidth, 0},
    {17, "notes", "NotesField", 0, 0},
    {18, "long", "LongIntegerField", 4, 0},
    {19, "daydate", "DayFirstDateField", 2, 10},
    {22, "list", "ListChoiceField", kWidth, 0},
    {23, "capitalized", "CapitalizedField", kWidth, 0},
}};

// Cast to unsigned char because tolower is undefined for negative values, which a plain char above
// 127 can be.
bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  // Both texts must end together, so "date" does not match "daydate" or "dat".
  return i == a.size() && b[i] == '\0';
}

}  // namespace

const FieldTypeInfo* FieldTypeByCode(int code) {
  for (const FieldTypeInfo& t : kTypes)
    if (t.code == code) return &t;
  return nullptr;
}

const FieldTypeInfo* FieldTypeByName(const std::string& name) {
  for (const FieldTypeInfo& t : kTypes)
    if (SameIgnoringCase(name, t.name) || SameIgnoringCase(name, t.longName)) return &t;
  return nullptr;
}

int16_t EffectiveType(const FieldDesign& field) {
  return field.fieldType == 11 ? field.lastRow : field.fieldType;
}

// A calculated field kept as text in columns 16 to 21 takes its own width, 6; kept as a date it
// stores 2.
int16_t DefaultStorage(const FieldDesign& field) {
  const FieldTypeInfo* t = FieldTypeByCode(EffectiveType(field));
  // An unknown type, or a calculated field that names itself as governing type, stores nothing.
  if (t == nullptr || t->code == 11) return 0;
  return t->storage == kWidth ? field.width() : t->storage;
}

void DefaultLimits(int16_t effectiveType, double& lower, double& upper) {
  lower = upper = 0;
  switch (effectiveType) {
    case 3: lower = -32768; upper = 32767; break;
    case 18: lower = -2147483648.0; upper = 2147483647.0; break;
    // The lower limit is minus max(), because min() of a floating type is its smallest positive
    // normal value.
    case 4:
      upper = std::numeric_limits<float>::max();
      lower = -upper;
      break;
    case 5: case 10:
      upper = std::numeric_limits<double>::max();
      lower = -upper;
      break;
    case 6: case 19: lower = -29219; upper = 31368; break;  // 01-01-1900 to 11-17-2065
    default: break;
  }
}

}  // namespace formtool
