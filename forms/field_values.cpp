// Field types and values: input classes, templates, set-up fitting, the checked store of a
// field's value into the PackedRecord, number layout and reading, date completion, and the
// texts made again from a PackedRecord.
#include "forms/field_values.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/console/console.h"
#include "primitives/dates.h"
#include "primitives/strings.h"

namespace forms {
namespace {

constexpr char kBlank = ' ';

// Template codes as texts, one character per field position.
const std::string kDateTemplate = "\x13\x13\x1D\x13\x13\x1D\x13\x13\x13\x13";
// The places with \x1D are just those that kPhoneDigits leaves out: 1, 5, 6 and 10. The two
// templates below agree with their digit runs in the same way, so a change to one needs a change
// to the other.
const std::string kPhoneTemplate = "\x1D\x13\x13\x13\x1D\x1D\x13\x13\x13\x1D\x13\x13\x13\x13";
const std::string kSocialSecurityTemplate = "\x13\x13\x13\x1D\x13\x13\x1D\x13\x13\x13\x13";
const std::string kZipTemplate = "\x13\x13\x13\x13\x13\x1D\x13\x13\x13\x13";

// The 1-based positions whose characters a templated type stores.
struct DigitRuns {
  // Only the first `count` pairs are used; both ends of a run belong to it.
  int count;
  int from[3];
  int to[3];
};
// 3 + 3 + 4 positions make the 10 bytes that StoredImageLength gives for a phone number.
constexpr DigitRuns kPhoneDigits = {3, {2, 7, 11}, {4, 9, 14}};
constexpr DigitRuns kSocialSecurityDigits = {3, {1, 5, 8}, {3, 6, 11}};
// 5 + 4 positions make 9 bytes; the zeros only fill the unused third pair.
constexpr DigitRuns kZipDigits = {2, {1, 7, 0}, {5, 10, 0}};

// Null means that the type is not stored as picked positions; PackFieldValue and UnpackFormBuffer
// use that as their test.
const DigitRuns* DigitRunsOf(int16_t type) {
  switch (type) {
    case PhoneField: return &kPhoneDigits;
    case SocialSecurityField: return &kSocialSecurityDigits;
    case ZipCodeField: return &kZipDigits;
    default: return nullptr;
  }
}

// Both columns count, so 10 to 19 is a width of 10. Columns in the wrong order give zero or less,
// which callers raise to 0 before making a size of it.
int Width(const FieldRecord& f) { return f.LastColumn - f.FirstColumn + 1; }

// Writes `piece` over `text` from 1-based `position`, never past the text's end.
void Overwrite(std::string& text, size_t position, const std::string& piece) {
  // Four characters written at position 8 of a 10-character text place only the first three; the
  // text never grows.
  for (size_t i = 0; i < piece.size() && position - 1 + i < text.size(); ++i)
    text[position - 1 + i] = piece[i];
}

// Cuts a longer text at its end as well as padding a shorter one.
void FitToLength(std::string& text, size_t length) { text.resize(length, kBlank); }

// Only the letters a to z change; accented characters keep their bytes.
void UpperCase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Writes `image` into the PackedRecord at the field's place, cut at its StorageLength and
// at the record's end.
void StoreImage(FormText& text, const FieldRecord& f, const std::string& image) {
  // Row 0 of the text column is the PackedRecord, and BufferPosition counts from 1 in it. A field
  // without a place there is passed over silently.
  if (f.BufferPosition < 1 || !text.Holds(0, kTextColumn)) return;
  std::string& record = text(0, kTextColumn);
  const size_t start = static_cast<size_t>(f.BufferPosition - 1);
  // A negative StorageLength would become a huge size, so it counts as 0. An image shorter than
  // the field leaves the remaining bytes as they were.
  const size_t count = std::min(image.size(), static_cast<size_t>(std::max<int16_t>(f.StorageLength, 0)));
  for (size_t i = 0; i < count && start + i < record.size(); ++i) record[start + i] = image[i];
}

// The type's bytes at the field's place, or false when the record does not hold them all.
bool ReadImage(const FormText& text, const FieldRecord& f, size_t length, std::string& image) {
  if (f.BufferPosition < 1 || !text.Holds(0, kTextColumn)) return false;
  const std::string& record = text(0, kTextColumn);
  const size_t start = static_cast<size_t>(f.BufferPosition - 1);
  // All or nothing, unlike StoreImage: the number conversions need every byte. On false, `image`
  // keeps what the caller had in it.
  if (start + length > record.size()) return false;
  image = record.substr(start, length);
  return true;
}

// The raw bytes of the value, low byte first: the 16-bit number 258 becomes 02 01.
template <class T>
std::string ImageOf(T value) {
  std::string image(sizeof(T), '\0');
  std::memcpy(image.data(), &value, sizeof(T));  // the host is little-endian as the file
  return image;
}

// The image must hold at least sizeof(T) bytes, which callers ensure by asking ReadImage for the
// length of the type.
template <class T>
T ValueOf(const std::string& image) {
  T value;
  std::memcpy(&value, image.data(), sizeof(T));
  return value;
}

// Narrowing that saturates at the type's bounds instead of wrapping or trapping.
template <class T>
T SaturatedInteger(double v) {
  // Rounds to the nearest whole number, halves to the even one by default: 2.5 gives 2 and 3.5
  // gives 4. The bounds are tested before the cast, which is undefined outside them; 40000 becomes
  // 32767 in 16 bits.
  double r = std::nearbyint(v);
  if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

// Converting a double beyond the range of a float is undefined, so it is held at the largest one.
float SaturatedSingle(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

// The image lengths of 2, 4, 4 and 8 bytes must agree with StoredImageLength, by which
// UnpackFormBuffer reads them back.
std::string NumberImage(int16_t type, double v) {
  switch (type) {
    case IntegerField: return ImageOf(SaturatedInteger<int16_t>(v));
    case LongIntegerField: return ImageOf(SaturatedInteger<int32_t>(v));
    case SingleRealField: return ImageOf(SaturatedSingle(v));
    default: return ImageOf(v);
  }
}

// An empty entry gets a value of its own, so it stays distinct from 0. ImageOf takes its length
// from the type of the constant, so each constant must be as wide as the number it replaces.
std::string BlankNumberImage(int16_t type) {
  switch (type) {
    case IntegerField: return ImageOf(kBlankInteger);
    case LongIntegerField: return ImageOf(kBlankLongInteger);
    case SingleRealField: return ImageOf(kBlankSingleBits);
    default: return ImageOf(kBlankDoubleBits);
  }
}

// A number image back to a value; false for the blank sentinel (and for any image that is
// no finite number).
bool NumberFromImage(int16_t type, const std::string& image, double& v) {
  // v may be set even when the result is false, so callers must test the result before using it.
  switch (type) {
    case IntegerField: {
      int16_t i = ValueOf<int16_t>(image);
      v = i;
      return i != kBlankInteger;
    }
    case LongIntegerField: {
      int32_t i = ValueOf<int32_t>(image);
      v = i;
      return i != kBlankLongInteger;
    }
    case SingleRealField: {
      // The sentinel is compared as bits, before the bytes are taken as a float.
      if (ValueOf<uint32_t>(image) == kBlankSingleBits) return false;
      const float single = ValueOf<float>(image);
      if (!std::isfinite(single)) return false;
      v = console::Val(console::NumberText(single));  // its own seven digits, not the double's
      return true;
    }
    default: {
      double blank;
      std::memcpy(&blank, &kBlankDoubleBits, sizeof blank);
      v = ValueOf<double>(image);
      // Anything at or below the sentinel counts as blank, not only the sentinel itself.
      return std::isfinite(v) && v > blank;
    }
  }
}

// A date text whose month, day and year hold nothing but century digits: the "19" the
// template puts in, or the "20" of a blank date a program starts in this century.
bool IsBlankDate(const std::string& t) {
  // The year starts at position 7; a shorter text has none, and counts as blank if month and day
  // are blank too.
  std::string year = t.size() > 6 ? t.substr(6) : std::string();
  // With nothing but blanks the search gives npos, and the erase empties the text.
  year.erase(0, year.find_first_not_of(kBlank));
  year = prim::TrimRightBlanks(year);
  bool monthDayBlank = prim::IsBlankString(t.substr(0, std::min<size_t>(t.size(), 2))) &&
                       (t.size() < 5 || prim::IsBlankString(t.substr(3, 2)));
  // "  -  -19  " is blank; "  -  -1990" is not, because its year is more than the century.
  return monthDayBlank && (year.empty() || year == "19" || year == "20");
}

void PackDate(const FieldRecord& f, int16_t type, std::string& t, FormText& text,
              int16_t& rangeError) {
  // Comes first, because the comparison further down needs the padded form: "3-7" parts must read
  // "03-07" to equal the text made from the day number.
  NormalizeDateText(t);
  if (IsBlankDate(t)) {
    StoreImage(text, f, ImageOf(kBlankDay));
    return;
  }
  const bool dayFirst = type == DayFirstDateField;
  int16_t d = dayFirst ? prim::DayFirstDateToDayNumber(t) : prim::DateToDayNumber(t);
  if (d == prim::kInvalidDay) {
    rangeError = -1;
    return;
  }
  // Turning the day number back into text exposes a date that was read as some other day. The
  // limits are day numbers too. A refused date leaves the PackedRecord as it was.
  std::string back = dayFirst ? prim::DayNumberToDayFirstDate(d) : prim::DayNumberToDate(d);
  if (t != back || d < f.LowerLimit || d > f.UpperLimit) {
    rangeError = -1;
    return;
  }
  StoreImage(text, f, ImageOf(d));
}

void PackNumber(const FieldRecord& f, int16_t type, std::string& t, FormText& text,
                int16_t& rangeError) {
  // A blank entry is accepted without a look at the limits, even where 0 would be too low.
  if (prim::IsBlankString(t)) {
    StoreImage(text, f, BlankNumberImage(type));
    return;
  }
  int16_t bad = 0;
  double v = ParseNumberText(t, bad);
  // Both limits are allowed values. A refusal comes before anything is written, so the text and
  // the record stay unchanged.
  if (v < f.LowerLimit || v > f.UpperLimit) {
    rangeError = -1;
    return;
  }
  // The text takes the field's layout, but the image is made from v: a double field with two
  // decimals that was given 1.239 shows fewer digits than it stores.
  FormatNumberField(v, f, t);
  StoreImage(text, f, NumberImage(type, v));
}

// The result has the full length of the runs, with blanks for positions past the text's end:
// "(555) 123-4567" gives "5551234567".
std::string DigitPositions(const std::string& t, const DigitRuns& runs) {
  std::string image;
  for (int r = 0; r < runs.count; ++r)
    for (int p = runs.from[r]; p <= runs.to[r]; ++p)
      image.push_back(static_cast<size_t>(p) <= t.size() ? t[static_cast<size_t>(p - 1)] : kBlank);
  return image;
}

// The number the run-time's reading takes from the front of `s` overflows a 64-bit real.
bool LeadingNumberOverflows(const std::string& s) {
  size_t i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  // The sign has no bearing on overflow, and std::from_chars does not accept a leading plus.
  if (s[i] == '+' || s[i] == '-') ++i;
  std::string number;
  bool point = false;
  for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == '.' && !point)); ++i) {
    point = point || s[i] == '.';
    number.push_back(s[i]);
  }
  // strchr also matches the closing zero of its list, hence the separate test for '\0'. An E or D,
  // large or small, becomes the "e" that from_chars knows.
  if (i < s.size() && std::strchr("EeDd", s[i]) != nullptr && s[i] != '\0') {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
    size_t first = j;
    for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) exponent.push_back(s[j]);
    // An exponent letter without digits after it is left out, so "12E" is read as 12.
    if (j > first) number += exponent;
  }
  double value = 0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars reports too small and too large alike, so a negative exponent is ruled out: "1e400"
  // gives true, "1e-400" false.
  return result.ec == std::errc::result_out_of_range && number.find("e-") == std::string::npos;
}

}  // namespace

