// DateIn: one date edited at the text cursor as MM/DD/YY, checked on every way out and handed
// back as six characters MMDDYY (blanks where nothing was typed), with an exit code that says
// whether the caller goes forward, back or gives up. Only the eight-character field is
// written; nothing is saved under it. The lock indicator (capnum.h) is brought up to date on
// every key poll.
#pragma once
#include <cstdint>
#include <string>

namespace widgets {

// DateExitCode values.
constexpr int16_t kDateForward =
    0;  // Tab, Enter, Down, Right on the last character, or typed to the end
constexpr int16_t kDateBack = 1;    // Shift-Tab, Up, Left on the first character
constexpr int16_t kDateEscape = 2;  // Esc

// `DateText`: six characters MMDDYY or "" (taken as six blanks); any other length returns at
// once with exit code 0 and nothing drawn. A field of blanks only is accepted as it is;
// otherwise the month must lie between "00" and "13", the day between "00" and "32" and the
// year above "00", compared as texts (a blank sorts below "0"). A wrong part plays the error
// tune, puts the cursor on it and editing goes on, whatever key asked to leave. On return
// the print colours are 7 on 0 and the text cursor is off.
void DateIn(std::string& DateText, int16_t& DateExitCode, int16_t TextColor);

}  // namespace widgets
