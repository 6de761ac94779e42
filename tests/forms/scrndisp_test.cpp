// Screen files and libraries shown on the headless PC: names, size and signature checks,
// rectangles from outside input, the rows by adapter and the row switch, the drop shadow,
// and the library directory.
#include "forms/scrndisp.h"

#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "primitives/rect.h"
#include "primitives/video.h"
#include "tests/forms/screen_files.h"

namespace {

using screen_test::ImageBytes;
using screen_test::LetterCells;
using screen_test::LibraryFile;
using screen_test::LibraryScreen;
using screen_test::Rect;
using screen_test::ScratchDir;
using screen_test::ScreenFile;

// Differs from the attributes the test images store, and from the shadow's 8, so a cell nothing
// has drawn on can be told from one that was.
constexpr uint8_t kBackground = 0x17;

// The screen as shown: character low byte, attribute high byte, rows 1 to `rows`.
std::vector<uint16_t> Snapshot(const host::HeadlessPc& pc, int rows) {
  // Comparing two snapshots checks characters and attributes in one step. The shift binds tighter
  // than the or, so a dot on the background becomes 0x172E.
  std::vector<uint16_t> cells;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= 80; ++c)
      cells.push_back(static_cast<uint16_t>(pc.Char(r, c) | pc.Attr(r, c) << 8));
  return cells;
}

// Fills the screen with dots in the background attribute.
void FillScreen(int rows) {
  std::vector<uint16_t> cells(static_cast<size_t>(rows) * 80, '.' | kBackground << 8);
  prim::RestoreRect(1, 1, static_cast<int16_t>(rows), 80, cells);
}

// Fixture that starts each test on adapter 7 with a screen full of dots. Tests write files into
// dir_, show them through Show() and read the result back from pc_. A test that needs another
// adapter or an untouched screen calls Use() again.
class ScreenFileTest : public ::testing::Test {
 protected:
  void Use(int adapter) {
    // The old PC is destroyed before the next is built, so two do not exist at once. FillScreen
    // below takes no PC argument and therefore needs the new one in place first.
    pc_.reset();
    pc_ = std::make_unique<host::HeadlessPc>(adapter);
    FillScreen(pc_->machine().ShownRows());
  }
  void SetUp() override { Use(7); }

  // Shows a file in color mode 0 and returns the error. The options go through the member, so a
  // test can read afterwards what the call left there. The 99 makes an error that was not set
  // stand out.
  int16_t Show(const std::string& name, int16_t options = 0) {
    showOptions = options;
    int16_t error = 99;
    forms::ShowScreenFile(name, 0, showOptions, error);
    return error;
  }
  int Rows() const { return pc_->machine().ShownRows(); }

  // Declared before pc_, so it is destroyed after it. The tests rely on its working directory when
  // they name files without a path.
  ScratchDir dir_;
  std::unique_ptr<host::HeadlessPc> pc_;
  int16_t showOptions = 0;
};

// 4 rows by 16 columns, 64 cells, so the letters wrap after Z. Free columns to the right and free
// rows below leave room for the whole shadow.
const Rect kBox{3, 5, 6, 20};

TEST_F(ScreenFileTest, NameGetsScrAddedUnlessItHoldsAPoint) {
  // LetterCells starts at A in the top left cell, so row 3, columns 5 to 8, must read ABCD.
  dir_.Write("VELMHIST.SCR", ScreenFile(0, 25, ImageBytes(kBox, LetterCells(kBox, 0x1E))));
  EXPECT_EQ(Show("VELMHIST"), forms::kScreenShown);
  EXPECT_EQ(pc_->RowText(3, 5, 8), "ABCD");
  EXPECT_EQ(pc_->Attr(3, 5), 0x1E);

  dir_.Write("FORM.DEF", ScreenFile(0, 25, ImageBytes({1, 1, 1, 2}, {'X' | 0x70 << 8, 'Y' | 0x70 << 8})));
  EXPECT_EQ(Show("FORM.DEF"), forms::kScreenShown);
  EXPECT_EQ(pc_->RowText(1, 1, 2), "XY");
  // "FORM.DEF" is not looked for as FORM.DEF.SCR, and "FORM" alone finds no FORM.SCR.
  EXPECT_EQ(Show("FORM"), forms::kScreenNotFound);
}

