// Reading and writing the form designer's source text.
#include "tools/formtool/form_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "tools/formtool/form_binary.h"
#include "tools/formtool/glyphs.h"

namespace formtool {
namespace {

// Used for cells without a colour key when the source defines no colours at all.
constexpr uint8_t kPlainAttribute = 0x07;

// Thrown by the helpers and the parser alike and caught in ParseFormSource, which puts the line
// number in front. Messages therefore do not name the line themselves.
struct Failure {
  std::string message;
};

// Blanks and tabs go from both ends, and a line made of nothing else gives an empty string.
std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return "";
  return std::string(s.substr(a, s.find_last_not_of(" \t") - a + 1));
}

// Changes A to Z only, so the bytes of UTF-8 characters pass through and the length stays the
// same, which FieldText relies on.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Words of a line; a "quoted text" is one word; "#" outside quotes ends the line.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
    } else if (line[i] == '#') {
      break;
    } else if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) throw Failure{"a quoted text has no closing quote"};
      // The quotes stay on the word, so that QuotedText can tell a quoted text from a bare one.
      words.emplace_back(line.substr(i, end - i + 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
      words.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

long Integer(const std::string& word, long low, long high, const char* what) {
  long value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be used up: "12x" stops at the x and is refused, as are an empty word and
  // a number too large for a long.
  if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high) {
    throw Failure{std::string(what) + " must be a whole number from " + std::to_string(low) +
                  " to " + std::to_string(high) + ", not \"" + word + "\""};
  }
  return value;
}

double Real(const std::string& word) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  // strtod stops at the first character it cannot use, so for "1.5x" `end` points at the x and the
  // word is refused.
  if (word.empty() || *end != '\0') throw Failure{"\"" + word + "\" is not a number"};
  return v;
}

std::string QuotedText(const std::string& word) {
  if (word.size() < 2 || word.front() != '"' || word.back() != '"')
    throw Failure{"expected a quoted text, not " + word};
  std::string bytes;
  if (!TextToBytes(word.substr(1, word.size() - 2), bytes))
    throw Failure{"a character of " + word + " has no code page 437 glyph"};
  // The length is checked after the conversion, when each character is one byte, so eight accented
  // letters fit although their UTF-8 form is longer. Shorter texts are padded with blanks to the
  // fixed size.
  if (bytes.size() > kTypeTextSize) throw Failure{word + " is longer than 8 characters"};
  bytes.resize(kTypeTextSize, ' ');
  return bytes;
}

// --- Colours ------------------------------------------------------------------------------

constexpr std::array<const char*, 8> kColourNames = {"black", "blue",    "green", "cyan",
                                                     "red",   "magenta", "brown", "white"};

// A name's place in the table is its number, 0 to 7. Yellow is 14, which is brown (6) with the
// bright bit already set.
int ColourNumber(const std::string& name) {
  for (size_t i = 0; i < kColourNames.size(); ++i)
    if (name == kColourNames[i]) return static_cast<int>(i);
  if (name == "grey" || name == "gray") return 7;
  if (name == "yellow") return 14;
  throw Failure{"unknown colour \"" + name + "\""};
}

// A hex attribute (1F, 1Fh, 0x1F) or [bright] FOREGROUND on BACKGROUND [blink].
uint8_t Attribute(const std::vector<std::string>& words, size_t from) {
  // A single word is tried as a hex number first. One that is not, such as "blue", falls through
  // to the colour words and fails there for want of "on".
  if (words.size() == from + 1) {
    std::string hex = Lower(words[from]);
    if (hex.starts_with("0x")) hex = hex.substr(2);
    if (hex.ends_with('h')) hex.pop_back();
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (ec == std::errc() && end == hex.data() + hex.size() && !hex.empty() && value <= 0xFF)
      return static_cast<uint8_t>(value);
  }
  size_t i = from;
  // Hands out the next word in lower case and moves `i` on. Running out of words is reported as a
  // badly formed colour.
  auto next = [&] {
    if (i >= words.size()) throw Failure{"a colour reads [bright] colour on colour [blink]"};
    return Lower(words[i++]);
  };
  std::string word = next();
  int foreground = 0;
  if (word == "bright") {
    foreground = 8;
    word = next();
  }
  foreground |= ColourNumber(word);
  if (next() != "on") throw Failure{"a colour reads [bright] colour on colour [blink]"};
  const int background = ColourNumber(next());
  // The background has three bits, 4 to 6, because bit 7 is blink. This refuses yellow, the one
  // name with a number above 7.
  if (background > 7) throw Failure{"a background colour cannot be bright"};
  int blink = 0;
  if (i < words.size()) {
    // next() has already moved past the word, so the second test asks whether yet another word
    // follows "blink".
    if (next() != "blink" || i < words.size()) throw Failure{"only \"blink\" may follow the background"};
    blink = 0x80;
  }
  // "bright white on blue" gives foreground 8 | 7 = 15 and background 1 << 4 = 16, together 1Fh.
  return static_cast<uint8_t>(blink | background << 4 | foreground);
}

