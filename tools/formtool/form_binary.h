// The files the form designer writes, and reads back for its dump.
//
// NAME.Frm, little-endian: a 64-byte page header (bytes 0-1 the field count n, the rest
// zero), n 64-byte field records, then a help section: "H" and n lines ended by CR LF; a
// formula section ("F" and n lines) follows when any field has a formula. Field record:
//   0 BufferPosition (written 0: the loader computes it)  2 FieldRow  4 FirstColumn
//   6 LastColumn  8 StorageLength  10 FieldType  12 TypeParameter (8)  20 reserved (12, 0)
//   32 DecimalPlaces  34 reserved (2, 0)  36 Protected  38 LastRow  40 LowerLimit (real 8)
//   48 UpperLimit (real 8)  56 CurrencyPicture (8)
//
// NAME.SCR: a 7-byte load header (FDh, segment 0, offset 0, length of the data), then the
// data words: 26, EffectAndRows (effect low, rows high), the rectangle (top, left, bottom,
// right), the packed cells, and one trailing zero byte. Cells are packed as literal units
// (character, attribute) and runs (07h, count n, cell: n + 1 cells; a run continues across
// row ends); a bell character is always stored as a run. At most 4808 data words.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/formtool/form_design.h"

namespace formtool {

constexpr int kRecordSize = 64;
constexpr int kMaxScreenWords = 4808;
constexpr uint8_t kHelpMarker = 'H';
constexpr uint8_t kFormulaMarker = 'F';

std::vector<uint8_t> PackCells(std::span<const uint16_t> cells);
std::vector<uint8_t> FormFileBytes(const FormDesign& form);
std::vector<uint8_t> ScreenFileBytes(const ScreenDesign& screen);
// Data words a screen file of the design holds.
size_t ScreenDataWords(const ScreenDesign& screen);

// Reading back: false with a message for a file that is not one of ours to read.
bool ReadFormFile(std::span<const uint8_t> bytes, std::vector<FieldDesign>& fields,
                  std::string& error);
bool ReadScreenFile(std::span<const uint8_t> bytes, ScreenDesign& screen, std::string& error);

}  // namespace formtool