TEST_F(ScreenFileTest, MissingOrIncompatibleScreenLeavesDisplayAndOptions) {
  // Taken once for the whole table: no case may draw, so the screen is not refilled between them,
  // and one that did draw would make the later ones fail as well.
  const std::vector<uint16_t> before = Snapshot(*pc_, 25);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // empty: no file
    int16_t error;
  };
  // A valid image, so that cases built on it can only be refused for the header byte they change.
  const std::vector<uint8_t> good = ImageBytes(kBox, LetterCells(kBox, 0x1E));
  std::vector<uint8_t> badSignature = ScreenFile(0, 25, good);
  // Index 7 is where ScreenFile puts the 26.
  badSignature[7] = 27;
  // Data words are counted without 7 leading bytes and the trailing one: the 14-byte file holds
  // (14 - 8) / 2 = 3, one short of the two header words and the two rectangle words. The bad
  // rectangles carry no cells.
  const std::vector<Case> cases = {
      {"missing file", {}, forms::kScreenNotFound},
      {"byte 8 of 128", ScreenFile(0, 25, good, 128), forms::kScreenNotCompatible},
      {"byte 8 of 255", ScreenFile(0, 25, good, 255), forms::kScreenNotCompatible},
      {"signature not 26", badSignature, forms::kScreenNotCompatible},
      {"fewer than four data words", {0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 25, 1, 1, 0}, forms::kScreenNotCompatible},
      {"top row 0", ScreenFile(0, 25, ImageBytes({0, 1, 2, 2}, {})), forms::kScreenNotCompatible},
      {"left column 0", ScreenFile(0, 25, ImageBytes({1, 0, 2, 2}, {})), forms::kScreenNotCompatible},
      {"right column 81", ScreenFile(0, 25, ImageBytes({1, 1, 2, 81}, {})), forms::kScreenNotCompatible},
      {"top below bottom", ScreenFile(0, 25, ImageBytes({5, 1, 4, 2}, {})), forms::kScreenNotCompatible},
      {"left right of right", ScreenFile(4, 25, ImageBytes({1, 9, 2, 8}, {})), forms::kScreenNotCompatible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a case with no bytes would find the file of the case before it.
    std::filesystem::remove("S.SCR");
    if (!c.bytes.empty()) dir_.Write("S.SCR", c.bytes);
    // 1234 is a marker: a refused screen must hand it back unchanged.
    EXPECT_EQ(Show("S", 1234), c.error);
    EXPECT_EQ(showOptions, 1234);
    EXPECT_EQ(Snapshot(*pc_, 25), before);
  }
}

TEST_F(ScreenFileTest, ByteEightBelow128IsAccepted) {
  // 127 is the highest value accepted; the table above covers 128, the first one refused.
  dir_.Write("S.SCR", ScreenFile(0, 25, ImageBytes(kBox, LetterCells(kBox, 0x1E)), 127));
  EXPECT_EQ(Show("S"), forms::kScreenShown);
}

// A file of exactly 4808 data words: a one-cell image followed by unread padding.
std::vector<uint8_t> FileOfWords(int words) {
  std::vector<uint8_t> image = ImageBytes({1, 1, 1, 1}, {'Z' | 0x4F << 8});
  // Two of the words are signature with byte 8 and effect with rows, so the image gets the rest.
  // For 4808 that is 4806 words or 9612 bytes, and the file has 11 + 9612 + 1 = 9624 bytes.
  image.resize(static_cast<size_t>(words - 2) * 2, 0);
  return ScreenFile(0, 25, image);
}

