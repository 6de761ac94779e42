// The text file viewer over arbitrary file bytes on a headless machine: byte 0 picks the
// window (width, rows, cleaning), bytes 1 to 8 are the keys the user presses (scrolling to
// every end, sideways, and F3 searches for the text in bytes 9 and 10), the rest is the
// file. Tabs, lone carriage returns and line feeds, control characters, end-of-file marks
// and lines longer than the read pieces must all end without a crash or a sanitizer report.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "widgets/vertmenu.h"
#include "widgets/viewfile.h"

namespace {

// The file is a DOS name of the current directory: each input works in a scratch
// directory and returns to the fuzzer's own, where its corpus and crash files belong.
const fuzzsupport::FuzzScratch& Dir() {
  static const fuzzsupport::FuzzScratch scratch("viewfile_fuzz");
  return scratch;
}

constexpr size_t kHeader = 11;
// Scan codes: Down, Up, PgDn, PgUp, Home, End, Left, Right, Ctrl-Left, and F3.
constexpr uint8_t kKeys[] = {80, 72, 81, 73, 71, 79, 75, 77, 115, 61};
constexpr uint8_t kF3 = 61, kF1 = 59;

void Run(const uint8_t* data, size_t size) {
  const auto width = static_cast<int16_t>(3 + data[0] % 8 * 10);  // 3 to 73, sometimes too wide
  const auto rows = static_cast<int16_t>(1 + (data[0] >> 3) % 8 * 3);  // 1 to 22
  const int16_t clean = data[0] >> 7;
  const std::string search{static_cast<char>(data[9]), static_cast<char>(data[10])};
  Dir().Write("F.TXT", std::span<const uint8_t>(data + kHeader, size - kHeader));

  host::HeadlessPc pc;
  host::HeadlessHost& in = pc.host();
  in.idleLimitSeconds = 1;
  for (size_t i = 1; i <= 8; ++i) {
    uint8_t scan = kKeys[data[i] % sizeof kKeys];
    const size_t repeats = data[i] / sizeof kKeys % 4;
    for (size_t repeat = 0; repeat <= repeats; ++repeat) {
      in.Extended(scan);
      // The search text, then a key for the "not found" box (a plain key to the viewer).
      if (scan == kF3) in.Text(search).Enter().Extended(kF1);
    }
  }
  in.Esc();
  std::string name = "f.txt";
  int16_t mode = 0;
  console::Locate(2, 3);
  try {
    widgets::ViewFile(name, width, rows, 0x1F, clean, mode);
  } catch (const host::ScriptExhausted&) {
    // A key the search box took for itself left the viewer waiting: a short script.
  }
  mode = widgets::kCallClose;
  widgets::ViewFile(name, width, rows, 0x1F, clean, mode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  Dir().Enter();
  Run(data, size);
  Dir().Leave();
  return 0;
}