// A calculated field keeps the type of its result in LastRow, so code that chooses by kind of
// value must ask here and not read FieldType.
int16_t EffectiveType(const FieldRecord& field) {
  return field.FieldType == CalculatedField ? field.LastRow : field.FieldType;
}

// CalculatedField is listed although the other switches have no case for it; PackFieldValue and
// UnpackFormBuffer replace it through EffectiveType first.
bool IsKnownFieldType(int16_t type) {
  switch (type) {
    case TextField: case UpperCaseField: case IntegerField: case SingleRealField:
    case DoubleRealField: case DateField: case PhoneField: case SocialSecurityField:
    case ZipCodeField: case CurrencyField: case CalculatedField: case LetterChoiceField:
    case DigitTextField: case NotesField: case LongIntegerField: case DayFirstDateField:
    case ListChoiceField: case CapitalizedField:
      return true;
    default:
      return false;
  }
}

// Currency is handled as a double throughout: it has no case in NumberImage and takes the default
// there.
bool IsNumberType(int16_t t) {
  return t == IntegerField || t == LongIntegerField || t == SingleRealField ||
         t == DoubleRealField || t == CurrencyField;
}

bool IsDateType(int16_t t) { return t == DateField || t == DayFirstDateField; }

// Dates, phone numbers and the like take integer keys, since their punctuation comes from the
// template. A type without a case accepts any character.
int16_t InputClass(int16_t t) {
  switch (t) {
    case UpperCaseField: return kUpperCaseKeys;
    case IntegerField: case DateField: case PhoneField: case SocialSecurityField:
    case ZipCodeField: case DigitTextField: case LongIntegerField: case DayFirstDateField:
      return kIntegerKeys;
    case SingleRealField: case DoubleRealField: return kRealKeys;
    case CurrencyField: return kCurrencyKeys;
    case LetterChoiceField: return kLetterChoiceKeys;
    case NotesField: return kNoKeys;
    case ListChoiceField: return kListKeys;
    case CapitalizedField: return kCapitalizedKeys;
    default: return kAnyCharacter;
  }
}