// The reverse of Attribute's colour words: 1Fh gives "bright white on blue". WriteScreen puts the
// name behind a #, so it informs the reader and is not parsed again.
std::string AttributeName(uint8_t a) {
  const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  std::string name = fg == 14 ? "yellow" : std::string(fg & 8 ? "bright " : "") + kColourNames[fg & 7];
  name += std::string(" on ") + kColourNames[bg];
  if (a & 0x80) name += " blink";
  return name;
}

// --- The parse ----------------------------------------------------------------------------

struct DrawnRow {
  int line;
  std::string bytes;
  std::vector<char32_t> colours;
  bool hasColours = false;
};

// Takes the source one line at a time through Line and then needs one call of Finish. Checks that
// depend on the whole form wait until Finish, so colour, rows and at lines may come before or
// after the drawing. It fills the caller's form directly, so that form must outlive the parser.
class Parser {
 public:
  explicit Parser(FormDesign& form) : form_(form) {}

  void Line(int number, std::string_view raw) {
    line_ = number;
    const std::string t = Trim(raw);
    // Returns before `lastWasText_` is cleared, so a blank line or a comment may stand between a
    // drawn row and its colour row.
    if (t.empty() || t[0] == '#') return;
    // Drawn and colour rows are taken before the line is split into words, because a # or a quote
    // in them is part of the drawing.
    if (t[0] == '|') return TextRow(t);
    if (t[0] == ':') return ColourRow(t);
    lastWasText_ = false;
    const std::string keyword = Lower(t.substr(0, t.find_first_of(" \t")));
    // Gets the untrimmed line, and before Words sees it, so quotes, # and outer blanks remain part
    // of the text.
    if (keyword == "help" || keyword == "formula") return FieldText(keyword, raw);
    const std::vector<std::string> w = Words(t);
    // A keyword with the wrong number of words matches none of these branches and ends in the last
    // one, which quotes the line.
    if (keyword == "effect" && w.size() == 2) {
      form_.screen.effect = static_cast<int>(Integer(w[1], 0, 255, "effect"));
    } else if (keyword == "rows" && w.size() == 2) {
      form_.screen.rows = static_cast<int>(Integer(w[1], 25, 50, "rows"));
      if (form_.screen.rows != 25 && form_.screen.rows != 43 && form_.screen.rows != 50)
        throw Failure{"rows must be 25, 43 or 50"};
    } else if (keyword == "at" && w.size() == 3) {
      form_.screen.top = static_cast<int>(Integer(w[1], 1, 50, "the top row"));
      form_.screen.left = static_cast<int>(Integer(w[2], 1, kScreenColumns, "the left column"));
    } else if ((keyword == "colour" || keyword == "color") && w.size() >= 4 && w[2] == "=") {
      Colour(w);
    } else if (keyword == "field" && w.size() >= 2) {
      Field(w);
    } else {
      throw Failure{"not a line of a form: " + t};
    }
  }

  void Finish() {
    // Zero means that no line is to blame, as for a form without fields. The steps below set it
    // again where a line is known.
    line_ = 0;
    FinishScreen();
    if (form_.fields.empty()) throw Failure{"the form has no fields"};
    // Fields are finished in order, because the overlap check for a field reads the last rows
    // already settled for those before it.
    for (size_t i = 0; i < form_.fields.size(); ++i) FinishField(i);
  }

  int line() const { return line_; }

