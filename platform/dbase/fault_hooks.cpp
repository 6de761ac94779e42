// The test hook into the data-file library operations.
#include "platform/dbase/fault_hooks.h"

#include <utility>

namespace dbase {
namespace {

// Holds one test hook for the whole program; AskFaultHook calls it with a per-thread flag set, so
// that operations the hook starts on that thread get 0 and run normally.
FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

thread_local bool insideHook = false;

}  // namespace

std::atomic<bool> faultHookSet{false};

void SetFaultHook(FaultHook hook) {
  Hook() = std::move(hook);
  faultHookSet = static_cast<bool>(Hook());
}

int16_t AskFaultHook(Operation operation) {
  FaultHook& hook = Hook();
  if (!hook || insideHook) return 0;
  insideHook = true;
  const int16_t status = hook(operation);
  insideHook = false;
  return status;
}

}  // namespace dbase
