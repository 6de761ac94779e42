// Packed screen images: decoding the cell stream, the five attribute modes, drawing onto
// the active page or into a buffer laid out like a page, and loading an image file.
#include "primitives/image.h"

#include <algorithm>

#include "platform/dos/files.h"
#include "primitives/dosfile.h"
#include "primitives/mouse.h"
#include "primitives/screen_page.h"
#include "primitives/video.h"

namespace prim {
namespace {

constexpr uint8_t kForegroundLow = 0x07;  // foreground bits 0-2
constexpr uint8_t kBackground = 0x70;     // background bits 4-6
constexpr uint8_t kKeepNormal = 0x8F;     // blink, intensity and foreground bits
constexpr uint8_t kKeepReverse = 0xF8;    // everything but foreground bits 0-2

uint8_t Normal(uint8_t a) { return static_cast<uint8_t>((a & kKeepNormal) | kForegroundLow); }
uint8_t Reverse(uint8_t a) { return static_cast<uint8_t>((a | kBackground) & kKeepReverse); }

// Each mode gives the same result applied twice, so the repeats of a run need no care.
uint8_t ApplyMode(uint8_t a, int16_t mode) {
  switch (mode) {
    case kImageNormal: return Normal(a);
    case kImageReverse: return Reverse(a);
    case kImageReverseIfDark:
      return (a & kForegroundLow) == 0 ? static_cast<uint8_t>(a | kBackground) : Normal(a);
    case kImageNormalIfWhite:
      return (a & kForegroundLow) == kForegroundLow ? static_cast<uint8_t>(a & kKeepNormal)
                                                    : Reverse(a);
    default: return a;
  }
}

uint16_t WithMode(uint16_t cell, int16_t mode) {
  const uint8_t attribute = ApplyMode(static_cast<uint8_t>(cell >> 8), mode);
  return static_cast<uint16_t>((cell & 0xFF) | (attribute << 8));
}

// Where the cells go: the active page, or a buffer with a page's layout.
class CellTarget {
 public:
  explicit CellTarget(std::optional<std::span<uint16_t>> buffer) : buffer_(buffer) {
    if (buffer_) {
      int16_t mode = 0, active = 0, pageSize = 0, rows = 0, columns = 0;
      GetVideoInfo(mode, active, pageSize, rows, columns);
      columns_ = columns;
    } else {
      page_ = ScreenPage::Open(kActivePage);
    }
  }

  void Put(int row, int column, uint16_t cell) {
    if (!buffer_) {
      page_.PokeCell(row, column, cell);
      return;
    }
    if (row < 1 || column < 1 || column > columns_) return;
    const size_t index = static_cast<size_t>(row - 1) * static_cast<size_t>(columns_) +
                         static_cast<size_t>(column - 1);
    if (index < buffer_->size()) (*buffer_)[index] = cell;
  }

 private:
  std::optional<std::span<uint16_t>> buffer_;
  ScreenPage page_;
  int columns_ = 0;
};

}  // namespace

bool NextPackedCell(PackedCellReader& reader, uint16_t& cell) {
  if (reader.pendingRun > 0) {
    --reader.pendingRun;
    cell = reader.lastCell;
    return true;
  }
  const std::span<const uint8_t> s = reader.stream;
  size_t at = reader.position;
  if (s.size() < 2 || at > s.size() - 2) return false;
  uint8_t pending = 0;
  if (s[at] == kPackedRunMark) {
    if (s.size() < 4 || at > s.size() - 4) return false;
    pending = s[at + 1];
    at += 2;
  }
  reader.lastCell = static_cast<uint16_t>(s[at] | (s[at + 1] << 8));
  reader.pendingRun = pending;
  reader.position = at + 2;
  cell = reader.lastCell;
  return true;
}

size_t DrawPackedImage(std::span<const uint8_t> image, int16_t mode,
                       std::optional<std::span<uint16_t>> pageBuffer) {
  MouseHide();
  if (!pageBuffer && Video().videoSegment == 0) DetectVideoAdapter();
  size_t used = 0;
  if (image.size() >= kPackedHeaderSize) {
    CellTarget target(pageBuffer);
    const int top = image[0], left = image[1], bottom = image[2], right = image[3];
    PackedCellReader reader{image.subspan(kPackedHeaderSize)};
    bool more = true;
    for (int row = top; more && row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        uint16_t cell = 0;
        if (!NextPackedCell(reader, cell)) {
          more = false;
          break;
        }
        target.Put(row, column, WithMode(cell, mode));
      }
    }
    used = kPackedHeaderSize + reader.position;
  }
  MouseShow();
  return used;
}

size_t ShowPackedImage(std::span<const uint8_t> image, int16_t mode) {
  return DrawPackedImage(image, mode);
}

size_t UnpackImageToBuffer(std::span<const uint8_t> image, std::span<uint16_t> buffer,
                           int16_t mode) {
  return DrawPackedImage(image, mode, buffer);
}

size_t LoadImageFile(const std::string& name, std::span<uint8_t> buffer) {
  ErrorTrap trap;
  std::string dosName;
  if (!CopyFileName(name, dosName, trap)) return 0;
  dos::FileTable& files = dos::Files();
  int handle = -1;
  if (trap.DosCallChecked(files.Open(dosName, dos::Access::kRead, handle))) return 0;
  // The first failing step skips the steps after it, but the file is closed on every path;
  // the first failure is the one reported.
  uint32_t position = 0;
  size_t got = 0;
  dos::Fault fault = files.Seek(handle, kImageFileSkip, dos::Origin::kStart, position);
  const std::span<uint8_t> dest = buffer.first(std::min(buffer.size(), kImageFileMaxRead));
  if (!fault) fault = files.Read(handle, dest, got);
  const dos::Fault closed = files.Close(handle);
  if (!fault) fault = closed;
  trap.DosCallChecked(fault);
  return got;
}

}  // namespace prim
