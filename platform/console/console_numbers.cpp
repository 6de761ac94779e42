// Numbers as text, number items, text to number and number pictures. A number's text is
// built from its significant digits (15 for doubles, 7 for singles) and its decimal point
// position, so that a typed 9.995 comes back as 9.995 and rounding works on the digits shown.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/console/console.h"

namespace console {
namespace {

constexpr int kDoubleDigits = 15;
constexpr int kSingleDigits = 7;

// Powers of ten up to 10^18.
constexpr uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                              10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                              1000000000000000, 10000000000000000, 100000000000000000, 1000000000000000000};
// The same as doubles, up to 10^22: each is exact.
constexpr double kDoubleTens[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// |value| = 0.digits × 10^pointPosition; digits has no trailing zeros ("0" for zero).
struct Decimal {
  char digits[24] = {};
  int count = 0;
  int pointPosition = 0;
  bool negative = false;
  bool IsZero() const { return count == 1 && digits[0] == '0'; }
  std::string_view Digits() const { return {digits, static_cast<size_t>(count)}; }
};

// The digits of a text "d.dddde+XX" before its exponent.
int SignificantDigits(const char* text, const char* end) {
  int digits = 0;
  for (const char* p = text; p < end && *p != 'e'; ++p) digits += *p != '.';
  return digits;
}

// A value of a few decimal places (an amount, a mileage) straight from integer digits: when
// |value| × 10^k (k up to 6) comes out a whole number M below 10^15, M × 10^-k lies within
// a few units of the value's last binary place, far nearer than half a step of 15 digits,
// so it is the value rounded to 15 digits.
bool ShortDecimal(double magnitude, Decimal& d) {
  if (!std::isnormal(magnitude) || magnitude >= 1e15) return false;
  for (int k = 0; k < 7; ++k) {
    const double m = magnitude * kDoubleTens[k];
    if (m >= 1e15) return false;
    if (m != std::floor(m) || m < 1) continue;
    auto [end, error] = std::to_chars(d.digits, d.digits + sizeof d.digits, static_cast<uint64_t>(m));
    (void)error;
    const int length = static_cast<int>(end - d.digits);
    d.count = length;
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    d.pointPosition = length - k;
    return true;
  }
  return false;
}

// The shortest text of a normal double ("d.dddde+XX") of 16 or 17 digits rounded to 15 when
// that is sure to be the exact value's rounding: the exact value lies within half a binary
// place of the text, under 11.1 units of a 17th digit (1.11 of a 16th), so digits beyond
// the 15th well away from a half round the same for both. False near a half.
bool RoundShortest(const char* text, const char* end, Decimal& d) {
  char digits[20];
  int n = 0;
  const char* p = text;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') continue;
    if (n == 17) return false;
    digits[n++] = *p;
  }
  int beyond = 0;
  if (n == 16) {
    beyond = (digits[15] - '0') * 10;
  } else if (n == 17) {
    beyond = (digits[15] - '0') * 10 + (digits[16] - '0');
  } else {
    return false;
  }
  bool up = false;
  if (beyond >= 62) {
    up = true;
  } else if (beyond > 38 || (n == 16 && beyond > 30)) {
    return false;
  }
  const bool negativeExponent = p + 1 < end && p[1] == '-';
  int exponent = 0;
  std::from_chars(p + 2, end, exponent);
  if (negativeExponent) exponent = -exponent;
  int i = kDoubleDigits;
  if (up) {
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {  // 999... carried over: one digit more in front
      digits[0] = '1';
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  d.count = 0;
  for (int k = 0; k < kDoubleDigits; ++k) d.digits[d.count++] = digits[k];
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  d.pointPosition = exponent + 1;
  return true;
}

// The value rounded to `precision` significant digits, correctly rounded (halves that the
// binary value holds exactly go to the even digit).
Decimal ToDecimal(double value, int precision) {
  Decimal d;
  if (value == 0 || !std::isfinite(value)) {
    d.digits[0] = '0';
    d.count = 1;
    d.pointPosition = 1;
    return d;
  }
  d.negative = value < 0;
  if (precision == kDoubleDigits && ShortDecimal(std::fabs(value), d)) return d;
  char text[48];
  // The shortest text that reads back as the value is quick to find; when it has no more
  // digits than asked for, it is also the value rounded to them (a double's digits are
  // closer together than those of 15 decimal places, so no other text of 15 digits is
  // nearer; not so below the normal range, where a double has fewer digits). Otherwise the
  // digits come rounded from the exact value.
  auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
  if (precision != kDoubleDigits || !std::isnormal(value) || SignificantDigits(text, written.ptr) > precision) {
    if (precision == kDoubleDigits && std::isnormal(value) && RoundShortest(text, written.ptr, d)) return d;
    written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, precision - 1);
  }
  // text is "d.dddde+XX"
  const char* p = text;
  for (; p < written.ptr && *p != 'e'; ++p)
    if (*p != '.') d.digits[d.count++] = *p;
  const bool negativeExponent = p + 1 < written.ptr && p[1] == '-';
  int exponent = 0;
  std::from_chars(p + 2, written.ptr, exponent);
  if (negativeExponent) exponent = -exponent;
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  d.pointPosition = exponent + 1;
  return d;
}

std::string TwoDigitExponent(int exponent) {
  const int magnitude = std::abs(exponent);
  std::string text(1, exponent < 0 ? '-' : '+');
  if (magnitude < 10) text.push_back('0');
  return text + std::to_string(magnitude);
}

// Fixed form from .01 up while the digits, with a zero between point and first digit, stay
// within the precision; the exponent form below .01 and beyond the precision. So no
// exponent of -1 is ever written, and a positive exponent is always larger than the
// mantissa's decimal count.
std::string Format(double value, int precision, char exponentLetter) {
  const Decimal d = ToDecimal(value, precision);
  const std::string_view digits = d.Digits();
  const int n = d.count;
  const int k = d.pointPosition;
  std::string body(1, d.negative ? '-' : ' ');
  if (d.IsZero()) {
    body += '0';
  } else if (k > precision || k < -1 || (k <= 0 && n - k > precision)) {
    body += digits[0];
    if (n > 1) (body += '.') += digits.substr(1);
    body += exponentLetter;
    body += TwoDigitExponent(k - 1);
  } else if (k >= n) {
    body += digits;
    body.append(static_cast<size_t>(k - n), '0');
  } else if (k > 0) {
    ((body += digits.substr(0, static_cast<size_t>(k))) += '.') += digits.substr(static_cast<size_t>(k));
  } else {
    body += '.';
    body.append(static_cast<size_t>(-k), '0');
    body += digits;
  }
  return body;
}

struct Picture {
  size_t fieldStart = 0, fieldEnd = 0;  // the numeric field within the picture text
  int decimals = 0;
  bool hasPoint = false;
  bool integerPositions = false;
  bool thousands = false;
};

bool IsFieldChar(char c) { return c == '#' || c == ',' || c == '.'; }

Picture ParsePicture(std::string_view picture) {
  Picture pic;
  const size_t first = picture.find('#');
  if (first == std::string_view::npos) return pic;
  const size_t start = first > 0 && picture[first - 1] == '.' ? first - 1 : first;
  size_t end = start;
  while (end < picture.size() && IsFieldChar(picture[end])) {
    if (picture[end] == '.' && pic.hasPoint) break;
    if (picture[end] == '.') pic.hasPoint = true;
    ++end;
  }
  pic.fieldStart = start;
  pic.fieldEnd = end;
  bool afterPoint = false;
  for (size_t i = start; i < end; ++i) {
    const char c = picture[i];
    if (c == '.') {
      afterPoint = true;
    } else if (afterPoint && c == '#') {
      ++pic.decimals;
    } else if (!afterPoint) {
      pic.integerPositions = true;
      if (c == ',') pic.thousands = true;
    }
  }
  return pic;
}

void LayOutPictureNumber(bool negative, uint64_t rounded, const Picture& pic, std::string& out);

// The shown digits as a whole number M over 10^k, rounded half up at the picture's
// decimals and laid out, in whole numbers (what the digit by digit way below gives); false
// when M, k or the picture's decimals are beyond what 64 bits hold.
bool WholePictureNumber(const Decimal& d, const Picture& pic, std::string& out) {
  constexpr int kMostTens = 18;
  const int p = pic.decimals;
  if (p > 6) return false;
  uint64_t whole = 0;
  int k = 0;
  if (!d.IsZero()) {
    for (int i = 0; i < d.count; ++i) whole = whole * 10 + static_cast<uint64_t>(d.digits[i] - '0');
    k = d.count - d.pointPosition;
    if (k > kMostTens) return false;
    if (k < 0) {
      if (-k > kMostTens || whole > UINT64_MAX / kTens[-k]) return false;
      whole *= kTens[-k];
      k = 0;
    }
  }
  uint64_t rounded = 0;
  if (k <= p) {
    if (whole > UINT64_MAX / kTens[p - k]) return false;
    rounded = whole * kTens[p - k];
  } else {
    const uint64_t step = kTens[k - p];
    rounded = whole / step + (whole % step >= step / 2 ? 1 : 0);
  }
  LayOutPictureNumber(d.negative, rounded, pic, out);
  return true;
}

// The shown number laid out for the picture from its integer digits (without leading zeros:
// none when the integer part is 0) and its decimals: sign, integer digits (grouped on
// request; "0" for none where the picture has integer positions), point and decimals.
void LayOutDigits(bool negative, std::string_view integer, std::string_view fraction, const Picture& pic,
                  std::string& out) {
  if (integer.empty() && pic.integerPositions) integer = "0";
  out.clear();
  if (negative) out += '-';
  if (pic.thousands) {
    for (size_t i = 0; i < integer.size(); ++i) {
      if (i > 0 && (integer.size() - i) % 3 == 0) out += ',';
      out += integer[i];
    }
  } else {
    out += integer;
  }
  if (pic.hasPoint) (out += '.') += fraction;
}

// The shown number `rounded` / 10^decimals (its sign apart) laid out for the picture.
void LayOutPictureNumber(bool negative, uint64_t rounded, const Picture& pic, std::string& out) {
  const int p = pic.decimals;
  const uint64_t integer = rounded / kTens[p];
  char digits[24];
  size_t n = 0;
  if (integer != 0) {
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, integer);
    (void)error;
    n = static_cast<size_t>(end - digits);
  }
  char decimals[8];
  uint64_t f = rounded % kTens[p];
  for (int i = p; i-- > 0;) {
    decimals[i] = static_cast<char>('0' + f % 10);
    f /= 10;
  }
  LayOutDigits(negative && rounded != 0, {digits, n}, {decimals, static_cast<size_t>(p)}, pic, out);
}

// The same number straight from the double, without its decimal digits, where that is sure
// to give them: the value scaled by 10^decimals in one multiplication lies within 10^-14 of
// itself from the value's shown digits scaled alike (those are the value rounded to 15
// digits), so both round to the same whole number unless the scaled value lies that near a
// half. False there, and for values beyond 10^15 scaled, below 10^-3 (but 0) or not finite.
bool ScaledPictureNumber(double value, const Picture& pic, std::string& out) {
  if (pic.decimals > 6) return false;
  const double magnitude = std::fabs(value);
  if (!(magnitude == 0 || (magnitude >= 1e-3 && magnitude < 1e15))) return false;
  const double x = magnitude * kDoubleTens[pic.decimals];
  if (!(x < 1e15)) return false;
  const double whole = std::floor(x);
  const double fraction = x - whole;  // exact: whole is 0 or at least half of x
  if (std::fabs(fraction - 0.5) <= x * 1e-14) return false;
  const uint64_t rounded = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  LayOutPictureNumber(value < 0, rounded, pic, out);
  return true;
}

// The number rounded half up at the picture's decimals of its shown digits, laid out for
// the picture: sign, integer digits (grouped on request), point and decimals. Written into
// `out` from the right, so that no text is built twice.
void PictureNumber(double value, const Picture& pic, std::string& out) {
  if (ScaledPictureNumber(value, pic, out)) return;
  const Decimal d = ToDecimal(value, kDoubleDigits);
  if (WholePictureNumber(d, pic, out)) return;
  // digit i of the value (0 first, counted from the leading zeros when the point lies
  // before the digits) and where the point stands among them
  const int leading = d.pointPosition < 0 ? -d.pointPosition : 0;
  int point = d.pointPosition < 0 ? 0 : d.pointPosition;
  const int count = d.IsZero() ? 0 : d.count;
  auto digitAt = [&](int i) -> char {
    const int j = i - leading;
    return j >= 0 && j < count ? d.digits[j] : '0';
  };
  const int keep = point + pic.decimals;
  bool carry = digitAt(keep) >= '5';
  // The kept digits, rounded: from the right, each with the carry added.
  std::string kept(static_cast<size_t>(keep), '0');
  for (int i = keep; i-- > 0;) {
    char c = digitAt(i);
    if (carry) {
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        carry = false;
      }
    }
    kept[static_cast<size_t>(i)] = c;
  }
  if (carry) {
    kept.insert(kept.begin(), '1');
    ++point;
  }
  const std::string_view all(kept);
  std::string_view integer = all.substr(0, static_cast<size_t>(point));
  const std::string_view fraction = all.substr(static_cast<size_t>(point));
  const size_t lead = integer.find_first_not_of('0');
  integer = lead == std::string_view::npos ? std::string_view() : integer.substr(lead);
  const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string_view::npos;
  LayOutDigits(d.negative && !zero, integer, fraction, pic, out);
}

}  // namespace

