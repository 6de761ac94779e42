// Keyboard services below the console's key read: EditField, the one-line field editor that
// edits straight on the screen and hands back the key that ended it; QueueKeystrokes, which
// puts keys into the BIOS keyboard buffer as if typed; IsAltKeyHeld, the Alt bit of the BIOS
// shift flags. The editor keeps one field's state between calls so that a field can be
// resumed.
#pragma once
#include <cstdint>
#include <string>

namespace prim {

// The key that ended EditField: a positive character code (control characters 1 to 31,
// Backspace 8 on the first cell, the printable character typed into the last cell) or minus
// the scan code of an extended key (Left on the first cell -75, Right on the last -77, Up -72,
// PgDn -81, F1 -59 ...).
using EditFieldExitCode = int16_t;

// Modes of EditField's third argument on entry.
constexpr int16_t kEditResumeAtCursor = 1;
constexpr int16_t kEditResumeAtColumn = 2;
constexpr int16_t kEditNewField = 0;  // any value but 1 and 2

// Edits `text` as a field at 1-based `row`, `column` (new field; for kEditResumeAtColumn
// `column` is where the cursor goes). On return `text` holds the field's characters from the
// screen (its length unchanged), `length` the count up to the last non-blank, and `mode` the
// exit code. The field must fit in its row. An empty text starts nothing and returns at once
// with `length` and `mode` as they were.
void EditField(std::string& text, int16_t& length, int16_t& mode, int16_t numeric,
               int16_t upperCase, int16_t attributeAfter, int16_t attributeDuring, int16_t row,
               int16_t column);

// Replaces the BIOS keyboard buffer's contents by the keys of `keys`: a character stands for
// itself with scan code 0; character 0 followed by another stands for the extended key of
// that scan code. An empty text changes nothing. At most 15 keys (the buffer's capacity) are
// queued; a character 0 at the very end without a scan code is dropped.
void QueueKeystrokes(const std::string& keys);

// -1 while an Alt key is held down, else 0.
int16_t IsAltKeyHeld();

}  // namespace prim