 private:
  void TextRow(const std::string& t) {
    // The size test refuses a lone bar, which would otherwise count as its own closing bar. "||"
    // passes as an empty row and is left for FinishScreen.
    if (t.size() < 2 || t.back() != '|') throw Failure{"a drawn row ends with \"|\""};
    DrawnRow row{line_, {}, {}, false};
    if (!TextToBytes(t.substr(1, t.size() - 2), row.bytes))
      throw Failure{"a character of this row has no code page 437 glyph (or is not UTF-8)"};
    rows_.push_back(std::move(row));
    lastWasText_ = true;
  }

  void ColourRow(const std::string& t) {
    // This also guarantees that `rows_` is not empty when its last row is used below. Clearing the
    // flag allows one colour row for each drawn row.
    if (!lastWasText_) throw Failure{"a colour row follows the drawn row it colours"};
    lastWasText_ = false;
    std::string keys = t.substr(1);
    if (!keys.empty() && keys.back() == ':') keys.pop_back();
    DrawnRow& row = rows_.back();
    if (!DecodeUtf8(keys, row.colours)) throw Failure{"the colour row is not UTF-8"};
    // Keys are counted as characters and the drawn row as code page bytes, so both numbers are
    // columns. A shorter colour row is fine, and the columns past its end take the default colour.
    if (row.colours.size() > row.bytes.size())
      throw Failure{"the colour row is longer than the drawn row"};
    row.hasColours = true;
  }

  void Colour(const std::vector<std::string>& w) {
    std::vector<char32_t> key;
    if (!DecodeUtf8(w[1], key) || key.size() != 1 || key[0] == ' ')
      throw Failure{"a colour key is one character"};
    if (colours_.count(key[0])) throw Failure{"colour key " + w[1] + " is defined twice"};
    colours_[key[0]] = Attribute(w, 3);
    // The first colour defined becomes the default, so moving colour lines around changes the
    // cells that have no key. The map is sorted by key and could not tell which came first.
    if (!defaultColour_) defaultColour_ = colours_[key[0]];
  }

  // The text is the rest of the line as it stands, blanks at either end included, so that
  // the dump of a form file makes the same file again.
  void FieldText(const std::string& keyword, std::string_view raw) {
    if (form_.fields.empty()) throw Failure{keyword + " belongs to a field: put it below one"};
    raw.remove_prefix(raw.find_first_not_of(" \t") + keyword.size());
    // Just one separator goes after the keyword, so "help  Name" with two blanks keeps one in
    // front of the text.
    const std::string_view rest = raw.empty() ? raw : raw.substr(1);
    std::string bytes;
    if (!TextToBytes(rest, bytes)) throw Failure{"a character has no code page 437 glyph"};
    // Counted in code page bytes after the conversion. A second help or formula line below the
    // same field replaces the first.
    if (bytes.size() > kMaxSectionLine) throw Failure{keyword + " is longer than 194 characters"};
    (keyword == "help" ? form_.fields.back().help : form_.fields.back().formula) = bytes;
  }

  void Field(const std::vector<std::string>& w);
  void FinishScreen();
  void FinishField(size_t index);

  FormDesign& form_;
  int line_ = 0;
  bool lastWasText_ = false;
  std::vector<DrawnRow> rows_;
  std::map<char32_t, uint8_t> colours_;
  std::optional<uint8_t> defaultColour_;
  // What the source gave for each field, so that defaults fill only the rest.
  struct Given {
    int line;
    bool width, storage, limits, lastRow, as;
  };
  std::vector<Given> given_;
};

