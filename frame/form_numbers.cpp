// A number typed into a record program's form, laid out for its data field.
#include "frame/form_numbers.h"

#include "forms/field_values.h"
#include "platform/console/console.h"
#include "primitives/strings.h"

namespace frame {

bool LayOutFormNumber(const std::string& text, const char* picture, const forms::FieldRecord& field,
                      std::string& laidOut) {
  std::string digits;
  for (char c : text)
    if (c != ',') digits += c;
  laidOut.clear();
  if (digits.find('%') != std::string::npos) return false;
  const double value = console::Val(digits);
  laidOut = prim::FormatByPicture(console::NumberText(value), picture);
  if (laidOut.empty() || laidOut[0] == '%') return false;
  if (prim::IsBlankString(digits) != 0 || !forms::IsNumberType(forms::EffectiveType(field))) return true;
  return value >= field.LowerLimit && value <= field.UpperLimit;
}

}  // namespace frame
