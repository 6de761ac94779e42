// NONOTES: the notes hook of a system without a notes editor. It shows the text cursor,
// reads one key without waiting and says the current line is 1; the text itself is neither
// shown nor changed.
#include "forms/form_hooks.h"
#include "platform/console/console.h"

namespace forms {

void NotesFieldHook(std::vector<std::string>&, std::string& key, int16_t&, NotesGeometry& geometry) {
  console::ShowCursor(true);
  key = console::Inkey();
  geometry[12] = 1;
}

}  // namespace forms