void Parser::Field(const std::vector<std::string>& w) {
  const long number = Integer(w[1], 1, 32767, "the field number");
  // With two fields read, the next must be number 3, so a gap or a repeated number stops the
  // parse.
  if (number != static_cast<long>(form_.fields.size()) + 1)
    throw Failure{"field " + w[1] + " follows field " + std::to_string(form_.fields.size()) +
                  ": fields are numbered 1, 2, 3 ... in order"};
  FieldDesign f;
  Given g{line_, false, false, false, false, false};
  int width = 0;
  // Moves the loop's own index on to the value, so the loop continues behind it. The word is
  // returned as written, with its case kept.
  auto value = [&](size_t& i) -> const std::string& {
    if (i + 1 >= w.size()) throw Failure{"\"" + w[i] + "\" needs a value"};
    return w[++i];
  };
  for (size_t i = 2; i < w.size(); ++i) {
    const std::string key = Lower(w[i]);
    if (key == "row") {
      f.row = static_cast<int16_t>(Integer(value(i), 1, 50, "row"));
    } else if (key == "column" || key == "col") {
      f.firstColumn = static_cast<int16_t>(Integer(value(i), 1, kScreenColumns, "column"));
    } else if (key == "width") {
      width = static_cast<int>(Integer(value(i), 1, kScreenColumns, "width"));
      g.width = true;
    } else if (key == "to") {
      f.lastColumn = static_cast<int16_t>(Integer(value(i), 1, kScreenColumns, "the last column"));
      g.width = true;
    } else if (key == "type" || key == "as") {
      const std::string& name = value(i);
      const FieldTypeInfo* t = FieldTypeByName(name);
      // Names are tried before codes. A word that starts with a digit and is not a name is read as
      // a code from 1 to 23, which must still be in the table.
      if (t == nullptr && !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
        t = FieldTypeByCode(static_cast<int>(Integer(name, 1, 23, "a type code")));
      if (t == nullptr) throw Failure{"unknown field type \"" + name + "\""};
      if (key == "type") {
        f.fieldType = t->code;
      } else {
        // A calculated field keeps the type of its value in `lastRow`, the member that holds the
        // last row of a notes field.
        f.lastRow = t->code;
        g.as = true;
      }
    } else if (key == "storage") {
      f.storageLength = static_cast<int16_t>(Integer(value(i), 0, 32767, "storage"));
      g.storage = true;
    } else if (key == "decimals") {
      f.decimalPlaces = static_cast<int16_t>(Integer(value(i), -32768, 32767, "decimals"));
    } else if (key == "limits") {
      // Two separate statements, so the lower limit is read before the upper one.
      f.lowerLimit = Real(value(i));
      f.upperLimit = Real(value(i));
      g.limits = true;
    } else if (key == "protected") {
      f.protection = -1;
    } else if (key == "protect") {
      f.protection = static_cast<int16_t>(Integer(value(i), -32768, 32767, "protect"));
    } else if (key == "lastrow") {
      f.lastRow = static_cast<int16_t>(Integer(value(i), 1, 50, "lastrow"));
      g.lastRow = true;
    } else if (key == "letters") {
      const std::string& letters = value(i);
      if (letters.size() != 2) throw Failure{"letters are two letters, such as YN"};
      // "YN" is stored as Y/N and five blanks, which makes the full 8 characters.
      f.typeParameter = std::string{letters[0], '/', letters[1]} + "     ";
    } else if (key == "param") {
      f.typeParameter = QuotedText(value(i));
    } else if (key == "currency") {
      f.currencyPicture = QuotedText(value(i));
    } else {
      throw Failure{"unknown field option \"" + w[i] + "\""};
    }
  }
  // Zero can stand for "not given" here because the options above refuse 0 as a row, column or
  // type code.
  if (f.row == 0 || f.firstColumn == 0 || f.fieldType == 0)
    throw Failure{"a field needs its row, column and type"};
  const FieldTypeInfo* type = FieldTypeByCode(f.fieldType);
  if (!g.width) {
    if (type->templateWidth == 0) throw Failure{"a field needs its width (width W or to C)"};
    // The width comes from the field's own type. The type named by "as" is compared only in
    // FinishField.
    width = type->templateWidth;
  }
  // Column 10 with width 5 ends in column 14. When both "width" and "to" are given, the width
  // decides, whichever came first. An end beyond column 80 is caught in FinishField.
  if (width > 0) f.lastColumn = static_cast<int16_t>(f.firstColumn + width - 1);
  form_.fields.push_back(std::move(f));
  given_.push_back(g);
}

void Parser::FinishScreen() {
  if (rows_.empty()) throw Failure{"the form has no drawn rows (lines between | bars)"};
  ScreenDesign& s = form_.screen;
  s.height = static_cast<int>(rows_.size());
  // The first drawn row sets the width that the others must match.
  s.width = static_cast<int>(rows_[0].bytes.size());
  for (const DrawnRow& row : rows_) {
    line_ = row.line;
    if (static_cast<int>(row.bytes.size()) != s.width)
      throw Failure{"this row is " + std::to_string(row.bytes.size()) +
                    " characters wide, the first drawn row " + std::to_string(s.width)};
  }
  // Problems with the drawing's place are reported at its first row. With "at 3 1", for example,
  // 24 rows end on row 26 and do not fit a screen of 25.
  line_ = rows_[0].line;
  if (s.width == 0) throw Failure{"the drawn rows are empty"};
  if (s.right() > kScreenColumns)
    throw Failure{"the drawing ends in column " + std::to_string(s.right()) + ", beyond 80"};
  if (s.bottom() > s.rows)
    throw Failure{"the drawing ends on row " + std::to_string(s.bottom()) + ", below the " +
                  std::to_string(s.rows) + " rows of the screen"};
  const uint8_t fallback = defaultColour_.value_or(kPlainAttribute);
  s.cells.clear();
  for (const DrawnRow& row : rows_) {
    line_ = row.line;
    for (size_t c = 0; c < row.bytes.size(); ++c) {
      uint8_t attribute = fallback;
      // A blank key, or a column past the end of the colour row, takes the default colour.
      if (c < row.colours.size() && row.colours[c] != ' ') {
        const auto it = colours_.find(row.colours[c]);
        if (it == colours_.end())
          throw Failure{"colour key " + EncodeUtf8(row.colours[c]) + " is not defined"};
        attribute = it->second;
      }
      // The byte is made unsigned first. A signed one above 127 would extend into the high half
      // and spoil the attribute. An A in 1Fh becomes 1F41h.
      s.cells.push_back(static_cast<uint16_t>(static_cast<uint8_t>(row.bytes[c]) | attribute << 8));
    }
  }
  line_ = 0;
  // The limit applies to the packed data, so it depends on what is drawn as well as on its size.
  // This check needs the complete cells and therefore comes last.
  if (ScreenDataWords(s) > kMaxScreenWords)
    throw Failure{"the packed screen takes " + std::to_string(ScreenDataWords(s)) +
                  " data words, more than 4808"};
}

void Parser::FinishField(size_t index) {
  FieldDesign& f = form_.fields[index];
  const Given& g = given_[index];
  line_ = g.line;
  // Catches a "to" column left of the first one as well as a width that runs past the screen.
  if (f.lastColumn < f.firstColumn || f.lastColumn > kScreenColumns)
    throw Failure{"the field must end between its first column and column 80"};
  if (f.row > form_.screen.rows) throw Failure{"the field lies below the screen's rows"};
  // Code 11 is the calculated type and 17 the notes type. Both use `lastRow`, with different
  // meanings, so the checks here and below make sure that "as" and "lastrow" appear only where
  // they belong.
  if (f.fieldType == 11 && !g.as)
    throw Failure{"a calculated field needs the type it is kept as (as T)"};
  if (f.fieldType != 11 && g.as) throw Failure{"only a calculated field takes \"as\""};
  if (f.fieldType == 11 && (f.lastRow == 11 || f.lastRow == 17))
    throw Failure{"a calculated field is kept as a type that stores a value"};
  if (f.fieldType == 17) {
    // Without "lastrow" a notes area is one row high.
    if (!g.lastRow) f.lastRow = f.row;
    if (f.lastRow < f.row || f.lastRow > form_.screen.rows)
      throw Failure{"the notes area must end between its row and the screen's last row"};
    if (f.width() < 2) throw Failure{"a notes area is at least 2 columns wide"};
  } else if (g.lastRow) {
    throw Failure{"only a notes field takes \"lastrow\""};
  }
  // For a calculated field this is the type it is kept as, so its width must fit that type's
  // template.
  const FieldTypeInfo* type = FieldTypeByCode(EffectiveType(f));
  if (type->templateWidth != 0 && f.width() != type->templateWidth)
    throw Failure{std::string("a ") + type->name + " field is " +
                  std::to_string(type->templateWidth) + " columns wide"};
  // The defaults come after the type checks because they depend on the effective type, which for a
  // calculated field is read from `lastRow`.
  if (!g.storage) f.storageLength = DefaultStorage(f);
  if (!g.limits) DefaultLimits(EffectiveType(f), f.lowerLimit, f.upperLimit);
  if (f.fieldType == 14 && f.typeParameter[0] == ' ')
    throw Failure{"a letters field needs its two letters (letters XY)"};
  // Only a notes field covers several rows. Elsewhere `lastRow` may hold a type code and must not
  // be taken for a row.
  const int lastRow = f.fieldType == 17 ? f.lastRow : f.row;
  for (size_t j = 0; j < index; ++j) {
    const FieldDesign& o = form_.fields[j];
    const int oLast = o.fieldType == 17 ? o.lastRow : o.row;
    // Two ranges meet when each starts no later than the other ends. On one row, columns 10 to 20
    // and 20 to 25 overlap in column 20. Looking only at earlier fields tests each pair once.
    if (f.row <= oLast && o.row <= lastRow && f.firstColumn <= o.lastColumn &&
        o.firstColumn <= f.lastColumn)
      throw Failure{"field " + std::to_string(index + 1) + " overlaps field " + std::to_string(j + 1)};
  }
}

// --- The text of a form -------------------------------------------------------------------

std::string RealText(double v) {
  std::array<char, 64> buf{};
  // Without a format, to_chars writes the shortest text that reads back as the same double, so
  // limits survive a dump and a new parse. The buffer is ample for that.
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), end);
}

