// Packed screen images: the cell stream, runs, attribute modes, clipping, expanding into a
// page buffer, and loading image files.
#include "primitives/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/dos/files.h"
#include "platform/host/headless_host.h"
#include "primitives/dosfile.h"
#include "primitives/mouse.h"
#include "primitives/video.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Text memory of the colour adapter, where page 0 begins.
constexpr uint16_t kColourSegment = 0xB800;
// ExpectUntouchedBut compares against this value, so no test may draw the same character with the
// same attribute.
constexpr uint16_t kUntouched = 0x2E5F;  // '_' on green: a cell no image wrote

class ImageTest : public ::testing::Test {
 protected:
  // Fills all 4096 bytes of both pages, not just the 4000 that 25 rows of 80 cells take, so that a
  // write behind the last row also shows.
  ImageTest() {
    prim::ResetVideoState();
    for (int page = 0; page < 2; ++page)
      for (uint16_t off = 0; off < 4096; off += 2) Memory().write16(PageSeg(page), off, kUntouched);
  }
  pc::Memory& Memory() { return pc.machine().memory(); }
  // A page is 4096 bytes, which is 0x100 in segment units; page 1 begins at segment 0xB900.
  static uint16_t PageSeg(int page) { return static_cast<uint16_t>(kColourSegment + page * 0x100); }
  // Rows and columns count from 1 and a cell takes two bytes: row 2, column 5 is at 160 + 8 = 168.
  uint16_t Peek(int row, int column, int page = 0) {
    return Memory().read16(PageSeg(page), static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2));
  }
  // The character is the low byte and the attribute the high one, as in text memory: 'A' with 0x1F
  // is 0x1F41.
  static uint16_t Cell(uint8_t character, uint8_t attribute) {
    return static_cast<uint16_t>(character | attribute << 8);
  }
  // Every cell but those listed is untouched.
  void ExpectUntouchedBut(std::initializer_list<std::pair<int, int>> written, int page = 0) {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        bool listed = false;
        for (auto [r, c] : written) listed = listed || (r == row && c == column);
        if (!listed) {
          ASSERT_EQ(Peek(row, column, page), kUntouched) << row << "," << column;
        }
      }
  }

  host::HeadlessPc pc;
};

TEST_F(ImageTest, LiteralsAndARunDrawAtTheImagesPlace) {
  // The header is top, left, bottom, right. A run is 0x07, a count, then the cell, and the count
  // gives the repeats after the first: 1 draws B twice. That fills the three cells after 4 + 2 + 4
  // = 10 bytes, so the two 0x55 bytes are left unread.
  const Bytes image = {1, 1, 1, 3, 0x41, 0x1F, 0x07, 0x01, 0x42, 0x1E, 0x55, 0x55};
  EXPECT_EQ(prim::ShowPackedImage(image, prim::kImageAsStored), 10u);
  EXPECT_EQ(Peek(1, 1), Cell('A', 0x1F));
  EXPECT_EQ(Peek(1, 2), Cell('B', 0x1E));
  EXPECT_EQ(Peek(1, 3), Cell('B', 0x1E));
  ExpectUntouchedBut({{1, 1}, {1, 2}, {1, 3}});
}

TEST_F(ImageTest, ABellIsARunOfCountZero) {
  // Since 0x07 introduces a run, the bell character cannot be stored as a literal. It is packed as
  // 07 00 and then its own cell, which draws it once, and the literal after it is read normally.
  const Bytes image = {10, 40, 10, 41, 0x07, 0x00, 0x07, 0x70, 'z', 0x07};
  EXPECT_EQ(prim::ShowPackedImage(image, prim::kImageAsStored), image.size());
  EXPECT_EQ(Peek(10, 40), Cell(0x07, 0x70));
  EXPECT_EQ(Peek(10, 41), Cell('z', 0x07));
}