// A result must have the same length as the one from BlankTemplateText: 10 for dates and zip
// codes, 14 for phone numbers, 11 for social security numbers. Empty means no template.
std::string CursorTemplate(int16_t t) {
  switch (t) {
    case DateField: case DayFirstDateField: return kDateTemplate;
    case PhoneField: return kPhoneTemplate;
    case SocialSecurityField: return kSocialSecurityTemplate;
    case ZipCodeField: return kZipTemplate;
    default: return {};
  }
}

// UnpackFormBuffer starts from these texts and fills in the stored digits. The "19" in the date is
// what IsBlankDate must still take as blank.
std::string BlankTemplateText(int16_t t) {
  switch (t) {
    case DateField: case DayFirstDateField: return "  -  -19  ";
    case PhoneField: return "(   )    -    ";
    case SocialSecurityField: return "   -  -    ";
    case ZipCodeField: return "     -    ";
    default: return {};
  }
}

// Position 1 of a phone number is the bracket, so its first digit is at 2.
int16_t StartPosition(int16_t t) { return t == PhoneField ? 2 : 1; }

// Dates are 16-bit day numbers; 10 and 9 are counts of stored positions. 0 means nothing is
// stored, and -1 that the type fixes no length and the field's StorageLength decides, so a caller
// must not make a size of it unchecked.
int StoredImageLength(int16_t t) {
  switch (t) {
    case IntegerField: case DateField: case DayFirstDateField: return 2;
    case SingleRealField: case LongIntegerField: return 4;
    case DoubleRealField: case CurrencyField: return 8;
    case PhoneField: return 10;
    case SocialSecurityField: case ZipCodeField: return 9;
    case NotesField: return 0;
    default: return -1;
  }
}