TEST_F(ScreenFileTest, AtMost4808DataWords) {
  dir_.Write("BIG.SCR", FileOfWords(4808));
  // Checks the test file itself: the limit is only tested if the file has exactly 4808 words
  // between its 7 leading bytes and the last one.
  ASSERT_EQ(std::filesystem::file_size("BIG.SCR"), 8u + 2 * 4808);
  EXPECT_EQ(Show("BIG"), forms::kScreenShown);
  EXPECT_EQ(pc_->Char(1, 1), 'Z');
  dir_.Write("BIGGER.SCR", FileOfWords(4809));
  EXPECT_EQ(Show("BIGGER"), forms::kScreenNotCompatible);
}

TEST_F(ScreenFileTest, StreamThatRunsOutStopsAtItsEnd) {
  // Two full rows asked for, three cells given: the rest of the rectangle keeps its cells.
  dir_.Write("S.SCR", ScreenFile(0, 25, ImageBytes({2, 1, 3, 80}, LetterCells({1, 1, 1, 3}, 0x2F))));
  // The rectangle covers 160 cells and the stream ends after 3, so the other 157 must keep both
  // dot and background attribute.
  EXPECT_EQ(Show("S", -2), forms::kScreenShown);
  EXPECT_EQ(pc_->RowText(2, 1, 5), "ABC..");
  EXPECT_EQ(pc_->Attr(2, 4), kBackground);
  EXPECT_EQ(pc_->RowText(3, 1, 80), std::string(80, '.'));
}

