// Packed screen images: a run-length encoded copy of a rectangle of the text screen, drawn
// back at its own place with one of five attribute modes, expanded into a buffer laid out
// like a screen page, or loaded from an image file. Images are made outside the system.
//
// PackedScreenImage (bytes):
//   offset  size  field
//   0       1     top row, 1-based
//   1       1     left column, 1-based
//   2       1     bottom row, 1-based, inclusive
//   3       1     right column, 1-based, inclusive
//   4       ...   cell stream of two-byte units, mapped onto the rectangle row by row:
//                 literal cell   character (not 07h), attribute
//                 run            07h, count n, then one cell unit: that cell n + 1 times
//                 (a bell character is stored as a run of count 0)
// A run continues across the end of a row; the stream ends when the rectangle is full, and
// a run reaching past the last cell is cut there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace prim {

constexpr uint8_t kPackedRunMark = 0x07;
constexpr size_t kPackedHeaderSize = 4;
// The bytes of an image file before its image; they are skipped unread.
constexpr uint32_t kImageFileSkip = 7;
// The most bytes LoadImageFile reads.
constexpr size_t kImageFileMaxRead = 65535;

// Attribute modes, applied to each drawn cell's attribute; any other value draws as stored.
constexpr int16_t kImageAsStored = 0;
constexpr int16_t kImageNormal = 1;         // background 0, foreground bits 0-2 set
constexpr int16_t kImageReverse = 2;        // background 7, foreground bits 0-2 cleared
constexpr int16_t kImageReverseIfDark = 3;  // foreground 0: reverse; else normal
constexpr int16_t kImageNormalIfWhite = 4;  // foreground 7: background 0; else reverse

// Every image routine takes the image as its bytes from the header on; the span's end is
// where the stream ends. A stream that ends before the rectangle is full stops there and
// leaves the remaining cells as they were; cells off the screen (or outside the buffer) are
// skipped. Each returns the number of image bytes used, header included (0 when the span is
// shorter than the header), which is where a following image would start.

// Draws the image at its own rectangle on the active page (mouse pointer hidden meanwhile).
size_t ShowPackedImage(std::span<const uint8_t> image, int16_t mode);

// Expands the image into `buffer` as if it were page 0 of video memory: the cell of row r,
// column c (1-based) at index (r - 1) x columns + (c - 1), columns those of the current
// mode. Cells outside the image's rectangle are left as they were; no retrace wait.
size_t UnpackImageToBuffer(std::span<const uint8_t> image, std::span<uint16_t> buffer,
                           int16_t mode);

// Reads the file named into `buffer`, skipping its first 7 bytes: at most buffer.size() and
// at most 65535 bytes. Returns the number of bytes read; failures set IoErrorNumber. The
// file is closed on every path.
size_t LoadImageFile(const std::string& name, std::span<uint8_t> buffer);

// The drawing step shared by the two above: onto the active page when `pageBuffer` is
// empty, else into the buffer.
size_t DrawPackedImage(std::span<const uint8_t> image, int16_t mode,
                       std::optional<std::span<uint16_t>> pageBuffer = std::nullopt);

// The reading position and the pending run of one drawing.
struct PackedCellReader {
  std::span<const uint8_t> stream;  // the cell stream, after the header
  size_t position = 0;              // next unread byte of `stream`
  uint8_t pendingRun = 0;           // repeats of `lastCell` still to deliver
  uint16_t lastCell = 0;            // character low byte, attribute high byte
};

// Delivers the next cell of the stream into `cell`; false when the stream has ended (no
// whole unit left), `cell` then unchanged.
bool NextPackedCell(PackedCellReader& reader, uint16_t& cell);

}  // namespace prim
