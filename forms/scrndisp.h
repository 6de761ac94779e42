// SCRNDISP: the stored screens of the data-entry forms. Reads a screen file (NAME.SCR) or a
// screen of a screen library (NAME.QSL), checks that it is a screen and that it fits the
// display, switches the display to the rows it asks for, paints it with its transition
// effect and a drop shadow, and reports through ScreenErrorCode. The form programs call
// ShowScreenFile each time they open their form.
//
// ScreenFile (bytes; the data words are the words from byte 7 on, (file size - 8) div 2 of
// them, at most kMaxScreenWords):
//   offset  size  content
//   0       7     load header, not read
//   7       1     signature 26
//   8       1     any value below 128
//   9       1     EffectCode
//   10      1     text rows the screen needs: 25, 43 or 50
//   11      4     top row, left column, bottom row, right column of the image (1-based)
//   15      ...   the image's cells, packed (primitives/image.h)
//   last    1     one trailing byte, not read
// Data word 1 is the screen's EffectAndRows word (low byte EffectCode, high byte rows);
// data words 2 on are the ScreenImage: rectangle words, then the packed cells.
//
// ScreenLibrary: the same load header, then data words (word w at bytes 7 + 2w, 8 + 2w):
//   word 0          N, the number of screens
//   word 1          26, the signature
//   words 2-6       not read
//   words 7k-7k+6   entry k (1 to N): offset of its ScreenImage in data words, its length
//                   in words, its EffectAndRows, its name (8 bytes, upper case, NUL-padded;
//                   entry k's name starts at byte 14k + 13)
//   from offsets    the ScreenImages
// A LibraryImage is an integer array holding a library's data words, word 0 at index 0.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace forms {

// ScreenErrorCode values.
constexpr int16_t kScreenShown = 0;
constexpr int16_t kScreenNotFound = 1;     // file missing; in a library: name not in it
constexpr int16_t kScreenDoesNotFit = 2;   // bottom row below the rows available
constexpr int16_t kScreenNotCompatible = 3;
constexpr int16_t kLibraryBad = -1;        // library missing, not a library, or damaged

constexpr int16_t kScreenSignature = 26;
constexpr int32_t kMaxScreenWords = 4808;
constexpr int kLibraryEntryWords = 7;
constexpr int kLibraryNameBytes = 8;

// ShowOptions on entry: switch rows even when the display has enough; no drop shadow; both.
constexpr int16_t kShowForceRows = -1;
constexpr int16_t kShowNoShadow = -2;
constexpr int16_t kShowForceRowsNoShadow = -3;

// The shadow's attribute: dark grey on black, characters kept.
constexpr int16_t kShadowAttribute = 8;

// ColorMode: how the stored attributes are drawn (the packed image's attribute modes):
// 0 as stored, 1 normal, 2 reverse, 3 reverse where dark else normal (monochrome
// displays), 4 normal where white else reverse, any other value as stored.

// Shows the screen file; ".SCR" is added to a name without "." (the caller's text is kept).
// On success ShowOptions holds the screen's EffectAndRows word; after an error it is kept.
// A missing or incompatible screen leaves the display untouched; one that does not fit is
// not drawn and the rows are not switched.
void ShowScreenFile(const std::string& screenName, int16_t colorMode, int16_t& showOptions,
                    int16_t& errorCode);

// Shows the screen of that name from a library file (".QSL" added to the caller's name when
// it holds no "."). -1 for a missing, foreign or damaged library, 1 for a name not in it.
void ShowLibraryScreen(std::string& libraryName, const std::string& screenName,
                       int16_t colorMode, int16_t& showOptions, int16_t& errorCode);

// The same from a loaded library; screenName is trimmed of blanks and upper-cased in place.
// An entry whose image lies outside the array gives -1.
void ShowLoadedLibraryScreen(std::string& screenName, std::span<const int16_t> libraryImage,
                             int16_t colorMode, int16_t& showOptions, int16_t& errorCode);

// Loads a whole library into the array (index bound at least ScreenLibraryWords, so
// libraryImage.size() > that); errorCode 0 loaded, -1 not. ".QSL" added as above.
void LoadScreenLibrary(std::string& libraryName, std::span<int16_t> libraryImage,
                       int16_t& errorCode);

// (file size - 8) div 2, the index bound a LibraryImage needs; 0 when the file is missing
// or that is not positive. ".QSL" added as above.
int16_t ScreenLibraryWords(std::string& libraryName);

// The directory entry number of the name, 0 when absent. A position past the name's end
// counts as NUL; where the stored name has a NUL and the name a blank, the entry matches.
// Entries that would lie outside the array are not looked at.
int16_t FindLibraryScreen(const std::string& screenName, std::span<const int16_t> libraryImage);

// The name of entry entryNo: its bytes up to the first NUL, trailing blanks removed; empty
// for an entry that is not in the directory.
std::string LibraryScreenName(int16_t entryNo, std::span<const int16_t> libraryImage);

// Puts the ScreenImage that starts at image[start] on the display: effect 0 draws over the
// present screen, 1 (and 12 on) clears it first, 2 to 11 run a transition from the present
// screen to the final picture over rows 1 to the image's bottom row. An image whose
// rectangle is not on an 80-column screen (a top or left of 0, a right beyond 80, top
// below bottom, left right of right) is not drawn.
void PaintScreenImage(std::span<const int16_t> image, size_t start, int16_t colorMode,
                      int16_t effectCode);

// In the rectangle, every cell with the old attribute gets the low byte of the new one.
// An old attribute outside 0 to 255 changes nothing.
void SwapScreenAttribute(int16_t top, int16_t left, int16_t bottom, int16_t right,
                         int16_t oldAttribute, int16_t newAttribute);

}  // namespace forms