void FitFieldText(std::string& text, const FieldRecord& field) {
  // The size comes first, because Overwrite skips positions beyond the text: a narrow field simply
  // loses the punctuation that does not fit.
  FitToLength(text, static_cast<size_t>(std::max(Width(field), 0)));
  const int16_t t = EffectiveType(field);
  if (IsDateType(t)) {
    Overwrite(text, 3, "-");
    Overwrite(text, 6, "-");
    // The century goes in only when both its places are blank, so a year already entered stays.
    if (text.size() >= 8 && text[6] == kBlank && text[7] == kBlank) Overwrite(text, 7, "19");
  } else if (t == PhoneField) {
    Overwrite(text, 1, "(");
    Overwrite(text, 5, ")");
    Overwrite(text, 10, "-");
  } else if (t == SocialSecurityField) {
    Overwrite(text, 4, "-");
    Overwrite(text, 7, "-");
  } else if (t == ZipCodeField) {
    Overwrite(text, 6, "-");
  }
}

void PackFieldValue(int16_t field, FormText& formText, FieldTable& fieldTable,
                    int16_t& rangeError) {
  // Cleared first, so the early returns below report no error; only PackNumber and PackDate set it
  // to -1.
  rangeError = 0;
  // Field 0 is refused because its text is the PackedRecord itself.
  if (field < 1 || static_cast<size_t>(field) >= fieldTable.size() ||
      !formText.Holds(field, kTextColumn))
    return;
  const FieldRecord& f = fieldTable[static_cast<size_t>(field)];
  if (f.FieldType == PageHeaderType) return;
  // This reference stays good while the record is written, since StoreImage changes single
  // characters of row 0 and never resizes it.
  std::string& t = formText(field, kTextColumn);
  const int16_t type = EffectiveType(f);
  if (IsNumberType(type)) {
    PackNumber(f, type, t, formText, rangeError);
  } else if (IsDateType(type)) {
    PackDate(f, type, t, formText, rangeError);
  } else if (const DigitRuns* runs = DigitRunsOf(type)) {
    StoreImage(formText, f, DigitPositions(t, *runs));
  } else if (type == NotesField) {
    return;
  } else {
    // The change is made in the form's own text, so what is shown and what is stored agree.
    if (type == CapitalizedField) prim::CapitalizeWords(t);
    if (type == UpperCaseField) UpperCase(t);
    StoreImage(formText, f, t);
  }
}

