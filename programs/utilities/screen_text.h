// Small screen helpers the file maintenance utilities share: a text at a row and column,
// a boxed notice painted white on blue, and the polled Y/N answer.
#pragma once
#include <cstdint>
#include <string>

namespace utilities {

// The text at 1-based `row`, `column` in the current colours, the cursor hidden after it.
void TextAt(int row, int column, const std::string& text);
// A double box over the rectangle, its cells then painted with attribute 31.
void PaintedBox(int16_t top, int16_t left, int16_t bottom, int16_t right);
// Polls the key read until Y, y, N or n; true for Y. Every other key is ignored.
bool AnswerYes();

}  // namespace utilities
