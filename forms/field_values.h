// What each field type means to the form engine: its key filter (input class), the
// template that guides its cursor, how its text is fitted at set-up, how its value is
// checked and stored in the PackedRecord, how numbers are laid out and read, how dates are
// completed, and how texts are made again from a PackedRecord.
//
// PackedRecord images, little-endian: IntegerField 2 bytes, LongIntegerField 4, both two's
// complement; SingleRealField 4 and DoubleRealField, CurrencyField 8, IEEE reals; the date
// types a 16-bit day number; PhoneField 10, SocialSecurityField and ZipCodeField 9 digit
// positions; NotesField nothing; every other type its text. A store never writes beyond
// the field's StorageLength nor beyond the PackedRecord.
#pragma once
#include <cstdint>
#include <string>

#include "forms/form_file.h"

namespace forms {

// Input classes (key filters of typed characters 32 to 254).
constexpr int16_t kAnyCharacter = 0;
constexpr int16_t kUpperCaseKeys = 1;
constexpr int16_t kIntegerKeys = 2;
constexpr int16_t kRealKeys = 3;
constexpr int16_t kCurrencyKeys = 4;
constexpr int16_t kListKeys = 5;
constexpr int16_t kCapitalizedKeys = 6;
constexpr int16_t kLetterChoiceKeys = 14;
constexpr int16_t kNoKeys = -1;  // NotesField: its hook reads the keys

// Template characters.
constexpr char kTemplateSkip = 29;
constexpr char kTemplateDigit = 19;

// Values stored for a blank number field, and the day number of a blank date.
constexpr int16_t kBlankInteger = -32767;
constexpr int32_t kBlankLongInteger = -2147483647;
constexpr uint32_t kBlankSingleBits = 0xFF7FFFFDu;
constexpr uint64_t kBlankDoubleBits = 0xFFEFFFFFFFFFFFE2ull;
constexpr int16_t kBlankDay = -32767;

// FieldType, or LastRow for a CalculatedField.
int16_t EffectiveType(const FieldRecord& field);
bool IsKnownFieldType(int16_t type);
bool IsNumberType(int16_t effectiveType);
bool IsDateType(int16_t effectiveType);
int16_t InputClass(int16_t effectiveType);
// Empty, or one template character per position of the field.
std::string CursorTemplate(int16_t effectiveType);
// The text of a blank templated field ("  -  -19  " ...), empty for the other types.
std::string BlankTemplateText(int16_t effectiveType);
// Where the cursor starts: 2 in a PhoneField, else 1.
int16_t StartPosition(int16_t effectiveType);
// Bytes the type writes into the PackedRecord; -1 for "the field's width".
int StoredImageLength(int16_t effectiveType);

// Set-up fitting: blanks added at the right or cut to the field's width, then the template
// punctuation written over it.
void FitFieldText(std::string& text, const FieldRecord& field);

// Checks the text of field `field`, reformats it in FormText column 0 and stores its value
// in FormText(0, 0); RangeError -1 when the value is refused (nothing stored, text as
// typed), else 0. A blank date is accepted and stored as kBlankDay.
void PackFieldValue(int16_t field, FormText& formText, FieldTable& fieldTable,
                    int16_t& rangeError);

// Lays the value out in `text`, whose length stays.
void FormatNumberField(double value, const FieldRecord& field, std::string& text);

// Completes a date text in place (one-digit month and day get a leading 0, the separators
// are put in, a short year gets "19" in front): "5 - 7-89  " becomes "05-07-1989".
void NormalizeDateText(std::string& text);

// Reads the number of a field text: blanks, commas and other stray characters vanish
// first. BadNumber -1 and result 0 for a malformed number or one beyond a 64-bit real.
double ParseNumberText(const std::string& text, int16_t& badNumber);

// Makes the texts of fields first to last again from FormText(0, 0); first is raised to 1
// and a last of 0 becomes LastFormField, both written back.
void UnpackFormBuffer(int16_t& first, int16_t& last, FormText& formText, FieldTable& fieldTable);

}  // namespace forms
