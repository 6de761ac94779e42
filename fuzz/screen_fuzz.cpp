// Screen files and screen libraries from arbitrary bytes, shown on a headless machine:
// byte 0 picks the adapter (low nibble) and what is done (high nibble: screen file, library
// file, loaded library, or the image painted straight with an effect code), byte 1 the
// ShowOptions, colour mode and effect; the rest is the file. Every path must end without a
// crash or a sanitizer report, and never read outside the file's words.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "forms/scrndisp.h"
#include "platform/host/headless_host.h"

namespace {

// The files are DOS names of the current directory: each input works in a scratch
// directory and returns to the fuzzer's own, where its corpus and crash files belong.
const fuzzsupport::FuzzScratch& Dir() {
  static const fuzzsupport::FuzzScratch scratch("screen_fuzz");
  return scratch;
}

constexpr int16_t kOptions[] = {0, -1, -2, -3};

void Run(const uint8_t* data, size_t size) {
  const int adapter = 1 + (data[0] & 0x0F) % 11;
  const int action = (data[0] >> 4) % 4;
  const int16_t options0 = kOptions[data[1] & 3];
  const auto colorMode = static_cast<int16_t>((data[1] >> 2) & 7);
  const auto effect = static_cast<int16_t>(data[1] >> 5 == 7 ? 12 : data[1] >> 4);
  const std::span<const uint8_t> file(data + 2, size - 2);

  host::HeadlessPc pc(adapter);
  int16_t options = options0, error = 0;
  switch (action) {
    case 0:
      Dir().Write("F.SCR", file);
      forms::ShowScreenFile("F", colorMode, options, error);
      break;
    case 1: {
      Dir().Write("F.QSL", file);
      std::string library = "F";
      forms::ShowLibraryScreen(library, "MAIN", colorMode, options, error);
      break;
    }
    case 2: {
      Dir().Write("F.QSL", file);
      std::string library = "F";
      std::vector<int16_t> image(static_cast<size_t>(forms::ScreenLibraryWords(library)) + 1);
      forms::LoadScreenLibrary(library, image, error);
      for (int16_t k = 0; k <= 3; ++k) {
        std::string name = forms::LibraryScreenName(k, image);
        forms::FindLibraryScreen(name, image);
        forms::ShowLoadedLibraryScreen(name, image, colorMode, options, error);
      }
      break;
    }
    default: {
      std::vector<int16_t> words(file.size() / 2);
      for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<int16_t>(file[2 * i] | file[2 * i + 1] << 8);
      forms::PaintScreenImage(words, 0, colorMode, effect);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Dir().Enter();
  Run(data, size);
  Dir().Leave();
  return 0;
}