TEST_F(ScreenFileTest, RowsAvailableByAdapter) {
  struct Case {
    const char* what;
    int adapter, rowsByte, bottom;
    int16_t error;
    int rowsAfter;
  };
  // The rows byte is what the screen asks for, bottom the row its image ends on, rowsAfter what
  // the display has afterwards. A request between two row counts goes up: 30 gives 43 on VGA. A
  // request for 50 on EGA gives 43, so an image ending on 43 fits and one ending on 44 does not.
  const Case cases[] = {
      {"CGA, bottom row 26", 3, 25, 26, forms::kScreenDoesNotFit, 25},
      {"CGA ignores the rows byte", 3, 0, 25, forms::kScreenShown, 25},
      {"CGA, a 43-row screen ending on 25", 3, 43, 25, forms::kScreenShown, 25},
      {"VGA, 43 rows ending on 43", 7, 43, 43, forms::kScreenShown, 43},
      {"VGA, 50 rows ending on 50", 11, 50, 50, forms::kScreenShown, 50},
      {"VGA, rows byte 0", 6, 0, 1, forms::kScreenDoesNotFit, 25},
      {"EGA, rows byte 0", 4, 0, 1, forms::kScreenDoesNotFit, 25},
      {"EGA, 50 asked, ending on 43", 5, 50, 43, forms::kScreenShown, 43},
      {"EGA, 50 asked, ending on 44", 4, 50, 44, forms::kScreenDoesNotFit, 25},
      {"VGA, 30 asked, switched to 43", 7, 30, 30, forms::kScreenShown, 43},
      {"Hercules, bottom row 25", 8, 25, 25, forms::kScreenShown, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have switched the rows, so each one starts on a new PC.
    Use(c.adapter);
    // A single row at the bottom edge: whether it fits depends on that row alone.
    const Rect r{c.bottom, 1, c.bottom, 4};
    dir_.Write("S.SCR", ScreenFile(0, c.rowsByte, ImageBytes(r, LetterCells(r, 0x1E))));
    EXPECT_EQ(Show("S", 77), c.error);
    EXPECT_EQ(Rows(), c.rowsAfter);
    if (c.error == forms::kScreenShown) {
      EXPECT_EQ(pc_->RowText(c.bottom, 1, 4), "ABCD");
      // With effect 0 only the rows byte shows up, in the high byte. It is the value from the
      // file, not the rows in use: 50 asked on EGA gives 12800 although 43 rows are shown.
      EXPECT_EQ(showOptions, c.rowsByte << 8);
    } else {
      EXPECT_EQ(showOptions, 77);
      EXPECT_EQ(pc_->RowText(1, 1, 3), "...");
    }
  }
}

TEST_F(ScreenFileTest, RowSwitchOnlyWhenShortOrForced) {
  ASSERT_TRUE(pc_->machine().SetRows(50));
  // The fixture filled only the 25 rows there were, so rows 26 to 50 need their dots before row 40
  // can prove that nothing was cleared.
  FillScreen(50);
  dir_.Write("S.SCR", ScreenFile(0, 25, ImageBytes(kBox, LetterCells(kBox, 0x1E))));
  EXPECT_EQ(Show("S"), forms::kScreenShown);
  EXPECT_EQ(Rows(), 50);  // enough rows already: kept, the screen not cleared
  EXPECT_EQ(pc_->Char(40, 1), '.');
  for (int16_t force : {forms::kShowForceRows, forms::kShowForceRowsNoShadow}) {
    // The forced show before this one left 25 rows, so the display has to go back to 50 for the
    // switch to be visible.
    ASSERT_TRUE(pc_->machine().SetRows(50));
    EXPECT_EQ(Show("S", force), forms::kScreenShown);
    EXPECT_EQ(Rows(), 25);
  }
}

TEST_F(ScreenFileTest, ShowOptionsHoldsEffectAndRows) {
  dir_.Write("S.SCR", ScreenFile(5, 25, ImageBytes(kBox, LetterCells(kBox, 0x1E))));
  EXPECT_EQ(Show("S"), forms::kScreenShown);
  // Effect in the low byte, rows in the high byte: 5 + 25 * 256 = 6405.
  EXPECT_EQ(showOptions, 6405);
}

// Attribute 8 where the shadow falls, characters kept; everything else as before.
TEST_F(ScreenFileTest, DropShadowAndItsClipping) {
  struct Case {
    const char* what;
    Rect rect;
    int16_t options;
    bool right, below;
  };
  // The right shadow needs two free columns: at right column 79 only column 80 is left, and it is
  // dropped entirely rather than drawn one column wide. An image ending on row 25 has no row below
  // it but keeps its right shadow.
  const Case cases[] = {
      {"right and below", {3, 5, 6, 20}, 0, true, true},
      {"no shadow asked", {3, 5, 6, 20}, forms::kShowNoShadow, false, false},
      {"any other value: shadow", {3, 5, 6, 20}, 5, true, true},
      {"right column 79", {3, 5, 6, 79}, 0, false, true},
      {"right column 80", {3, 5, 6, 80}, 0, false, true},
      {"ends on the last row", {20, 5, 25, 20}, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new screen, since the shadow of the previous case would still be there.
    Use(7);
    const Rect r = c.rect;
    dir_.Write("S.SCR", ScreenFile(0, 25, ImageBytes(r, LetterCells(r, 0x1E))));
    ASSERT_EQ(Show("S", c.options), forms::kScreenShown);
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const bool inImage = row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
        // The shadow is shifted one row down and two columns right. For the box 3,5 to 6,20 it
        // covers rows 4 to 7 of columns 21 and 22, and row 7 from column 7 to 20.
        const bool rightShadow = c.right && row >= r.top + 1 && row <= r.bottom + 1 &&
                                 (col == r.right + 1 || col == r.right + 2);
        const bool belowShadow = c.below && row == r.bottom + 1 && col >= r.left + 2 && col <= r.right;
        if (inImage) continue;
        ASSERT_EQ(pc_->Char(row, col), '.') << row << "," << col;
        ASSERT_EQ(pc_->Attr(row, col), rightShadow || belowShadow ? 8 : kBackground)
            << row << "," << col;
      }
    }
  }
}

