// Test support for the screen display tests: a scratch working directory, and screen and
// library files built byte by byte.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace screen_test {

using testsupport::ScratchDir;

struct Rect {
  int top, left, bottom, right;
};

// The ScreenImage bytes: rectangle, then each cell as a literal unit (character, attribute).
inline std::vector<uint8_t> ImageBytes(Rect r, const std::vector<uint16_t>& cells) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(r.top), static_cast<uint8_t>(r.left),
                            static_cast<uint8_t>(r.bottom), static_cast<uint8_t>(r.right)};
  for (uint16_t c : cells) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

// The cells of a rectangle filled with letters cycling from `first`, in one attribute.
inline std::vector<uint16_t> LetterCells(Rect r, uint8_t attribute, char first = 'A') {
  std::vector<uint16_t> cells;
  const int n = (r.bottom - r.top + 1) * (r.right - r.left + 1);
  for (int i = 0; i < n; ++i)
    cells.push_back(static_cast<uint16_t>(static_cast<uint8_t>(first + i % 26) | attribute << 8));
  return cells;
}

// A whole screen file: load header, signature, byte 8, effect, rows, the image, and the
// trailing byte.
inline std::vector<uint8_t> ScreenFile(int effect, int rows, const std::vector<uint8_t>& image,
                                       uint8_t byte8 = 0) {
  std::vector<uint8_t> b = {0xFD, 0, 0, 0, 0, 0, 0, 26, byte8, static_cast<uint8_t>(effect),
                            static_cast<uint8_t>(rows)};
  b.reserve(b.size() + image.size() + 1);
  b.insert(b.end(), image.begin(), image.end());
  b.push_back(0);
  return b;
}

struct LibraryScreen {
  std::string name;  // stored as given, NUL-padded to 8
  int effect, rows;
  std::vector<uint8_t> image;
};

// A library: N, 26, five unread words, the directory, then the images one after another.
inline std::vector<uint8_t> LibraryFile(const std::vector<LibraryScreen>& screens) {
  std::vector<uint16_t> words = {static_cast<uint16_t>(screens.size()), 26, 0, 0, 0, 0, 0};
  size_t offset = 7 + 7 * screens.size();
  for (const LibraryScreen& s : screens) {
    const size_t length = s.image.size() / 2;
    words.push_back(static_cast<uint16_t>(offset));
    words.push_back(static_cast<uint16_t>(length));
    words.push_back(static_cast<uint16_t>(s.effect | s.rows << 8));
    std::string name = s.name;
    name.resize(8, '\0');
    for (int i = 0; i < 8; i += 2)
      words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(name[i]) |
                                            static_cast<uint8_t>(name[i + 1]) << 8));
    offset += length;
  }
  for (const LibraryScreen& s : screens)
    for (size_t i = 0; i + 1 < s.image.size(); i += 2)
      words.push_back(static_cast<uint16_t>(s.image[i] | s.image[i + 1] << 8));
  std::vector<uint8_t> b(7, 0);
  for (uint16_t w : words) {
    b.push_back(static_cast<uint8_t>(w & 0xFF));
    b.push_back(static_cast<uint8_t>(w >> 8));
  }
  b.push_back(0);
  return b;
}

}  // namespace screen_test