TEST_F(ImageTest, ARunCrossesTheRowEndAndIsCutAtTheLastCell) {
  // Rows 2 and 3, columns 5 to 7: four x, then y and z; the second image's run of 10 is
  // cut after its two cells, and the third image follows right after it.
  const Bytes images = {2, 5, 3, 7, 0x07, 3, 'x', 0x1F, 'y', 0x2F, 'z', 0x3F,
                        5, 1, 5, 2, 0x07, 10, 'r', 0x4F,
                        6, 1, 6, 1, 's', 0x5F};
  std::span<const uint8_t> rest(images);
  size_t used = prim::ShowPackedImage(rest, prim::kImageAsStored);
  // The header, one run and two literals take 4 + 4 + 2 + 2 = 12 bytes. The returned count is what
  // lets a caller step to the next image in the same block.
  EXPECT_EQ(used, 12u);
  used = prim::ShowPackedImage(rest.subspan(12), prim::kImageAsStored);
  // The cut run still counts with all its four bytes, so the third image is found at offset 12 + 8
  // = 20.
  EXPECT_EQ(used, 8u);
  EXPECT_EQ(prim::ShowPackedImage(rest.subspan(20), prim::kImageAsStored), 6u);
  EXPECT_EQ(pc.RowText(2, 5, 7), "xxx");
  EXPECT_EQ(pc.RowText(3, 5, 7), "xyz");
  EXPECT_EQ(pc.Attr(3, 5), 0x1F);
  EXPECT_EQ(pc.Attr(3, 7), 0x3F);
  EXPECT_EQ(pc.RowText(5, 1, 2), "rr");
  EXPECT_EQ(Peek(6, 1), Cell('s', 0x5F));
  ExpectUntouchedBut({{2, 5}, {2, 6}, {2, 7}, {3, 5}, {3, 6}, {3, 7}, {5, 1}, {5, 2}, {6, 1}});
}

TEST_F(ImageTest, AttributeModes) {
  struct Case {
    int16_t mode;
    uint8_t stored, drawn;
  };
  // Mode 1 drops the colours but keeps the blink and intensity bits: 0x9C becomes 0x8F. Modes 3
  // and 4 choose by the stored attribute, so mode 3 turns 0x10 into reverse 0x70 but 0x1E into
  // 0x0F. The unknown modes 7 and -1 draw the attribute as stored.
  const Case cases[] = {
      {0, 0x1E, 0x1E}, {1, 0x1E, 0x0F}, {1, 0x9C, 0x8F}, {2, 0x1E, 0x78},
      {3, 0x10, 0x70}, {3, 0x1E, 0x0F}, {4, 0x17, 0x07}, {4, 0x1E, 0x78},
      {7, 0x1E, 0x1E}, {-1, 0x9C, 0x9C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " attribute " << int{c.stored});
    // A literal, then a run of three: every repeat is drawn like the first cell.
    const Bytes image = {4, 1, 4, 4, 'L', c.stored, 0x07, 2, 'R', c.stored};
    prim::ShowPackedImage(image, c.mode);
    EXPECT_EQ(Peek(4, 1), Cell('L', c.drawn));
    for (int column = 2; column <= 4; ++column) EXPECT_EQ(Peek(4, column), Cell('R', c.drawn));
  }
}