void FormatNumberField(double value, const FieldRecord& field, std::string& text) {
  // The size of `text` on entry is the field's width and must be set before the call; its old
  // content is not used.
  const int w = static_cast<int>(text.size());
  const std::string number = console::NumberText(value);
  std::string laidOut;
  if (field.DecimalPlaces >= 0) {
    // With width 10 and 2 decimals the picture is "######,.##", for currency "$$####,.##"; with no
    // decimals it is "#########,".
    std::string picture(static_cast<size_t>(w), '#');
    const int d = field.DecimalPlaces;
    // Positions outside the width are dropped, so a field too narrow for its decimals cannot write
    // past the picture.
    auto put = [&](int position, char c) {
      if (position >= 1 && position <= w) picture[static_cast<size_t>(position - 1)] = c;
    };
    if (d > 0) {
      put(w - d - 1, ',');
      put(w - d, '.');
    } else {
      put(w, ',');
    }
    if (EffectiveType(field) == CurrencyField) {
      put(1, '$');
      put(2, '$');
    }
    laidOut = prim::FormatByPicture(number, picture);
  }
  if (laidOut.empty()) {  // no picture asked, or none that the field's width allows
    laidOut = number.size() < static_cast<size_t>(w)
                  ? std::string(static_cast<size_t>(w) - number.size(), kBlank) + number
                  : number;
  }
  // Keeps the field at its width whatever came back; a text that is too long loses its last
  // characters.
  FitToLength(laidOut, static_cast<size_t>(w));
  text = laidOut;

  if (EffectiveType(field) != CurrencyField) return;
  // The picture is a fixed array, so its length is given instead of relying on a closing zero. If
  // it contains a dollar sign, the text already has the right symbol.
  std::string symbol(field.CurrencyPicture, sizeof field.CurrencyPicture);
  if (symbol.find('$') != std::string::npos) return;
  symbol = prim::TrimRightBlanks(symbol);
  size_t dollar = text.find('$');
  if (symbol.empty() || dollar == std::string::npos) return;
  // A one-character symbol replaces the dollar sign. A longer one ends just before it, with a
  // blank in its place: for a dollar at position 4 and two characters, q is 3, then 2, filling 2
  // to 4.
  long q = static_cast<long>(dollar + 1) - static_cast<long>(symbol.size()) + 1;
  if (symbol.size() > 1) {
    symbol.push_back(kBlank);
    --q;
  }
  Overwrite(text, static_cast<size_t>(std::max(q, 1L)), symbol);
}

