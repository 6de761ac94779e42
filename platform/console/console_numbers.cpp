// Numbers as text, number items, text to number and number pictures. A number's text is
// built from its significant digits (15 for doubles, 7 for singles) and its decimal point
// position, so that a typed 9.995 comes back as 9.995 and rounding works on the digits shown.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/console/console.h"

namespace console {
namespace {

constexpr int kDoubleDigits = 15;
constexpr int kSingleDigits = 7;

// |value| = 0.digits × 10^pointPosition; digits has no trailing zeros ("0" for zero).
struct Decimal {
  std::string digits;
  int pointPosition = 0;
  bool negative = false;
};

Decimal ToDecimal(double value, int precision) {
  Decimal d;
  if (value == 0 || !std::isfinite(value)) {
    d.digits = "0";
    d.pointPosition = 1;
    return d;
  }
  d.negative = value < 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", precision - 1, std::fabs(value));
  // text is "d.ddddde+XX"
  std::string mantissa;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') mantissa.push_back(*p);
  int exponent = std::atoi(p + 1);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  d.digits = mantissa;
  d.pointPosition = exponent + 1;
  return d;
}

std::string TwoDigitExponent(int exponent) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text;
}

// Fixed form from .01 up while the digits, with a zero between point and first digit, stay
// within the precision; the exponent form below .01 and beyond the precision. So no
// exponent of -1 is ever written, and a positive exponent is always larger than the
// mantissa's decimal count.
std::string Format(double value, int precision, char exponentLetter) {
  Decimal d = ToDecimal(value, precision);
  int n = static_cast<int>(d.digits.size());
  int k = d.pointPosition;
  std::string body;
  if (d.digits == "0") {
    body = "0";
  } else if (k > precision || k < -1 || (k <= 0 && n - k > precision)) {
    body = d.digits.substr(0, 1);
    if (n > 1) body += "." + d.digits.substr(1);
    body += exponentLetter + TwoDigitExponent(k - 1);
  } else if (k >= n) {
    body = d.digits + std::string(static_cast<size_t>(k - n), '0');
  } else if (k > 0) {
    body = d.digits.substr(0, static_cast<size_t>(k)) + "." + d.digits.substr(static_cast<size_t>(k));
  } else {
    body = "." + std::string(static_cast<size_t>(-k), '0') + d.digits;
  }
  return (d.negative ? "-" : " ") + body;
}

// Increments a digit string by one unit in its last place; true when it grew a digit.
bool IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

struct Picture {
  size_t fieldStart = 0, fieldEnd = 0;  // the numeric field within the picture text
  int decimals = 0;
  bool hasPoint = false;
  bool integerPositions = false;
  bool thousands = false;
};

Picture ParsePicture(const std::string& picture) {
  Picture pic;
  size_t first = picture.find_first_of("#");
  if (first == std::string::npos) return pic;
  size_t start = first > 0 && picture[first - 1] == '.' ? first - 1 : first;
  size_t end = start;
  while (end < picture.size() && std::string("#,.").find(picture[end]) != std::string::npos) {
    if (picture[end] == '.' && pic.hasPoint) break;
    if (picture[end] == '.') pic.hasPoint = true;
    ++end;
  }
  pic.fieldStart = start;
  pic.fieldEnd = end;
  bool afterPoint = false;
  for (size_t i = start; i < end; ++i) {
    char c = picture[i];
    if (c == '.') afterPoint = true;
    else if (afterPoint && c == '#') ++pic.decimals;
    else if (!afterPoint) {
      pic.integerPositions = true;
      if (c == ',') pic.thousands = true;
    }
  }
  return pic;
}

std::string GroupThousands(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// The number rounded half up at `decimals` places of its shown digits, laid out for the
// picture: sign, integer digits (grouped on request), point and decimals.
std::string PictureNumber(double value, const Picture& pic) {
  Decimal d = ToDecimal(value, kDoubleDigits);
  std::string s = d.digits == "0" ? "" : d.digits;
  int point = d.pointPosition;
  if (point < 0) {
    s.insert(0, static_cast<size_t>(-point), '0');
    point = 0;
  }
  size_t keep = static_cast<size_t>(point + pic.decimals);
  if (s.size() < keep + 1) s.resize(keep + 1, '0');
  bool roundUp = s[keep] >= '5';
  s.resize(keep);
  if (roundUp && IncrementDigits(s)) ++point;
  std::string integer = s.substr(0, static_cast<size_t>(point));
  std::string fraction = s.substr(static_cast<size_t>(point));
  size_t lead = integer.find_first_not_of('0');
  integer = lead == std::string::npos ? "" : integer.substr(lead);
  bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  if (integer.empty() && pic.integerPositions) integer = "0";
  if (pic.thousands) integer = GroupThousands(integer);
  std::string text = (d.negative && !zero ? "-" : "") + integer;
  if (pic.hasPoint) text += "." + fraction;
  return text;
}

}  // namespace

std::string IntegerText(int64_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

std::string NumberText(int32_t value) { return IntegerText(value); }

std::string NumberText(double value) { return Format(value, kDoubleDigits, 'D'); }

std::string NumberText(float value) { return Format(value, kSingleDigits, 'E'); }

std::string NumberItem(int32_t value) { return NumberText(value) + " "; }
std::string NumberItem(double value) { return NumberText(value) + " "; }
std::string NumberItem(float value) { return NumberText(value) + " "; }

double Val(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string number;
  bool point = false, digits = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number.push_back(c);
  }
  if (!digits) return 0;
  if (i < text.size() && std::string("EeDd").find(text[i]) != std::string::npos) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
    size_t firstDigit = j;
    for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) exponent.push_back(text[j]);
    if (j > firstDigit) number += exponent;
  }
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too large saturates; too small is 0 (from_chars leaves the value alone either way).
    value = number.find("e-") != std::string::npos ? 0 : DBL_MAX;
  }
  return negative ? -value : value;
}

std::string PictureText(const std::string& picture, double value) {
  Picture pic = ParsePicture(picture);
  if (pic.fieldEnd == pic.fieldStart) return picture;
  std::string number = PictureNumber(value, pic);
  size_t width = pic.fieldEnd - pic.fieldStart;
  std::string field = number.size() > width ? "%" + number
                                            : std::string(width - number.size(), ' ') + number;
  return picture.substr(0, pic.fieldStart) + field + picture.substr(pic.fieldEnd);
}

}  // namespace console
