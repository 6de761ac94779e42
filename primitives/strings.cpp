// Text and integer helpers, and the number picture layout.
#include "primitives/strings.h"

#include <algorithm>
#include <optional>

#include "platform/pc/machine.h"

namespace prim {
namespace {

// Lays out a number text in a fixed-width picture, and offers independent byte-string and integer
// helpers. FormatByPicture parses the picture and the number, moves the decimal point by the
// exponent, and then writes decimals, point, integer digits, currency sign and sign from right to
// left into a Field. That direction lets a rounding carry travel along with the digits. Parsing
// failures come back as empty optionals and end in an empty result. The helpers share no state;
// PeekByte alone reads the emulated machine.
struct Picture {
  int decimals = 0;          // "#" after the first "."
  bool hasPoint = false;
  int integerPositions = 0;  // "#" before the ".", ",", "$$" and "**"
  int commas = 0;
  bool plus = false;
  bool currency = false;
  char fill = ' ';
};

// substr shortens a stretch that runs past the end but throws when `at` lies beyond it.
// ParsePicture moves on only after a match, so `at` is at most the size.
bool StartsWith(std::string_view s, size_t at, std::string_view what) {
  return s.substr(at, what.size()) == what;
}

std::optional<Picture> ParsePicture(std::string_view text) {
  Picture p;
  size_t at = 0;
  if (StartsWith(text, at, "+")) {
    p.plus = true;
    ++at;
  }
  if (StartsWith(text, at, "$$")) {
    p.currency = true;
    p.integerPositions = 1;
    at += 2;
  }
  if (StartsWith(text, at, "**")) {
    p.fill = '*';
    // Assigned, not added: "$$**" has two integer positions, not three.
    p.integerPositions = 2;
    at += 2;
    if (StartsWith(text, at, "$")) {
      p.currency = true;
      ++at;
    }
  }
  if (text.empty() || (p.plus && text.size() == 1)) return std::nullopt;
  for (; at < text.size(); ++at) {
    switch (text[at]) {
      case '#': (p.hasPoint ? p.decimals : p.integerPositions)++; break;
      case ',': ++p.commas; ++p.integerPositions; break;
      case '.': p.hasPoint = true; break;
      default: return std::nullopt;
    }
  }
  return p;
}

// A number text split up: sign, the digits before and after the point, the exponent.
struct Number {
  bool negative = false;
  std::string integer;
  std::string decimals;
  int exponent = 0;
};

// The first character is the sign position and is never read as a digit: " 12.5" gives "12" and
// "5", while "5" alone has no digits and fails.
std::optional<Number> ParseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Number n;
  n.negative = text[0] == '-';
  size_t at = 1;
  bool point = false;
  // 'D' lies above the digits and the point in the character code, so the loop stops at a "D" or
  // "E" exponent letter.
  for (; at < text.size() && static_cast<unsigned char>(text[at]) < 'D'; ++at) {
    if (text[at] == '.') {
      if (point) return std::nullopt;
      point = true;
    } else {
      (point ? n.decimals : n.integer).push_back(text[at]);
    }
  }
  if (n.integer.empty() && n.decimals.empty()) return std::nullopt;
  if (at < text.size()) {  // exponent: letter, sign, exactly two digits
    if (text.size() - at < 4) return std::nullopt;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isDigit(text[at + 2]) || !isDigit(text[at + 3])) return std::nullopt;
    int value = (text[at + 2] - '0') * 10 + (text[at + 3] - '0');
    n.exponent = text[at + 1] == '-' ? -value : value;
  }
  return n;
}

// Moves the point by the exponent, so that the layout only knows integer and decimal
// digits. A negative exponent leaves no integer digits and puts zeros behind the point.
void ApplyExponent(Number& n) {
  // " 1.5D+03" has one decimal and a shift of 3: "1" + "5" + "00" gives the integer digits 1500.
  if (n.exponent > 0) {
    size_t shift = static_cast<size_t>(n.exponent);
    if (shift >= n.decimals.size()) {
      n.integer += n.decimals + std::string(shift - n.decimals.size(), '0');
      n.decimals.clear();
    } else {
      n.integer += n.decimals.substr(0, shift);
      n.decimals.erase(0, shift);
    }
  } else if (n.exponent < 0) {
    size_t shift = static_cast<size_t>(-n.exponent);
    // " 15D-03" has two integer digits and a shift of 3: one zero goes in front and the decimals
    // become "015".
    if (shift >= n.integer.size()) {
      n.decimals = std::string(shift - n.integer.size(), '0') + n.integer + n.decimals;
      n.integer.clear();
    } else {
      n.decimals = n.integer.substr(n.integer.size() - shift) + n.decimals;
      n.integer.erase(n.integer.size() - shift);
    }
  }
  n.exponent = 0;
}