void NormalizeDateText(std::string& text) {
  // The fixed positions below need ten characters; a longer text keeps its length.
  if (text.size() < 10) FitToLength(text, 10);
  for (size_t start : {size_t{0}, size_t{3}}) {
    std::string group = text.substr(start, 2);
    std::string kept;
    for (char c : group)
      if (c != kBlank) kept.push_back(c);
    // " 3" and "3 " both become "03"; a group of two digits or of none stays as it is.
    if (kept.size() == 1) {
      text[start] = '0';
      text[start + 1] = kept[0];
    }
  }
  text[2] = '-';
  text[5] = '-';
  std::string year = text.substr(6);
  year.erase(0, year.find_first_not_of(kBlank));
  year.erase(year.find_last_not_of(kBlank) + 1);
  // " 3-7 -90  " ends as "03-07-1990". A bare "19" or "20" is left alone, so that IsBlankDate can
  // still recognise an empty date.
  if (year.size() < 4 && year != "19" && year != "20") Overwrite(text, 7, "19" + year);
}

double ParseNumberText(const std::string& text, int16_t& badNumber) {
  static const std::string kSet = " +-.1234567890EeDd";
  // Set to failure first, so the early returns need only give 0; the last lines clear it.
  badNumber = -1;
  std::string s = text;
  size_t n = s.size();
  size_t signPos = 0, pointPos = 0, expPos = 0;
  int signs = 0, digits = 0;
  for (size_t pos = 1; pos <= n;) {
    const char c = s[pos - 1];
    size_t cls = kSet.find(c);
    const bool exponentLetter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    // An exponent letter before any digit is dropped as part of a word, so "DM 5" is read as 5.
    if (c == '\0' || (exponentLetter && digits == 0)) cls = std::string::npos;
    if (cls == std::string::npos || c == kBlank) {
      // The character is taken out and a blank added at the end: the length of s stays, n shrinks,
      // and pos waits for the character that moved up. "1,234.5" becomes "1234.5 ".
      s.erase(pos - 1, 1);
      s.push_back(kBlank);
      --n;
      continue;
    }
    if (c == '+' || c == '-') {
      // Two signs are allowed, one for the number and one for its exponent. A third, like a second
      // point or exponent letter, ends the scan.
      if (++signs == 3) break;
      if (expPos == 0) signPos = pos;
    } else if (c == '.') {
      if (pointPos != 0) break;
      pointPos = pos;
    } else if (exponentLetter) {
      if (expPos != 0) break;
      expPos = pos;
    } else {
      ++digits;
    }
    ++pos;
  }
  // For a text with a point this is the number of digits before it: "-123.5" has the sign at 1 and
  // the point at 5, so k is 3.
  const long k = static_cast<long>(pointPos) - static_cast<long>(signPos) - 1;
  if (k > 308) return 0;
  if (expPos != 0) {
    // Brings the number to one digit before the point to judge its size before it is read:
    // "12.5E3" has k 2, so m is 1.25 and e is 4. Because e is absolute, an exponent far below zero
    // is refused as well.
    double m = console::Val(s.substr(0, expPos));
    double x = std::nearbyint(console::Val(s.substr(expPos)));
    m = m / std::pow(10.0, static_cast<double>(k - 1));
    double e = std::fabs(static_cast<double>(k) + x - 1);
    if (e > 308 || (e == 308 && std::fabs(m) > 1.79769313486232)) return 0;
  }
  double result = console::Val(s);
  // The second test reads the text by itself, so an overflow is caught even if Val does not return
  // an infinity.
  if (!std::isfinite(result) || LeadingNumberOverflows(s)) return 0;
  badNumber = 0;
  return result;
}

