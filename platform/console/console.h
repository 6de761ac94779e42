// The text-console run-time every program calls: cursor, output at the cursor into video
// memory in the current colours, numbers as text, number pictures, key reads from the BIOS
// keyboard buffer, text files with CR LF lines, block reads, command line, date, sounds,
// shell, chain and end. It runs over the emulated PC (pc::M()); nothing here knows a
// terminal. Rows and columns are 1-based.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace console {

// --- Cursor -------------------------------------------------------------------------------

// Moves the cursor of the active page to a 1-based row and column (clamped to the screen).
void Locate(int row, int column);
int CursorRow();     // 1-based
int CursorColumn();  // 1-based
void ShowCursor(bool visible);
// The cursor's shape by first and last scan line (0 to 31); keeps it visible.
void SetCursorShape(int firstLine, int lastLine);

// --- Output at the cursor -----------------------------------------------------------------

// Writes the text at the cursor in the current colours; the cursor moves behind it, wrapping
// at column 80 and scrolling the screen up one row when it passes the last row.
void Print(const std::string& text);
// The same, then ends the line (cursor to column 1 of the next row, scrolling at the end).
void PrintLine(const std::string& text = "");
// Colours of later output: foreground 0 to 15, plus 16 for blinking; background 0 to 7.
void Color(int foreground, int background);
// The attribute later output is written with.
uint8_t CurrentAttribute();
// Clears the screen in the current colours; cursor to row 1, column 1.
void Cls();
// Attribute and character of a screen cell of the active page, 1-based.
uint8_t ScreenAttribute(int row, int column);
uint8_t ScreenChar(int row, int column);
// The row switch: 25, 43 or 50 rows. False when the adapter cannot show that many.
bool SetRows(int rows);
int Rows();

// --- Numbers as text ----------------------------------------------------------------------

// A number as text: a leading blank when not negative, no leading zero before the point
// (" .25", "-.5"). Doubles show at most 15 significant digits, singles 7. Beyond those
// digits (or below 0.01 when that would need more than the digits) the exponent form is
// used: "D" for doubles and "E" for singles, a sign and two digits ("1E+20", "-3.456D-05").
std::string NumberText(int32_t value);
std::string NumberText(double value);
std::string NumberText(float value);
std::string IntegerText(int64_t value);
// Any other integer type (int16_t, int64_t, size_t ...) as its value.
template <typename T>
  requires std::is_integral_v<T>
std::string NumberText(T value) {
  return IntegerText(static_cast<int64_t>(value));
}
// A number written as an item: NumberText with one trailing blank.
std::string NumberItem(int32_t value);
std::string NumberItem(double value);
std::string NumberItem(float value);
template <typename T>
  requires std::is_integral_v<T>
std::string NumberItem(T value) {
  return IntegerText(static_cast<int64_t>(value)) + " ";
}
// Text to number: leading blanks, sign, digits, point, exponent (E or D); 0 when nothing can
// be read. Reading stops at the first character that does not fit.
double Val(const std::string& text);

// A number through a picture: "#" a digit place, "." the decimal point, "," in the integer
// part asks for thousands separators (and counts as a digit place). Exactly the picture's
// width, right-aligned, rounded to the picture's decimals; a minus sign takes a digit place.
// A number that does not fit is printed in full with "%" in front (wider than the picture).
std::string PictureText(std::string_view picture, double value);

// --- Keys ---------------------------------------------------------------------------------

// Non-blocking read from the BIOS keyboard buffer: "" when no key (after idling a few ms for
// host input), one character for an ordinary key, or character 0 and the scan code for an
// extended key.
std::string Inkey();
// A key read in the same form that shows the screen and waits for host input at most
// `waitMs` milliseconds, for a program busy with something else than its keys (the read
// above may sleep until input comes when the program does nothing between its reads).
std::string KeyWithin(int waitMs);
// Blocking read of one key in the same form (never empty).
std::string WaitKey();
// Line input: shows the prompt at the cursor, echoes typed characters, Backspace edits,
// Enter ends (the line is ended on screen). Extended keys are ignored.
std::string LineInput(const std::string& prompt);

// --- Files --------------------------------------------------------------------------------

enum class FileMode { kOutput, kInput, kAppend };

// A text file with CR LF lines. Names are DOS names of the current directory. Opening a
// missing file for input ends the program with the run-time's message "File not found".
// Output makes the file anew: what had the name before (a file, or a link put there) is
// removed, never written through, and the new file gets mode 0666 less the umask.
class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(TextFile&&) noexcept;
  TextFile& operator=(TextFile&&) noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void Open(const std::string& name, FileMode mode);
  bool IsOpen() const;
  void Close();

  // Output and append: the text, then CR LF. Writing to a file that is not open, or open
  // for input, ends the program with the run-time's message, as a failed write does.
  void WriteLine(const std::string& text);
  // The text without a line end.
  void Write(const std::string& text);
  // Input: the next line without its CR LF (a lone LF ends a line too); "" at the end.
  std::string ReadLine();
  // Input: the next item: leading blanks skipped, a quoted text up to its closing quote, or
  // the characters up to the next comma or line end (trailing blanks dropped).
  std::string ReadItem();
  // True when nothing more can be read (also true for a file not open for input).
  bool Eof();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The bytes of a file read in blocks. Opening a missing file ends the program with the
// run-time's message, as for a text file.
class BlockFile {
 public:
  BlockFile();
  ~BlockFile();
  BlockFile(BlockFile&&) noexcept;
  BlockFile& operator=(BlockFile&&) noexcept;
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  void Open(const std::string& name);
  bool IsOpen() const;
  void Close();
  int64_t Length() const;
  // Reads up to `count` bytes from the current position (fewer at the end).
  std::string Read(size_t count);
  // Moves to a 0-based byte position.
  void Seek(int64_t position);
  int64_t Position() const;
  bool Eof() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Deletes a file by DOS name. Returns 0, or the DOS code (2 no such file, 3 bad name,
// 5 access denied).
int DeleteFile(const std::string& name);
// True when a file of that DOS name exists.
bool FileExists(const std::string& name);

// --- System -------------------------------------------------------------------------------

// The command line text after the program name (set by the program runner).
const std::string& CommandLine();
void SetCommandLine(const std::string& text);
// The system date as MM-DD-YYYY.
std::string Date();
// A short beep through the speaker.
void Beep();
// The error tune: E then C, octave 3, sixteenth notes, through the speaker.
void ErrorTune();
// Free string space in bytes: a fixed large value.
int32_t FreeStringSpace();
constexpr int32_t kFreeStringSpace = 60000;

// Runs a command line through the command shell (a file copy, or a file typed to PRN) and
// waits. Returns 0 on success, else non-zero with the shell's message in `message`.
int Shell(const std::string& commandLine, std::string& message);
int Shell(const std::string& commandLine);
// Ends this program and starts the named executable of the program directory in its place.
[[noreturn]] void Chain(const std::string& program);
// Ends the program back to the operating system.
[[noreturn]] void End(int exitCode = 0);

}  // namespace console