std::string IntegerText(int64_t value) {
  std::string text = value < 0 ? std::string() : std::string(1, ' ');
  return text += std::to_string(value);
}

std::string NumberText(int32_t value) { return IntegerText(value); }

std::string NumberText(double value) { return Format(value, kDoubleDigits, 'D'); }

std::string NumberText(float value) { return Format(value, kSingleDigits, 'E'); }

std::string NumberItem(int32_t value) { return NumberText(value) + " "; }
std::string NumberItem(double value) { return NumberText(value) + " "; }
std::string NumberItem(float value) { return NumberText(value) + " "; }

// The value of plain digits with a point and no exponent, of 15 significant digits at
// most: the digits as a whole number over a power of ten, both exact doubles, so that the
// one division rounds as the full reading does. False for anything else.
bool PlainDecimal(const std::string& text, size_t i, double& value) {
  uint64_t whole = 0;
  int significant = 0, decimals = 0;
  bool point = false, digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      decimals += point;
      if (whole == 0 && c == '0') continue;
      if (++significant > 15) return false;
      whole = whole * 10 + static_cast<uint64_t>(c - '0');
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits || decimals > 22) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) return false;
  value = static_cast<double>(whole) / kDoubleTens[decimals];
  return true;
}

double Val(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (double plain = 0; PlainDecimal(text, i, plain)) return negative ? -plain : plain;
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

std::string PictureText(std::string_view picture, double value) {
  // The programs use a few pictures over and over: the last ones read are kept.
  struct Known {
    std::string text;
    Picture pic;
  };
  static thread_local Known known[4];
  static thread_local size_t next = 0;
  const Picture* found = nullptr;
  for (const Known& k : known) {
    if (k.text == picture) found = &k.pic;
  }
  if (!found) {
    Known& k = known[next++ % std::size(known)];
    k.text.assign(picture);
    k.pic = ParsePicture(picture);
    found = &k.pic;
  }
  const Picture& pic = *found;
  if (pic.fieldEnd == pic.fieldStart) return std::string(picture);
  std::string number;
  PictureNumber(value, pic, number);
  const size_t width = pic.fieldEnd - pic.fieldStart;
  std::string text(picture.substr(0, pic.fieldStart));
  if (number.size() > width) {
    text += '%';
  } else {
    text.append(width - number.size(), ' ');
  }
  text += number;
  text.append(picture.substr(pic.fieldEnd));
  return text;
}

}  // namespace console
