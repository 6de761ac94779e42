// The run-time's number texts and pictures against the formatter they replaced, kept here
// unchanged as the reference: the same texts over a few million values, with the values
// that round (halves at the shown digits, halves the binary value holds exactly, carries
// through nines) among them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/console/console.h"

// GCC 12 warns falsely (-Wrestrict) about `"." + text` once inlined; the copy stays as it was.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"

namespace reference {

// ---- the earlier formatter, as it was --------------------------------------------------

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


std::string NumberText(double value) { return Format(value, kDoubleDigits, 'D'); }
std::string NumberText(float value) { return Format(value, kSingleDigits, 'E'); }

std::string PictureText(const std::string& picture, double value) {
  Picture pic = ParsePicture(picture);
  if (pic.fieldEnd == pic.fieldStart) return picture;
  std::string number = PictureNumber(value, pic);
  size_t width = pic.fieldEnd - pic.fieldStart;
  std::string field = number.size() > width ? "%" + number
                                            : std::string(width - number.size(), ' ') + number;
  return picture.substr(0, pic.fieldStart) + field + picture.substr(pic.fieldEnd);
}
// ---- end of the earlier formatter ------------------------------------------------------

}  // namespace reference

#pragma GCC diagnostic pop

namespace {

// The sanitizer build runs a quarter of the values, so that it stays as quick.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kShare = 4;
#else
constexpr size_t kShare = 1;
#endif
constexpr size_t Scaled(size_t count) { return count / kShare; }

// Values of every kind: random bits, decimals of a few places (the amounts the programs
// show) and the halves just at, above and below the rounding digit.
std::vector<double> Values(size_t count, uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<double> values;
  values.reserve(count);
  const double tens[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  while (values.size() < count) {
    switch (values.size() % 8) {
      case 0: {  // any finite double
        uint64_t bits = rng();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        break;
      }
      case 1:  // a wide spread of magnitudes
        values.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 100));
        break;
      case 2:  // a decimal of up to six places
        values.push_back(static_cast<double>(static_cast<int64_t>(rng() % 2000000000) - 1000000000) /
                         tens[rng() % 7]);
        break;
      case 3: {  // a half at one to six places: 9.995, 0.125, 12.5
        const int places = 1 + static_cast<int>(rng() % 6);
        values.push_back((static_cast<double>(rng() % 100000000) * 10 + 5) / (tens[places - 1] * 10));
        break;
      }
      case 4: {  // carries through nines: 9.9995, 999.95
        const int nines = 1 + static_cast<int>(rng() % 12);
        values.push_back((std::pow(10.0, nines) - 0.5) / tens[rng() % 7]);
        break;
      }
      case 5:  // halves the binary value holds exactly, at the fifteenth digit: 15 digits + .5
        values.push_back(static_cast<double>(100000000000000 + rng() % 900000000000000) + 0.5);
        break;
      case 6:  // sixteen-digit integers ending in 5: an exact half at fifteen digits
        values.push_back(static_cast<double>((100000000000000 + rng() % 800000000000000) * 10 + 5));
        break;
      default: {  // a neighbour of a decimal, one unit of the last place away
        double v = static_cast<double>(rng() % 100000000) / tens[rng() % 7];
        values.push_back(std::nextafter(v, (rng() & 1) ? DBL_MAX : -DBL_MAX));
        break;
      }
    }
    if (rng() % 4 == 0) values.back() = -values.back();
  }
  return values;
}

TEST(NumberTextProperty, DoublesAsTheEarlierFormatter) {
  const std::vector<double> values = Values(Scaled(1000000), 1);
  size_t mismatches = 0;
  for (double v : values) {
    if (console::NumberText(v) != reference::NumberText(v) && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << v << ": " << console::NumberText(v) << " against "
                    << reference::NumberText(v);
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(NumberTextProperty, SinglesAsTheEarlierFormatter) {
  std::mt19937 rng(2);
  size_t mismatches = 0;
  for (size_t i = 0; i < Scaled(300000); ++i) {
    float v = 0;
    if (i % 2) {
      uint32_t bits = static_cast<uint32_t>(rng());
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v)) continue;
    } else {  // eight-digit integers ending in 5 that a single holds: an exact half at seven
      v = static_cast<float>((1000000 + rng() % 677000) * 10 + 5);
    }
    if (console::NumberText(v) != reference::NumberText(v) && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << v << ": " << console::NumberText(v) << " against "
                    << reference::NumberText(v);
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(PictureTextProperty, PicturesAsTheEarlierFormatter) {
  const std::string pictures[] = {"######.#", "#########.##", "#####.###", "####", "##", ".##", "#.##",
                                  "###,###.##", "##########,.##", "$$###.##", "PAGE ####", "#####.######"};
  const std::vector<double> values = Values(Scaled(700000), 3);
  size_t mismatches = 0, i = 0;
  for (double v : values) {
    // Mostly the magnitudes pictures are for; some far outside them.
    const double shown = i % 5 == 0 ? v : std::fmod(v, 1e9);
    const std::string& picture = pictures[i++ % std::size(pictures)];
    if (console::PictureText(picture, shown) != reference::PictureText(picture, shown) && ++mismatches <= 10) {
      ADD_FAILURE() << picture << " " << std::hexfloat << shown << ": " << console::PictureText(picture, shown)
                    << " against " << reference::PictureText(picture, shown);
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(ValProperty, TextsReadAsTheFullReading) {
  // The reading before plain decimals were read on their own: the number's characters
  // gathered, then read whole.
  const auto reference = [](const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return 0.0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    std::string number;
    bool point = false, digits = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        digits = true;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
      number.push_back(c);
    }
    if (!digits) return 0.0;
    if (i < text.size() && std::strchr("EeDd", text[i])) {
      std::string exponent = "e";
      size_t j = i + 1;
      if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
      const size_t first = j;
      for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) exponent.push_back(text[j]);
      if (j > first) number += exponent;
    }
    const double value = std::strtod(number.c_str(), nullptr);
    return negative ? -value : value;
  };
  const std::vector<double> values = Values(Scaled(400000), 4);
  const char* const tails[] = {"", " ", "E", "D+2", "e-3", "x", ".5", "0000000000000001"};
  std::mt19937 rng(9);
  size_t mismatches = 0, i = 0;
  char text[512];
  for (double v : values) {
    const double shown = i % 3 == 0 ? v : std::fmod(v, 1e12);
    switch (i++ % 4) {
      case 0: std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(rng() % 14), static_cast<int>(rng() % 9), shown); break;
      case 1: std::snprintf(text, sizeof text, " %.17g", shown); break;
      case 2: std::snprintf(text, sizeof text, "%+.*e", static_cast<int>(rng() % 18), shown); break;
      default: std::snprintf(text, sizeof text, "  %.*f%s", static_cast<int>(rng() % 25), shown, tails[rng() % std::size(tails)]);
    }
    const std::string t = text;
    const double got = console::Val(t), want = reference(t);
    if (std::memcmp(&got, &want, sizeof got) != 0 && ++mismatches <= 10) {
      ADD_FAILURE() << "\"" << t << "\": " << std::hexfloat << got << " against " << want;
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