void UnpackFormBuffer(int16_t& first, int16_t& last, FormText& formText, FieldTable& fieldTable) {
  // Both bounds are the caller's variables, so the caller sees the corrected values. A `last` of 0
  // stands for the last field of the form.
  if (first < 1) first = 1;
  if (last == 0) last = LastFormField(fieldTable);
  for (int i = first; i <= last; ++i) {
    // The loop ends at the first field that either table lacks, while a page header is only
    // skipped.
    if (static_cast<size_t>(i) >= fieldTable.size() || !formText.Holds(i, kTextColumn)) break;
    const FieldRecord& f = fieldTable[static_cast<size_t>(i)];
    if (f.FieldType == PageHeaderType) continue;
    std::string& t = formText(i, kTextColumn);
    const size_t width = static_cast<size_t>(std::max(Width(f), 0));
    // The width must be right before the branches below, since FormatNumberField and Overwrite
    // work within the text's present size.
    if (t.size() != width) t.assign(width, kBlank);
    const int16_t type = EffectiveType(f);
    std::string image;
    if (IsNumberType(type)) {
      double v = 0;
      const size_t length = static_cast<size_t>(StoredImageLength(type));
      // A record too short for the number and a stored blank both leave the field blank, not 0.
      if (ReadImage(formText, f, length, image) && NumberFromImage(type, image, v))
        FormatNumberField(v, f, t);
      else
        t.assign(width, kBlank);
    } else if (IsDateType(type)) {
      // Stays blank if the record does not hold both bytes; day numbers below the blank one are
      // shown as blank too.
      int16_t d = kBlankDay;
      if (ReadImage(formText, f, 2, image)) d = ValueOf<int16_t>(image);
      Overwrite(t, 1, d <= kBlankDay ? BlankTemplateText(type)
                      : type == DateField ? prim::DayNumberToDate(d)
                                          : prim::DayNumberToDayFirstDate(d));
    } else if (const DigitRuns* runs = DigitRunsOf(type)) {
      std::string shown = BlankTemplateText(type);
      std::string stored;
      // The result needs no test: on failure `stored` stays empty, the loops copy nothing and the
      // bare template is shown.
      ReadImage(formText, f, static_cast<size_t>(StoredImageLength(type)), stored);
      size_t next = 0;
      for (int r = 0; r < runs->count; ++r)
        for (int p = runs->from[r]; p <= runs->to[r] && next < stored.size(); ++p)
          shown[static_cast<size_t>(p - 1)] = stored[next++];
      Overwrite(t, 1, shown);
    } else if (type != NotesField) {
      std::string stored;
      const size_t length = static_cast<size_t>(std::max<int16_t>(f.StorageLength, 0));
      const std::string& record = formText(0, kTextColumn);
      // Raised to 1 before the subtraction, which would otherwise wrap to a huge size; the next
      // test still leaves such a field empty.
      const size_t start = static_cast<size_t>(std::max<int16_t>(f.BufferPosition, 1) - 1);
      if (f.BufferPosition >= 1 && start < record.size())
        stored = record.substr(start, length);  // what the record holds of it
      FitToLength(stored, t.size());
      t = stored;
    }
  }
}

}  // namespace forms