// The output field, written from the right. A character due left of the first position
// turns that position into "%" and ends the writing.
class Field {
 public:
  // next_ is one past the position written next, so it starts at the width and 0 means no room is
  // left.
  explicit Field(size_t width) : text_(width, ' '), next_(width) {}
  void Put(char c) {
    if (full_) return;
    // The mark appears only when a further character is due, so a number that exactly fills the
    // field keeps its first character.
    if (next_ == 0) {
      if (!text_.empty()) text_[0] = '%';
      full_ = true;
      return;
    }
    text_[--next_] = c;
  }
  void Fill(char c) {
    if (!full_) std::fill(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(next_), c);
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  size_t next_;
  bool full_ = false;
};

// A digit with the pending carry added: 9 becomes 0 and keeps the carry.
char WithCarry(char digit, bool& carry) {
  if (!carry) return digit;
  if (digit == '9') return '0';
  carry = false;
  return static_cast<char>(digit + 1);
}

}  // namespace

// " 1234.567" in "##,###.##": the dropped 7 sets the carry, 6 becomes 7, then 5, the point, 4, 3,
// 2, a comma and 1 follow, and one blank fills the rest: " 1,234.57".
std::string FormatByPicture(std::string_view number, std::string_view picture) {
  std::optional<Picture> pic = ParsePicture(picture);
  std::optional<Number> num = ParseNumber(number);
  if (!pic || !num) return {};
  ApplyExponent(*num);
  Field out(picture.size());
  bool carry = false;
  const std::string& dec = num->decimals;
  size_t d = static_cast<size_t>(pic->decimals);
  if (dec.size() <= d) {
    for (size_t i = dec.size(); i < d; ++i) out.Put('0');
    for (size_t i = dec.size(); i-- > 0;) out.Put(dec[i]);
  } else {
    // The first dropped digit alone decides the rounding, on the magnitude, so negative numbers
    // round away from zero at a half.
    carry = dec[d] >= '5';
    for (size_t i = d; i-- > 0;) out.Put(WithCarry(dec[i], carry));
  }
  if (pic->hasPoint) out.Put('.');
  const std::string& in = num->integer;
  bool group = pic->commas == 1;
  for (size_t i = in.size(); i-- > 0;) {
    size_t right = in.size() - 1 - i;
    // Counted from the right, and the test for right > 0 prevents a comma next to the point.
    if (group && right > 0 && right % 3 == 0) out.Put(',');
    out.Put(WithCarry(in[i], carry));
  }
  if (in.empty()) {
    // A picture with integer positions shows a leading zero, as in "0.50"; ".##" does not. There
    // .999 rounds to 1.00, which needs a fourth character and comes out as "%00".
    if (pic->integerPositions > 0) out.Put(carry ? '1' : '0');
    else if (carry) out.Put('1');
  } else if (carry) {
    // A carry left after the last digit adds a new one: 999.5 in "####" gives 1000.
    out.Put('1');
  }
  // Put before the sign, so the sign stands to its left, as in "-$5".
  if (pic->currency) out.Put('$');
  if (num->negative) out.Put('-');
  else if (pic->plus) out.Put('+');
  out.Fill(pic->fill);
  return out.Take();
}

// After an unclosed quote, the blanks up to the end are kept.
std::string StripBlanksOutsideQuotes(std::string_view text) {
  std::string out;
  bool inside = false;
  for (char c : text) {
    if (c == '"') inside = !inside;
    if (c != ' ' || inside) out.push_back(c);
  }
  return out;
}

std::string TrimRightBlanks(std::string_view text) {
  // The explicit length 2 brings the NUL into the set; as a plain literal it would end at the
  // blank.
  size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

int16_t IsBlankString(std::string_view text) {
  return text.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos ? -1 : 0;
}

void CapitalizeWords(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if ((i == 0 || text[i - 1] == ' ') && text[i] >= 'a' && text[i] <= 'z')
      text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

void StripHighBits(std::string& text) {
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
}

void ReplaceControlChars(std::string& text, std::string_view replacement) {
  char with = replacement.empty() ? ' ' : replacement[0];
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = with;
}

// A match moves on by the whole pattern, so "aa" occurs twice in "aaaa". The position never passes
// the end, which keeps the unsigned subtraction from wrapping.
int16_t CountPatternMatches(std::string_view text, std::string_view pattern) {
  if (text.empty() || pattern.empty() || pattern.size() > text.size()) return 0;
  int count = 0;
  size_t at = 0;
  while (text.size() - at >= pattern.size()) {
    bool match = true;
    for (size_t k = 0; k < pattern.size() && match; ++k)
      match = pattern[k] == '?' || pattern[k] == text[at + k];
    if (match) {
      ++count;
      at += pattern.size();
    } else {
      ++at;
    }
  }
  return static_cast<int16_t>(std::min(count, 32767));
}

int StringLength(std::string_view text) { return static_cast<int>(text.size()); }

int16_t FirstCharCode(std::string_view text) {
  return text.empty() ? -1 : static_cast<int16_t>(static_cast<unsigned char>(text[0]));
}

int16_t LargerInt(int16_t a, int16_t b) { return a > b ? a : b; }
int16_t SmallerInt(int16_t a, int16_t b) { return a < b ? a : b; }

int16_t ClampInt(int16_t value, int16_t low, int16_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int16_t PeekByte(uint16_t segment, uint16_t offset) {
  return pc::M().memory().read8(segment, offset);
}

}  // namespace prim
