// SCRNDISP: screen files and screen libraries, read, checked and shown. Everything read from
// a file is checked against the file's size and the array it lands in before use: a screen
// whose rectangle is not on the screen is not compatible, a library entry that points
// outside its file or array makes the library bad.
#include "forms/scrndisp.h"

#include <algorithm>
#include <array>
#include <vector>

#include "forms/screen_effects.h"
#include "platform/console/console.h"
#include "platform/pc/little_endian.h"
#include "primitives/dosfile.h"
#include "primitives/image.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"
#include "primitives/video.h"

namespace forms {
namespace {

constexpr int kColumns = 80;
constexpr int kLoadHeader = 7;  // bytes before data word 0
// The largest int16_t, so that ScreenLibraryWords can return each accepted size.
constexpr int kLibraryMaxWords = 32767;

// Data words of a file of that size: (size - 8) div 2, truncated toward zero.
int32_t DataWords(int32_t fileSize) { return (fileSize - 8) / 2; }

// A dot anywhere in the name counts as an extension, and the name is then used unchanged.
std::string WithExtension(const std::string& name, const char* extension) {
  return name.find('.') == std::string::npos ? name + extension : name;
}

// Trims spaces only and raises only a to z; other bytes stay as they are. A blank name gives an
// empty string.
std::string TrimmedUpper(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::string s = text.substr(first, text.find_last_not_of(' ') - first + 1);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

uint8_t Low(int16_t word) { return static_cast<uint8_t>(word & 0xFF); }
// The mask drops the sign bits that the shift brings in for a negative word: -1 gives 255.
uint8_t High(int16_t word) { return static_cast<uint8_t>((word >> 8) & 0xFF); }

// The caller must make sure that at + 1 lies inside the bytes. The word is signed, so FFFF hex
// reads as -1, which is why offsets and lengths are tested for negative values.
int16_t WordAt(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<int16_t>(pc::Get16(&bytes[at]));
}

// Words past the end of the bytes stay 0, and an odd last byte is dropped.
std::vector<int16_t> WordsOf(std::span<const uint8_t> bytes, size_t count) {
  std::vector<int16_t> words(count, 0);
  for (size_t i = 0; i < count && 2 * i + 1 < bytes.size(); ++i) words[i] = WordAt(bytes, 2 * i);
  return words;
}

// The reverse of WordsOf, low byte first, for the image routines that take bytes.
std::vector<uint8_t> BytesOf(std::span<const int16_t> words) {
  std::vector<uint8_t> bytes;
  bytes.reserve(words.size() * 2);
  for (int16_t w : words) {
    bytes.push_back(Low(w));
    bytes.push_back(High(w));
  }
  return bytes;
}

// The ScreenImage's rectangle lies on an 80-column screen, top not below bottom and left not
// right of right.
bool RectangleOnScreen(std::span<const int16_t> image) {
  // The four edges fill two words, top and left in the first, bottom and right in the second. The
  // bottom row has no upper limit here; ShowImage compares it with the rows available.
  if (image.size() < 2) return false;
  const int top = Low(image[0]), left = High(image[0]);
  const int bottom = Low(image[1]), right = High(image[1]);
  return top >= 1 && left >= 1 && right <= kColumns && top <= bottom && left <= right;
}

int DisplayRows() {
  int16_t mode = 0, page = 0, pageSize = 0, rows = 0, columns = 0;
  prim::GetVideoInfo(mode, page, pageSize, rows, columns);
  return rows;
}

// Caps the wanted rows at what the adapter can show: 60 becomes 50 on VGA and 43 on EGA. A count
// below 25 is passed on unchanged there, so an image reaching below that count does not fit, while
// other adapters give 25 whatever was asked.
int RowsAvailable(int rowsNeeded) {
  switch (prim::DetectVideoAdapter()) {
    case 6: case 7: case 11: return std::min(rowsNeeded, 50);  // VGA
    case 4: case 5: return std::min(rowsNeeded, 43);           // EGA
    default: return 25;
  }
}

// The row switch knows 25, 43 and 50 rows: a screen that asks for another count gets the
// smallest of those that holds it.
void SwitchRows(int rowsAvailable) {
  const int rows = rowsAvailable <= 25 ? 25 : rowsAvailable <= 43 ? 43 : 50;
  // The pointer stays hidden during the switch, and its limits are set only afterwards because
  // DisplayRows must report the new row count.
  prim::MouseHide();
  console::SetRows(rows);
  prim::MouseLimitToRect(1, 1, static_cast<int16_t>(DisplayRows()), kColumns);
  prim::MouseShow();
}

// Recolours a strip two columns wide on the right and one row high below, both moved away from the
// top left corner. For rows 5 to 10 and columns 10 to 30 these are rows 6 to 11 in columns 31 and
// 32, and row 11 in columns 12 to 30.
void DropShadow(int top, int left, int bottom, int right) {
  const int rows = DisplayRows();
  // Both shadow columns must fit: with right at 78 they are 79 and 80, and beyond that the side
  // strip is left out.
  if (right < 79) {
    prim::PaintAttrRect(static_cast<int16_t>(top + 1), static_cast<int16_t>(right + 1),
                        static_cast<int16_t>(std::min(bottom + 1, rows)),
                        static_cast<int16_t>(right + 2), kShadowAttribute);
  }
  if (rows > bottom) {
    prim::PaintAttrRect(static_cast<int16_t>(bottom + 1), static_cast<int16_t>(left + 2),
                        static_cast<int16_t>(bottom + 1), static_cast<int16_t>(right),
                        kShadowAttribute);
  }
}

// Fits, switches rows, paints and shadows a ScreenImage whose rectangle has been checked.
// False (error 2) when its bottom row lies below the rows available.
bool ShowImage(std::span<const int16_t> image, int16_t effectAndRows, int16_t colorMode,
               int16_t& showOptions, int16_t& errorCode) {
  const int top = Low(image[0]), left = High(image[0]);
  const int bottom = Low(image[1]), right = High(image[1]);
  // The high byte of effectAndRows is the row count the screen asks for, the low byte its effect
  // code.
  const int available = RowsAvailable(High(effectAndRows));
  if (available < bottom) {
    errorCode = kScreenDoesNotFit;
    return false;
  }
  // A display with enough rows is left alone unless the caller forces the switch.
  if (DisplayRows() < available || showOptions == kShowForceRows ||
      showOptions == kShowForceRowsNoShadow) {
    SwitchRows(available);
  }
  PaintScreenImage(image, 0, colorMode, Low(effectAndRows));
  // showOptions carries the caller's wish in and the screen's effect and rows out, so the shadow
  // must be decided before it is overwritten. When the screen does not fit it keeps the caller's
  // value.
  if (showOptions > kShowNoShadow) DropShadow(top, left, bottom, right);
  showOptions = effectAndRows;
  return true;
}

// The 8 name bytes of a directory entry, or false when the entry lies outside the array.
bool EntryName(std::span<const int16_t> library, int32_t k, std::array<uint8_t, 8>& name) {
  // Entry k starts at word k * kLibraryEntryWords with offset, length, and effect and rows; the
  // name fills the four words after them.
  const size_t first = static_cast<size_t>(k) * kLibraryEntryWords + 3;
  if (k < 1 || first + 4 > library.size()) return false;
  for (size_t i = 0; i < 4; ++i) {
    name[2 * i] = Low(library[first + i]);
    name[2 * i + 1] = High(library[first + i]);
  }
  return true;
}

// Compares up to eight bytes, a shorter name being filled up with zeros. A space in the name where
// the stored name has ended also counts as a match, so "MENU 2" finds a stored "MENU". Case
// matters, so callers pass the name in upper case.
bool NameMatches(const std::string& name, const std::array<uint8_t, 8>& stored) {
  for (size_t i = 0; i < stored.size(); ++i) {
    const uint8_t c = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
    if (stored[i] == 0 && c == ' ') return true;
    if (stored[i] != c) return false;
  }
  return true;
}

// Reads dest.size() bytes at a file position; false on any failure.
bool ReadAt(int16_t handle, int32_t position, std::span<uint8_t> dest) {
  prim::SeekHandle(handle, position);
  // A failed seek must stop here, or the read would take bytes from the wrong position.
  if (prim::IsIoError()) return false;
  prim::ReadHandleToBuffer(handle, dest, static_cast<int32_t>(dest.size()));
  return !prim::IsIoError();
}

// Finds the screen in an open library file and reads its ScreenImage; -1 for a damaged or
// foreign library, 1 for a name not in it, 0 with the image read.
int16_t ReadLibraryScreen(int16_t handle, int32_t words, const std::string& screenName,
                          std::vector<int16_t>& image, int16_t& effectAndRows) {
  std::array<uint8_t, 4> head{};
  if (words < 2 || !ReadAt(handle, kLoadHeader, head)) return kLibraryBad;
  // Data word 0 is the number of entries and word 1 the signature. With a count of 0 or less the
  // loop below does not run and the name is not found.
  const int32_t count = WordAt(head, 0);
  if (WordAt(head, 2) != kScreenSignature) return kLibraryBad;

  // The wanted name is cut to eight bytes and filled with zeros, then compared whole with the
  // stored bytes.
  std::array<uint8_t, kLibraryNameBytes> key{};
  const std::string wanted = TrimmedUpper(screenName).substr(0, kLibraryNameBytes);
  std::copy(wanted.begin(), wanted.end(), key.begin());
  // Entries that would lie beyond the file are not there: the name is then not found.
  for (int32_t k = 1; k <= count && k * kLibraryEntryWords + 6 < words; ++k) {
    std::array<uint8_t, kLibraryNameBytes> stored{};
    // The name is three words into the entry: 7 + 2 * (7 * k + 3) = 14 * k + 13, which is byte 27
    // for the first entry.
    if (!ReadAt(handle, 14 * k + 13, stored)) return kLibraryBad;
    if (stored != key) continue;
    std::array<uint8_t, 6> entry{};
    if (!ReadAt(handle, kLoadHeader + 14 * k, entry)) return kLibraryBad;
    const int32_t offset = WordAt(entry, 0), length = WordAt(entry, 2);
    effectAndRows = WordAt(entry, 4);
    // Offset and length count words from data word 0. At least two words are needed for the
    // rectangle, and the 32-bit sum of two 16-bit values cannot overflow.
    if (offset < 0 || length < 2 || offset + length > words) return kLibraryBad;
    std::vector<uint8_t> bytes(static_cast<size_t>(length) * 2);
    // A word offset becomes a file position: offset 100 is byte 207.
    if (!ReadAt(handle, kLoadHeader + 2 * offset, bytes)) return kLibraryBad;
    image = WordsOf(bytes, static_cast<size_t>(length));
    return kScreenShown;
  }
  return kScreenNotFound;
}

}  // namespace

// Data word 0 holds the signature in its low byte, word 1 the effect and rows, and the ScreenImage
// starts at word 2. Each check returns its own error before anything is painted.
void ShowScreenFile(const std::string& screenName, int16_t colorMode, int16_t& showOptions,
                    int16_t& errorCode) {
  errorCode = kScreenShown;
  const std::string name = WithExtension(screenName, ".SCR");
  if (!prim::FileExists(name)) {
    errorCode = kScreenNotFound;
    return;
  }
  const int32_t words = DataWords(prim::FindFileSize(name));
  // Four words are the least that hold the two leading words and the rectangle: a file of 15 bytes
  // gives 3 and is refused, one of 16 gives 4.
  if (words > kMaxScreenWords || words < 4) {
    errorCode = kScreenNotCompatible;
    return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(words + 1) * 2, 0);
  prim::LoadImageFile(name, bytes);
  const std::vector<int16_t> data = WordsOf(bytes, static_cast<size_t>(words + 1));
  // The image ends with the data words: the spare element is no cell.
  const std::span<const int16_t> image =
      std::span<const int16_t>(data).subspan(2, static_cast<size_t>(words - 2));
  if (data[0] % 256 != kScreenSignature || !RectangleOnScreen(image)) {
    errorCode = kScreenNotCompatible;
    return;
  }
  ShowImage(image, data[1], colorMode, showOptions, errorCode);
}

void ShowLibraryScreen(std::string& libraryName, const std::string& screenName,
                       int16_t colorMode, int16_t& showOptions, int16_t& errorCode) {
  errorCode = kLibraryBad;
  // The caller's name keeps the added extension even when the call fails.
  libraryName = WithExtension(libraryName, ".QSL");
  if (!prim::FileExists(libraryName)) return;
  const int32_t words = DataWords(prim::FindFileSize(libraryName));
  int16_t handle = -1;
  prim::OpenHandle(libraryName, handle);
  if (handle == -1) return;
  std::vector<int16_t> image;
  int16_t effectAndRows = 0;
  const int16_t found = ReadLibraryScreen(handle, words, screenName, image, effectAndRows);
  // Closed before the result is looked at, so that no outcome leaves the file open.
  prim::CloseHandle(handle);
  if (found != kScreenShown) {
    errorCode = found;
    return;
  }
  errorCode = kScreenShown;
  if (!RectangleOnScreen(image)) {
    errorCode = kScreenNotCompatible;
    return;
  }
  ShowImage(image, effectAndRows, colorMode, showOptions, errorCode);
}

// Does the work of ShowLibraryScreen on an array already in memory. The caller's screenName comes
// back trimmed and in upper case, the form in which it is searched.
void ShowLoadedLibraryScreen(std::string& screenName, std::span<const int16_t> libraryImage,
                             int16_t colorMode, int16_t& showOptions, int16_t& errorCode) {
  errorCode = kScreenShown;
  screenName = TrimmedUpper(screenName);
  const int16_t k = FindLibraryScreen(screenName, libraryImage);
  if (k == 0) {
    errorCode = kScreenNotFound;
    return;
  }
  const size_t entry = static_cast<size_t>(k) * kLibraryEntryWords;
  const int32_t offset = libraryImage[entry], length = libraryImage[entry + 1];
  const int16_t effectAndRows = libraryImage[entry + 2];
  // The negative and short cases are tested first, so the conversion to size_t only sees values
  // from 0 up.
  if (offset < 0 || length < 2 || static_cast<size_t>(offset) + length > libraryImage.size()) {
    errorCode = kLibraryBad;
    return;
  }
  const std::span<const int16_t> image = libraryImage.subspan(offset, length);
  if (!RectangleOnScreen(image)) {
    errorCode = kScreenNotCompatible;
    return;
  }
  ShowImage(image, effectAndRows, colorMode, showOptions, errorCode);
}

// The array is written only after all checks have passed, so a failed load leaves its contents
// alone. It needs at least one element more than the file has data words; elements past the data
// are not cleared.
void LoadScreenLibrary(std::string& libraryName, std::span<int16_t> libraryImage,
                       int16_t& errorCode) {
  errorCode = kLibraryBad;
  libraryName = WithExtension(libraryName, ".QSL");
  if (!prim::FileExists(libraryName)) return;
  const int32_t words = DataWords(prim::FindFileSize(libraryName));
  if (words < 2 || words > kLibraryMaxWords || libraryImage.size() <= static_cast<size_t>(words))
    return;
  std::vector<uint8_t> bytes(static_cast<size_t>(words) * 2 + 1, 0);
  const size_t got = prim::LoadImageFile(libraryName, bytes);
  // Four bytes are the least that hold the entry count and the signature.
  if (prim::IsIoError() || got < 4 || WordAt(bytes, 2) != kScreenSignature) return;
  const std::vector<int16_t> data = WordsOf(std::span<const uint8_t>(bytes).first(got),
                                            static_cast<size_t>(words));
  std::copy(data.begin(), data.end(), libraryImage.begin());
  errorCode = kScreenShown;
}

// Gives the size to plan the array for LoadScreenLibrary, which needs more elements than this. A
// missing file, one without data words and one that is too large all give 0.
int16_t ScreenLibraryWords(std::string& libraryName) {
  libraryName = WithExtension(libraryName, ".QSL");
  if (!prim::FileExists(libraryName)) return 0;
  const int32_t words = DataWords(prim::FindFileSize(libraryName));
  return words > 0 && words <= kLibraryMaxWords ? static_cast<int16_t>(words) : 0;
}

int16_t FindLibraryScreen(const std::string& screenName, std::span<const int16_t> libraryImage) {
  if (libraryImage.empty()) return 0;
  const int32_t count = libraryImage[0];
  for (int32_t k = 1; k <= count; ++k) {
    std::array<uint8_t, kLibraryNameBytes> stored{};
    // The count comes from the library itself, so the search ends as not found at the first entry
    // that runs past the array. Of two entries with the same name the first is found.
    if (!EntryName(libraryImage, k, stored)) return 0;
    if (NameMatches(screenName, stored)) return static_cast<int16_t>(k);
  }
  return 0;
}

std::string LibraryScreenName(int16_t entryNo, std::span<const int16_t> libraryImage) {
  std::array<uint8_t, kLibraryNameBytes> stored{};
  if (libraryImage.empty() || entryNo > libraryImage[0] || !EntryName(libraryImage, entryNo, stored))
    return "";
  std::string name;
  for (uint8_t c : stored) {
    if (c == 0) break;
    name.push_back(static_cast<char>(c));
  }
  // For a name of spaces only, find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
  // name is erased.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

void PaintScreenImage(std::span<const int16_t> image, size_t start, int16_t colorMode,
                      int16_t effectCode) {
  // A start outside the array or a rectangle off the screen paints nothing, and the caller is not
  // told.
  if (start >= image.size() || !RectangleOnScreen(image.subspan(start))) return;
  const std::vector<uint8_t> bytes = BytesOf(image.subspan(start));
  // Codes 2 to 11 go to RunTransition, which hides the pointer itself where needed. Of the others,
  // 1 and those above 11 clear the screen first, while 0 and below paint over what is there.
  if (effectCode >= 2 && effectCode <= 11) {
    RunTransition(static_cast<Transition>(effectCode), bytes, colorMode);
    return;
  }
  prim::MouseHide();
  if (effectCode >= 1) console::Cls();
  prim::ShowPackedImage(bytes, colorMode);
  prim::MouseShow();
}

void SwapScreenAttribute(int16_t top, int16_t left, int16_t bottom, int16_t right,
                         int16_t oldAttribute, int16_t newAttribute) {
  // A cell's attribute is one byte, so no cell could match a value outside 0 to 255.
  if (oldAttribute < 0 || oldAttribute > 255) return;
  std::vector<prim::SavedCell> cells(prim::RectCellCount(top, left, bottom, right));
  if (!prim::SaveRect(top, left, bottom, right, cells)) return;
  const uint16_t newHigh = static_cast<uint16_t>((newAttribute & 0xFF) << 8);
  for (prim::SavedCell& cell : cells) {
    // The low byte, the character, is kept: with old attribute 17 hex and new 4F hex, cell 1741
    // becomes 4F41.
    if ((cell >> 8) == oldAttribute) cell = static_cast<uint16_t>((cell & 0xFF) | newHigh);
  }
  prim::RestoreRect(top, left, bottom, right, cells);
}

}  // namespace forms
