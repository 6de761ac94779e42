// FormEdit, the form editor: edits a loaded form in place on the screen, one key poll per
// call. The caller calls it again and again and looks after each call at FormState.LastKey,
// ending its loop on the keys it wants (the system's programs stop on Esc 27 and PgDn -81).
//
// CallMode on entry: below 2 sets the form up (fits, stores and shows every field,
// FormChanged 0) and enters CurrentField; 2 enters CurrentField anew without a set-up; 3 and
// above only poll. It comes back as 3, or as 1 after a change of page of a chained form.
// The editor draws only the field texts and its own boxes, in the colours the screen has
// under each field. One form at a time: the working state is kept here between calls.
#pragma once
#include <cstdint>

#include "forms/form_file.h"
#include "widgets/screen_settings.h"

namespace forms {

// Keys as FormState.LastKey reports them.
constexpr int16_t kKeyBackspace = 8;
constexpr int16_t kKeyTab = 9;
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyEsc = 27;
constexpr int16_t kKeyShiftTab = -15;
constexpr int16_t kKeyF1 = -59;
constexpr int16_t kKeyHome = -71;
constexpr int16_t kKeyUp = -72;
constexpr int16_t kKeyPgUp = -73;
constexpr int16_t kKeyLeft = -75;
constexpr int16_t kKeyRight = -77;
constexpr int16_t kKeyEnd = -79;
constexpr int16_t kKeyDown = -80;
constexpr int16_t kKeyPgDn = -81;
constexpr int16_t kKeyIns = -82;
constexpr int16_t kKeyDel = -83;
constexpr int16_t kKeyCtrlEnd = -117;
constexpr int16_t kKeyCtrlHome = -119;

// The key of a key text as the console reads it: 0 for none, the character code of one
// character, minus the second character's code for two.
int16_t KeyCodeOf(const std::string& keyText);

void FormEdit(FormText& formText, FieldTable& fieldTable, FormState& formState,
              const widgets::ScreenSettings& settings, int16_t& callMode);

}  // namespace forms