TEST_F(ImageTest, AStreamEndingEarlyLeavesTheRemainingCells) {
  // Only complete items count as used: after the header and one cell, a lone byte or a run lacking
  // part of its cell leaves the count at 6. A header of fewer than four bytes counts as 0, while
  // an inverted rectangle uses its header and draws nothing.
  struct Case {
    const char* name;
    Bytes image;
    size_t used;
    int drawn;  // cells of row 1 drawn, from column 1
  };
  const Case cases[] = {
      {"header only", {1, 1, 1, 5}, 4, 0},
      {"short header", {1, 1, 1}, 0, 0},
      {"nothing", {}, 0, 0},
      {"two cells of five", {1, 1, 1, 5, 'a', 7, 'b', 7}, 8, 2},
      {"a lone trailing byte", {1, 1, 1, 5, 'a', 7, 'b'}, 6, 1},
      {"a run without its cell", {1, 1, 1, 5, 'a', 7, 0x07, 3}, 6, 1},
      {"a run with half a cell", {1, 1, 1, 5, 'a', 7, 0x07, 3, 'b'}, 6, 1},
      {"inverted rectangle", {1, 5, 1, 1, 'a', 7}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(prim::ShowPackedImage(c.image, prim::kImageAsStored), c.used);
    for (int column = 1; column <= 5; ++column) {
      if (column > c.drawn) {
        EXPECT_EQ(Peek(1, column), kUntouched) << column;
      } else {
        EXPECT_NE(Peek(1, column), kUntouched) << column;
      }
    }
    ExpectUntouchedBut({{1, 1}, {1, 2}});
    // No case draws more than two cells, so restoring these two gives the next case a clean row.
    Memory().write16(kColourSegment, 0, kUntouched);
    Memory().write16(kColourSegment, 2, kUntouched);
  }
}

TEST_F(ImageTest, ImagesReachingOffTheScreenAreClipped) {
  // Rows 24 to 27, columns 79 to 82, all 'q': a run of 16 cells.
  const Bytes image = {24, 79, 27, 82, 0x07, 15, 'q', 0x4E};
  // Without clipping, row 25, column 81 would land at byte 4000, the start of this gap, and row
  // 26, column 79 at 4156, already inside page 1. Row 24, column 81 would be the first cell of row
  // 25. The checks below cover each of these places.
  std::vector<uint8_t> gap;  // the bytes between the end of page 0 and page 1
  for (uint16_t off = 4000; off < 4096; ++off) gap.push_back(Memory().read8(kColourSegment, off));
  // Cells off the screen are still taken from the stream, otherwise the visible ones after them
  // would shift; the whole image therefore counts as used.
  EXPECT_EQ(prim::ShowPackedImage(image, prim::kImageAsStored), image.size());
  for (auto [row, column] : {std::pair{24, 79}, {24, 80}, {25, 79}, {25, 80}})
    EXPECT_EQ(Peek(row, column), Cell('q', 0x4E));
  ExpectUntouchedBut({{24, 79}, {24, 80}, {25, 79}, {25, 80}});
  for (uint16_t off = 4000; off < 4096; ++off)
    ASSERT_EQ(Memory().read8(kColourSegment, off), gap[off - 4000]) << off;
  ExpectUntouchedBut({}, 1);
  // Row 0 and column 0 lie off the screen too.
  prim::ShowPackedImage(Bytes{0, 0, 1, 1, 0x07, 3, 'w', 0x07}, prim::kImageAsStored);
  // Of the four cells in this rectangle only the last one, row 1, column 1, is on the screen.
  EXPECT_EQ(Peek(1, 1), Cell('w', 0x07));
  ExpectUntouchedBut({{1, 1}, {24, 79}, {24, 80}, {25, 79}, {25, 80}});
}

TEST_F(ImageTest, ShowingDrawsOnTheActivePageAndShowsThePointerAgain) {
  int16_t status = 0;
  prim::MouseReset(status);
  prim::MouseShow();
  pc.machine().video().SetActivePage(1);
  // The image must follow the active page: page 1 gets the cell and page 0 stays as it was.
  prim::ShowPackedImage(Bytes{3, 3, 3, 3, 'p', 0x1F}, prim::kImageAsStored);
  EXPECT_EQ(Peek(3, 3, 1), Cell('p', 0x1F));
  ExpectUntouchedBut({});
  // The reset and one show bring the counter to 0. It must be there again after drawing; a hide
  // without its matching show would leave it below.
  EXPECT_EQ(pc.machine().mouse().Visibility(), 0);
}

TEST_F(ImageTest, UnpackingWritesAtTheCellsPlacesInTheBuffer) {
  // Rows 2 to 3, columns 5 to 6 of an 80-column mode.
  const Bytes image = {2, 5, 3, 6, 'a', 0x1E, 'b', 0x1E, 'c', 0x1E, 'd', 0x1E};
  // The buffer is indexed in cells, not bytes: row 2, column 5 is byte 168 and so element 84, and
  // row 3 is 80 elements on, at 164.
  std::vector<uint16_t> page(2000, 0xEEEE);
  EXPECT_EQ(prim::UnpackImageToBuffer(image, page, prim::kImageNormal), image.size());
  EXPECT_EQ(page[84], Cell('a', 0x0F)) << "byte 160 + 2 x (5 - 1)";
  EXPECT_EQ(page[85], Cell('b', 0x0F));
  EXPECT_EQ(page[164], Cell('c', 0x0F));
  EXPECT_EQ(page[165], Cell('d', 0x0F));
  for (size_t i = 0; i < page.size(); ++i) {
    if (i != 84 && i != 85 && i != 164 && i != 165) {
      ASSERT_EQ(page[i], 0xEEEE) << i;
    }
  }
  ExpectUntouchedBut({});
  EXPECT_EQ(prim::Video().videoSegment, 0) << "the video state is left as it was";

  // A buffer that ends inside the image takes the cells that fit.
  std::vector<uint16_t> shortPage(165, 0xEEEE);
  prim::UnpackImageToBuffer(image, shortPage, prim::kImageAsStored);
  EXPECT_EQ(shortPage[84], Cell('a', 0x1E));
  EXPECT_EQ(shortPage[164], Cell('c', 0x1E));
  // A column beyond the row's end is not written into the next row's place.
  std::vector<uint16_t> wide(2000, 0xEEEE);
  // Column 81 of row 1 would be element 80, which belongs to row 2, column 1.
  prim::UnpackImageToBuffer(Bytes{1, 80, 1, 81, 'e', 7, 'f', 7}, wide, prim::kImageAsStored);
  EXPECT_EQ(wide[79], Cell('e', 7));
  EXPECT_EQ(wide[80], 0xEEEE);
}

// Image files in a directory of their own, the current directory for the test.
class ImageFileTest : public ImageTest {
 protected:
  ImageFileTest() {
    // The process id keeps test programs running at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("image_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // Must be taken before the change of directory, as the destructor returns here.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // The order matters: the hook goes before closing so that no injected error interferes, and the
  // files are closed and the directory left before it is removed.
  ~ImageFileTest() override {
    dos::Files().injectErrno = nullptr;
    dos::Files().CloseAll();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir_, old_;
};

TEST_F(ImageFileTest, LoadingSkipsTheFirstSevenBytesAndReadsTheRest) {
  const Bytes file = {'S', 'C', 'R', 0, 0, 0, 0, 1, 1, 1, 2, 'o', 0x1F, 'k', 0x1F};
  const Bytes image(file.begin() + 7, file.end());
  Write("LOGO.SCR", file);
  // The 0xCC filling shows that nothing is written behind the eight image bytes, and the error
  // number set to 99 shows that success really clears it.
  Bytes buffer(100, 0xCC);
  prim::SetIoErrorNumber(99);
  EXPECT_EQ(prim::LoadImageFile("logo.scr", buffer), image.size());
  EXPECT_EQ(prim::GetIoErrorNumber(), 0);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin()));
  EXPECT_EQ(buffer[image.size()], 0xCC);
  EXPECT_EQ(dos::Files().OpenFiles(), 0);
  // What was loaded is a packed image as it stands, header included, and can be drawn without
  // further work.
  prim::ShowPackedImage(std::span(buffer).first(image.size()), prim::kImageAsStored);
  EXPECT_EQ(pc.RowText(1, 1, 2), "ok");
}

TEST_F(ImageFileTest, LoadingReadsNoMoreThanTheBufferHolds) {
  Bytes file(7 + 50, 0x41);
  Write("BIG.SCR", file);
  Bytes buffer(20, 0);
  // Fifty image bytes are waiting but only ten may be taken. The buffer behind the span is larger,
  // so element 10 acts as a guard against one byte too many, and the cut is not an error.
  EXPECT_EQ(prim::LoadImageFile("BIG.SCR", std::span(buffer).first(10)), 10u);
  EXPECT_EQ(buffer[9], 0x41);
  EXPECT_EQ(buffer[10], 0);
  EXPECT_EQ(prim::GetIoErrorNumber(), 0);
  EXPECT_EQ(dos::Files().OpenFiles(), 0);
}

TEST_F(ImageFileTest, ShortMissingAndBadlyNamedFiles) {
  struct Case {
    const char* name;
    std::string file;
    int16_t error;
  };
  Write("SEVEN.SCR", Bytes(7, 1));
  Write("THREE.SCR", Bytes(3, 1));
  Write("EMPTY.SCR", Bytes{});
  // A file with nothing after its first seven bytes loads 0 bytes without an error. The bad names
  // also return 0, so a caller needs the error number to tell an empty image from a failure.
  const Case cases[] = {
      {"seven bytes", "SEVEN.SCR", 0},
      {"three bytes", "THREE.SCR", 0},
      {"empty", "EMPTY.SCR", 0},
      {"missing", "NONE.SCR", prim::kIoFileNotFound},
      {"empty name", "", 64},
      {"65 characters", std::string(65, 'N'), 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes buffer(16, 0xCC);
    EXPECT_EQ(prim::LoadImageFile(c.file, buffer), 0u);
    EXPECT_EQ(prim::GetIoErrorNumber(), c.error);
    EXPECT_EQ(buffer, Bytes(16, 0xCC));
    EXPECT_EQ(dos::Files().OpenFiles(), 0);
  }
}

TEST_F(ImageFileTest, FailingSeekOrReadStillClosesTheFile) {
  Write("DISK.SCR", Bytes(7 + 8, 0x42));
  // Loading seeks over the start of the file and then reads, so each step fails once after the
  // open has worked. Either way the handle must be given back, or repeated failures would use up
  // the handles.
  for (dos::HostCall failing : {dos::HostCall::kSeek, dos::HostCall::kRead}) {
    SCOPED_TRACE(static_cast<int>(failing));
    dos::Files().injectErrno = [failing](dos::HostCall call) { return call == failing ? EIO : 0; };
    Bytes buffer(16, 0);
    prim::LoadImageFile("DISK.SCR", buffer);
    EXPECT_NE(prim::GetIoErrorNumber(), 0);
    dos::Files().injectErrno = nullptr;
    EXPECT_EQ(dos::Files().OpenFiles(), 0);
  }
}

}  // namespace
