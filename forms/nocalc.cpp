// NOCALC: the calculation hooks of a system without a calculation engine. The form engine
// calls RecalcHook after each stored value and PrepareFormulaHook for each formula it
// loads; both return at once. The counters only let tests see that the engine called them.
#include "forms/form_hooks.h"

namespace forms {
namespace {
int recalcCalls = 0;
int prepareCalls = 0;
}  // namespace

void RecalcHook(FormState&, int16_t&, FormText&, FieldTable&) { ++recalcCalls; }
void PrepareFormulaHook(std::string&, FieldTable&) { ++prepareCalls; }

int RecalcHookCalls() { return recalcCalls; }
int PrepareFormulaHookCalls() { return prepareCalls; }

}  // namespace forms