std::string QuotedBytes(const std::string& bytes) {
  std::string s = bytes;
  // QuotedText pads the text to 8 again, so nothing is lost. If all characters are blank, npos + 1
  // is 0 and the whole text goes.
  s.erase(s.find_last_not_of(' ') + 1);
  return "\"" + BytesToText(s) + "\"";
}

// Colour keys the dump hands out, in order.
std::vector<char32_t> KeySequence() {
  std::vector<char32_t> keys;
  for (char c = 'a'; c <= 'z'; ++c) keys.push_back(static_cast<char32_t>(c));
  for (char c = 'A'; c <= 'Z'; ++c) keys.push_back(static_cast<char32_t>(c));
  for (char c = '0'; c <= '9'; ++c) keys.push_back(static_cast<char32_t>(c));
  // The double quote and # are left out because Words would read them as the start of a quoted
  // text or a comment in the colour line.
  for (char c : std::string("!$%&*+-/;<=>?@^_~()[]{},.'`\\")) keys.push_back(static_cast<char32_t>(c));
  for (int b = 128; b <= 254; ++b) keys.push_back(GlyphForByte(static_cast<uint8_t>(b)));
  for (int b = 1; b <= 31; ++b) keys.push_back(GlyphForByte(static_cast<uint8_t>(b)));
  return keys;
}

