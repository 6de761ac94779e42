// The readable source of a form: one UTF-8 text file per form, which the form designer turns
// into NAME.Frm and NAME.SCR, and which its dump writes back from those two files. Lines:
//
//   # a comment (also after the settings and field options of a line)
//   effect 0                    EffectCode the screen is shown with (0 to 255)
//   rows 25                     rows the screen needs: 25, 43 or 50
//   at 3 5                      top row and left column of the drawing
//   colour b = white on blue    a colour key: one character, then a hex attribute (1F) or
//                               [bright] colour on colour [blink]; the first key defined
//                               is the default colour
//   |╔══ VEHICLE ══╗|           a drawn row between bars, code page 437 glyphs
//   :bbbbttttttttbbb:           its colours, a key a cell (optional; a blank, a missing
//                               line or a short line means the default colour)
//   field 1 row 5 column 16 width 6 type upper
//     help Unit number painted on the vehicle
//     formula ...
//
// Field options: row R, column C, width W (or to LASTCOLUMN), type T (text upper integer
// single double date phone ssn zip currency calculated letters digits notes long daydate
// list capitalized, or a type code), as T (a calculated field's governing type), storage N,
// decimals D, limits LOW HIGH, protected, protect N, lastrow R (notes), letters XY,
// param "TEXT", currency "TEXT". Left out, storage is what the type stores, limits are
// the widest the type holds, decimals 0, and a template type's width is its template's.
// Fields are numbered 1, 2, 3 ... in order; help and formula lines belong to the field
// above them and take the rest of the line as it stands.
#pragma once
#include <string>
#include <string_view>

#include "tools/formtool/form_design.h"

namespace formtool {

// False with "line N: what is wrong" when the text is not a form the files can hold.
bool ParseFormSource(std::string_view text, FormDesign& form, std::string& error);

// A source text that makes the same files again; `title` goes into its first comment.
std::string FormSourceText(const FormDesign& form, const std::string& title);

}  // namespace formtool