TEST_F(ScreenFileTest, ColorModeChangesStoredAttributes) {
  dir_.Write("S.SCR", ScreenFile(0, 25, ImageBytes({1, 1, 1, 2}, {'A' | 0x1E << 8, 'B' | 0x10 << 8})));
  // Called directly because Show() passes color mode 0. In mode 3 bright yellow on blue, 0x1E,
  // becomes bright white on black, 0x0F, while black on blue, 0x10, becomes black on white, 0x70.
  showOptions = -2;
  int16_t error = 0;
  forms::ShowScreenFile("S", 3, showOptions, error);
  ASSERT_EQ(error, forms::kScreenShown);
  EXPECT_EQ(pc_->Attr(1, 1), 0x0F);
  EXPECT_EQ(pc_->Attr(1, 2), 0x70);
}

// --- Libraries -------------------------------------------------------------------------

std::vector<LibraryScreen> SampleScreens() {
  // Three kinds of name: shorter than eight and NUL-padded, stored with its own trailing blanks,
  // and filling all eight bytes. The images take 6, 8 and 4 words and follow a directory that ends
  // at word 28, so the library has 46 words.
  const Rect a{2, 2, 2, 5}, b{10, 1, 11, 3};
  return {{"MAIN", 0, 25, ImageBytes(a, LetterCells(a, 0x1E, 'M'))},
          {"EDIT  ", 5, 25, ImageBytes(b, LetterCells(b, 0x4F, 'E'))},
          {"TALLSCRN", 0, 43, ImageBytes({40, 1, 40, 2}, LetterCells({1, 1, 1, 2}, 0x70, 'T'))}};
}

std::vector<int16_t> Loaded(const std::vector<uint8_t>& file) {
  // Drops the 7 leading bytes and the trailing one and leaves one extra zero element at the end:
  // 100 bytes give 46 words in an array of 47.
  std::vector<int16_t> words((file.size() - 8) / 2 + 1, 0);
  for (size_t i = 0; i + 1 < words.size(); ++i)
    words[i] = static_cast<int16_t>(file[7 + 2 * i] | file[8 + 2 * i] << 8);
  return words;
}

TEST(ScreenLibraryNames, LookUps) {
  const std::vector<int16_t> lib = Loaded(LibraryFile(SampleScreens()));
  struct Case {
    const char* name;
    int16_t entry;
  };
  const Case cases[] = {
      {"MAIN", 1},           // four letters against four letters and four NULs
      {"MAIN SCREEN", 1},    // a blank where the stored name has its NUL
      {"MAINX", 0},          {"MAI", 0},
      {"main", 0},           // no case folding here
      {"EDIT", 0},           // stored with trailing blanks: those must be given
      {"EDIT  ", 2},         {"TALLSCRN", 3},
      {"TALLSCRNEXTRA", 3},  // only the first eight characters count
      {"", 0},
  };
  // Entries count from 1, which leaves 0 free to mean not found.
  for (const Case& c : cases) EXPECT_EQ(forms::FindLibraryScreen(c.name, lib), c.entry) << c.name;
  EXPECT_EQ(forms::LibraryScreenName(1, lib), "MAIN");
  // The name comes back without its trailing blanks, so it does not work as a key for the same
  // entry: looking up EDIT gives 0 above.
  EXPECT_EQ(forms::LibraryScreenName(2, lib), "EDIT");
  EXPECT_EQ(forms::LibraryScreenName(3, lib), "TALLSCRN");
  EXPECT_EQ(forms::LibraryScreenName(0, lib), "");
  EXPECT_EQ(forms::LibraryScreenName(4, lib), "");
}

TEST(ScreenLibraryNames, DirectoryBeyondTheArrayIsNotRead) {
  std::vector<int16_t> lib = Loaded(LibraryFile(SampleScreens()));
  lib[0] = 30000;  // a count far beyond the entries the array holds
  EXPECT_EQ(forms::FindLibraryScreen("NOSUCH", lib), 0);
  // 2000 is below the claimed count, so the count alone would let it through. The entry would
  // start at word 7 + 7 * 1999 = 14000, far past the 47 elements.
  EXPECT_EQ(forms::LibraryScreenName(2000, lib), "");
  EXPECT_EQ(forms::FindLibraryScreen("X", std::vector<int16_t>{}), 0);
}