void WriteScreen(std::ostringstream& out, const ScreenDesign& s) {
  out << "effect " << s.effect << "\nrows " << s.rows << "\nat " << s.top << " " << s.left << "\n\n";
  std::map<uint8_t, char32_t> keyOf;
  std::vector<uint8_t> order;
  const std::vector<char32_t> keys = KeySequence();
  for (uint16_t cell : s.cells) {
    const uint8_t a = static_cast<uint8_t>(cell >> 8);
    if (!keyOf.count(a)) {
      // Keys go out in the order in which attributes first appear, so the first cell's attribute
      // gets "a".
      keyOf[a] = keys[order.size()];
      order.push_back(a);
    }
  }
  // Follows `order`, not the map, which sorts by attribute value. The first colour line written
  // becomes the parser's default, and the colour rows below count on that being order[0].
  for (uint8_t a : order) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", a);
    out << "colour " << EncodeUtf8(keyOf[a]) << " = " << hex << "    # " << AttributeName(a) << "\n";
  }
  out << "\n";
  for (int r = 0; r < s.height; ++r) {
    std::string text, colours;
    bool anyColour = false;
    for (int c = 0; c < s.width; ++c) {
      const uint16_t cell = s.cells[static_cast<size_t>(r) * s.width + c];
      text += EncodeUtf8(GlyphForByte(static_cast<uint8_t>(cell & 0xFF)));
      const uint8_t a = static_cast<uint8_t>(cell >> 8);
      const bool isDefault = a == order[0];
      // A default cell is written as a blank, which the parser turns back into the first colour.
      colours += isDefault ? std::string(" ") : EncodeUtf8(keyOf[a]);
      anyColour = anyColour || !isDefault;
    }
    out << "|" << text << "|\n";
    // A row entirely in the default colour needs no colour row. The closing colon keeps trailing
    // blanks visible, and ColourRow takes it off again.
    if (anyColour) out << ":" << colours << ":\n";
  }
}

