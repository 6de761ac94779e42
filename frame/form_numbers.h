// A number typed into a record program's form, laid out for its data field: the text is read
// without its thousands commas and laid out by the field's picture ("#######.#": right-aligned,
// rounded to the picture's decimals).
#pragma once
#include <string>

#include "forms/form_file.h"

namespace frame {

// The status line's text for a number refused by LayOutFormNumber: the width of the forms'
// 30-character status line.
inline constexpr const char* kNumberDoesNotFit = " THIS NUMBER DOES NOT FIT !   ";

// False when the text holds an overflow mark, the number does not fit the picture, or it lies
// outside the form field's limits (a blank text, or a field that is not of a number type,
// passes the limits). `laidOut` gets the picture's text either way.
bool LayOutFormNumber(const std::string& text, const char* picture, const forms::FieldRecord& field,
                      std::string& laidOut);

}  // namespace frame