class ScreenLibraryTest : public ScreenFileTest {};

TEST_F(ScreenLibraryTest, FromTheFile) {
  dir_.Write("FORMS.QSL", LibraryFile(SampleScreens()));
  std::string library = "FORMS";
  showOptions = 0;
  int16_t error = 99;
  // The library name is changed in place, gaining its extension, and the key is trimmed and
  // upper-cased before the search.
  forms::ShowLibraryScreen(library, "  edit ", 0, showOptions, error);
  EXPECT_EQ(library, "FORMS.QSL");
  // The key is cut and NUL-padded, so the entry stored with blanks is not found.
  EXPECT_EQ(error, forms::kScreenNotFound);
  library = "FORMS";
  forms::ShowLibraryScreen(library, " main", 0, showOptions, error);
  EXPECT_EQ(error, forms::kScreenShown);
  EXPECT_EQ(pc_->RowText(2, 2, 5), "MNOP");
  EXPECT_EQ(showOptions, 25 << 8);
  // The library name now carries .QSL from the call before and must still find the file.
  forms::ShowLibraryScreen(library, "tallscrn", 0, showOptions, error);
  EXPECT_EQ(error, forms::kScreenShown);
  EXPECT_EQ(Rows(), 43);
  EXPECT_EQ(pc_->RowText(40, 1, 2), "TU");
}

TEST_F(ScreenLibraryTest, LoadedWhole) {
  dir_.Write("FORMS.QSL", LibraryFile(SampleScreens()));
  std::string library = "FORMS";
  const int16_t words = forms::ScreenLibraryWords(library);
  EXPECT_EQ(library, "FORMS.QSL");
  EXPECT_EQ(words, static_cast<int16_t>((std::filesystem::file_size("FORMS.QSL") - 8) / 2));

  // One element short: the array must hold the library's words plus one.
  std::vector<int16_t> tooSmall(static_cast<size_t>(words), 0);
  int16_t error = 99;
  forms::LoadScreenLibrary(library, tooSmall, error);
  EXPECT_EQ(error, forms::kLibraryBad);

  std::vector<int16_t> lib(static_cast<size_t>(words) + 1, 0);
  forms::LoadScreenLibrary(library, lib, error);
  ASSERT_EQ(error, 0);
  std::string name = "  tallScrn  ";
  forms::ShowLoadedLibraryScreen(name, lib, 0, showOptions, error);
  // The caller's name is rewritten to the form that was searched for, trimmed and in capitals.
  EXPECT_EQ(name, "TALLSCRN");
  EXPECT_EQ(error, forms::kScreenShown);
  EXPECT_EQ(showOptions, 43 << 8);
  EXPECT_EQ(Rows(), 43);
  EXPECT_EQ(pc_->RowText(40, 1, 2), "TU");
  name = "nothing";
  forms::ShowLoadedLibraryScreen(name, lib, 0, showOptions, error);
  EXPECT_EQ(error, forms::kScreenNotFound);
}

