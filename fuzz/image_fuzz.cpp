// Packed screen images from arbitrary bytes: drawn in sequence onto the screen, expanded
// into a page buffer, and written to an image file that is loaded and drawn again, on a
// headless machine. Input: byte 0 the attribute mode, byte 1 the geometry
// (adapter, active page, screen rows, buffer sizes), the rest the image bytes. With bit 6 of
// the geometry the image file is the image over and over past the most bytes a load reads,
// and the load buffer lies about that limit, so that the load stops at the limit. The two
// machines (colour graphics adapter with its retrace waits, and VGA) are built once; each
// input switches to one and sets its rows, which clears its screen.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/dos/files.h"
#include "platform/host/headless_host.h"
#include "primitives/image.h"
#include "primitives/video.h"

namespace {

constexpr int kRowChoices[] = {25, 43, 50, 25};

constexpr const char* kFileName = "FUZZ.SCR";

// Draws image after image, as a screen file holds them, until the bytes run out.
void ShowAll(std::span<const uint8_t> images, int16_t mode) {
  while (!images.empty()) {
    const size_t used = prim::ShowPackedImage(images, mode);
    if (used == 0) break;
    images = images.subspan(used);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto mode = static_cast<int16_t>(static_cast<int8_t>(data[0]));
  const uint8_t geometry = data[1];
  const std::span<const uint8_t> image(data + 2, size - 2);

  static host::HeadlessPc* const colourGraphics = new host::HeadlessPc(3);
  static host::HeadlessPc* const vga = new host::HeadlessPc(7);
  host::HeadlessPc& pc = geometry & 0x80 ? *colourGraphics : *vga;
  pc::SetMachine(&pc.machine());
  prim::ResetVideoState();
  pc.machine().SetRows(kRowChoices[(geometry >> 3) & 3]);
  pc.machine().video().SetActivePage(geometry & 7);

  ShowAll(image, mode);

  std::vector<uint16_t> page(static_cast<size_t>(geometry & 0x7F) * 37);
  prim::UnpackImageToBuffer(image, page, mode);

  static const fuzzsupport::FuzzScratch scratch("image_fuzz");
  const bool large = (geometry & 0x40) != 0 && !image.empty();
  std::vector<uint8_t> file(image.begin(), image.end());
  while (large && file.size() < prim::kImageFileSkip + prim::kImageFileMaxRead + (geometry & 0x3F))
    file.insert(file.end(), image.begin(), image.end());
  scratch.Enter();
  scratch.Write(kFileName, file);
  std::vector<uint8_t> loaded(large ? prim::kImageFileMaxRead + (geometry & 0x3F) - 31 : static_cast<size_t>(geometry) * 3);
  const size_t got = prim::LoadImageFile("fuzz.scr", loaded);
  scratch.Leave();
  if (got > loaded.size() || got > prim::kImageFileMaxRead || dos::Files().OpenFiles() != 0) std::abort();
  if (large && got != std::min(loaded.size(), std::min(prim::kImageFileMaxRead, file.size() - prim::kImageFileSkip)))
    std::abort();
  ShowAll(std::span<const uint8_t>(loaded).first(got), mode);
  return 0;
}