void WriteField(std::ostringstream& out, size_t number, const FieldDesign& f, int position) {
  const FieldTypeInfo* type = FieldTypeByCode(f.fieldType);
  out << "\nfield " << number << "  row " << f.row << "  column " << f.firstColumn;
  // The width is left out when it equals the type's template, since the parser fills that in. A
  // type missing from the table is written by its number with its width.
  if (type == nullptr || type->templateWidth != f.width()) out << "  width " << f.width();
  out << "  type " << (type ? std::string(type->name) : std::to_string(f.fieldType));
  if (f.fieldType == 11) {
    const FieldTypeInfo* as = FieldTypeByCode(f.lastRow);
    out << "  as " << (as ? std::string(as->name) : std::to_string(f.lastRow));
  }
  // This and the options below are written only when they differ from what the parser would
  // supply, which keeps the dump short without losing a value.
  if (f.storageLength != DefaultStorage(f)) out << "  storage " << f.storageLength;
  if (f.decimalPlaces != 0) out << "  decimals " << f.decimalPlaces;
  double lower = 0, upper = 0;
  DefaultLimits(EffectiveType(f), lower, upper);
  if (f.lowerLimit != lower || f.upperLimit != upper)
    out << "  limits " << RealText(f.lowerLimit) << " " << RealText(f.upperLimit);
  if (f.protection == -1) out << "  protected";
  else if (f.protection != 0) out << "  protect " << f.protection;
  if (f.fieldType == 17 && f.lastRow != f.row) out << "  lastrow " << f.lastRow;
  // Letters come out as a param too: "Y/N" is padded to the same 8 characters that "letters YN"
  // stores.
  if (f.typeParameter.find_first_not_of(' ') != std::string::npos)
    out << "  param " << QuotedBytes(f.typeParameter);
  if (f.currencyPicture.find_first_not_of(' ') != std::string::npos)
    out << "  currency " << QuotedBytes(f.currencyPicture);
  out << "    # stored at " << position;
  // Positions count from 1: a field at 9 that stores 5 characters shows 9-13. One that stores
  // nothing shows only its position.
  if (f.storageLength > 0) out << "-" << position + f.storageLength - 1;
  out << "\n";
  // One blank follows the keyword, the one that FieldText removes, so blanks at the start of the
  // text itself survive.
  if (!f.help.empty()) out << "  help " << BytesToText(f.help) << "\n";
  if (!f.formula.empty()) out << "  formula " << BytesToText(f.formula) << "\n";
}

}  // namespace

bool ParseFormSource(std::string_view text, FormDesign& form, std::string& error) {
  // Starts from an empty form, so nothing of the caller's earlier contents is mixed in. After a
  // failure the form holds whatever had been read up to then.
  form = FormDesign{};
  Parser parser(form);
  try {
    int number = 0;
    size_t at = 0;
    // With <= a last line without a newline is read, and so is an empty text, as one empty line.
    // At the end `at` becomes size + 1, which stops the loop.
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(at, end - at);
      // Takes off the CR of a CR LF ending, which would otherwise end up in help and formula
      // texts.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      parser.Line(++number, line);
      at = end + 1;
    }
    parser.Finish();
  } catch (const Failure& f) {
    error = parser.line() > 0 ? "line " + std::to_string(parser.line()) + ": " + f.message
                              : f.message;
    return false;
  }
  return true;
}

std::string FormSourceText(const FormDesign& form, const std::string& title) {
  std::ostringstream out;
  out << "# " << title << "\n\n";
  WriteScreen(out, form.screen);
  int position = 1;
  for (size_t i = 0; i < form.fields.size(); ++i) {
    WriteField(out, i + 1, form.fields[i], position);
    // Fields lie one after another in the record: storage lengths 8 and 5 give the starts 1 and 9,
    // and the next field begins at 14.
    position += form.fields[i].storageLength;
  }
  return out.str();
}

}  // namespace formtool
