// FormEdit, the form editor: edits a loaded form in place on the screen, one key poll per
// call. The caller calls it again and again and looks after each call at FormState.LastKey,
// ending its loop on the keys it wants (the system's programs stop on Esc 27 and PgDn -81;
// the key numbers of primitives/keys.h).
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

void FormEdit(FormText& formText, FieldTable& fieldTable, FormState& formState,
              const widgets::ScreenSettings& settings, int16_t& callMode);

}  // namespace forms