TEST_F(ScreenLibraryTest, DamagedLibrariesAreRefused) {
  const std::vector<uint8_t> good = LibraryFile(SampleScreens());
  // Takes the bytes by value, so good stays intact for the next case. Word 0 starts at byte 7;
  // words 0 and 1 are count and signature, 7 and 8 the first entry's offset and length.
  auto patchWord = [](std::vector<uint8_t> b, size_t word, uint16_t value) {
    b[7 + 2 * word] = static_cast<uint8_t>(value & 0xFF);
    b[8 + 2 * word] = static_cast<uint8_t>(value >> 8);
    return b;
  };
  // The three errors are those of showing from the file, of loading the library, and of showing
  // from the loaded array. The last is checked only when loading gave 0. Loading accepts a bad
  // directory entry; it is refused when that screen is shown.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int16_t fileError, loadError, loadedError;
  };
  // A count beyond the directory leaves the entries that are there usable.
  const std::vector<Case> cases = {
      {"missing", {}, -1, -1, -1},
      {"signature 25", patchWord(good, 1, 25), -1, -1, -1},
      {"count beyond the file", patchWord(good, 0, 500), 0, 0, 0},
      {"negative count", patchWord(good, 0, 0xFFFF), 1, 0, 1},
      {"offset beyond the file", patchWord(good, 7, 9000), -1, 0, -1},
      {"length beyond the file", patchWord(good, 8, 9000), -1, 0, -1},
      {"length below two words", patchWord(good, 8, 1), -1, 0, -1},
      {"negative offset", patchWord(good, 7, 0xFFF0), -1, 0, -1},
      {"too short for a library", {1, 2, 3, 4, 5, 6, 7, 1, 0}, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(7);
    const std::vector<uint16_t> before = Snapshot(*pc_, 25);
    std::filesystem::remove("BAD.QSL");
    if (!c.bytes.empty()) dir_.Write("BAD.QSL", c.bytes);
    std::string library = "BAD";
    int16_t error = 99;
    // A marker value, which must survive every refused call.
    showOptions = 55;
    forms::ShowLibraryScreen(library, "MAIN", 0, showOptions, error);
    EXPECT_EQ(error, c.fileError);
    if (error != 0) {
      EXPECT_EQ(showOptions, 55);
      EXPECT_EQ(Snapshot(*pc_, 25), before);
    }

    // Far larger than the 46 words of the library, yet smaller than the patched 9000, so those
    // offsets and lengths lie beyond the array too.
    std::vector<int16_t> lib(8000, 0);
    library = "BAD";
    forms::LoadScreenLibrary(library, lib, error);
    EXPECT_EQ(error, c.loadError);
    if (error == 0) {
      // The call from the file may have drawn MAIN. The new screen gets the same dots, so the
      // earlier snapshot still serves for comparison.
      Use(7);
      std::string name = "MAIN";
      showOptions = 55;
      forms::ShowLoadedLibraryScreen(name, lib, 0, showOptions, error);
      EXPECT_EQ(error, c.loadedError);
      if (error != 0) {
        EXPECT_EQ(showOptions, 55);
        EXPECT_EQ(Snapshot(*pc_, 25), before);
      }
    }
  }
}

TEST_F(ScreenLibraryTest, LibraryScreenWithBadRectangleIsNotCompatible) {
  std::vector<LibraryScreen> screens = SampleScreens();
  // Only a rectangle, two words long: that is the shortest length not refused as too short, so the
  // top row 0 is what gets it rejected.
  screens[0].image = ImageBytes({0, 1, 2, 2}, {});
  dir_.Write("L.QSL", LibraryFile(screens));
  std::string library = "L";
  int16_t error = 0;
  forms::ShowLibraryScreen(library, "MAIN", 0, showOptions, error);
  EXPECT_EQ(error, forms::kScreenNotCompatible);
  std::vector<int16_t> lib(static_cast<size_t>(forms::ScreenLibraryWords(library)) + 1, 0);
  forms::LoadScreenLibrary(library, lib, error);
  ASSERT_EQ(error, 0);
  std::string name = "MAIN";
  forms::ShowLoadedLibraryScreen(name, lib, 0, showOptions, error);
  EXPECT_EQ(error, forms::kScreenNotCompatible);
}

TEST_F(ScreenLibraryTest, LibraryScreenThatDoesNotFit) {
  // Adapter 3 stays at 25 rows, while the image of TALLSCRN sits on row 40.
  Use(3);
  dir_.Write("L.QSL", LibraryFile(SampleScreens()));
  std::string library = "L";
  int16_t error = 0;
  forms::ShowLibraryScreen(library, "TALLSCRN", 0, showOptions, error);
  EXPECT_EQ(error, forms::kScreenDoesNotFit);
  EXPECT_EQ(Rows(), 25);
}

}  // namespace
