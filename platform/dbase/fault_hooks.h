// A test hook into the data-file library: called at the start of each operation, it may
// make that operation fail with a status of its choosing (the operation then does nothing),
// or do something of its own first, such as another program's write through other handles.
// Programs never set it.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

namespace dbase {

enum class Operation {
  kOpenDBF, kCloseDBF, kOpenNDX, kCloseNDX, kStatusDBF, kSizeDBF, kGetREC, kPutREC,
  kGetFLD, kPutFLD, kReturnSTR, kAddKEY, kDeleteKEY, kGetKEY, kLockREC, kUnlockREC,
};

// Returns the status the operation fails with, or 0 to let it run. Operations the hook calls
// itself run without it.
using FaultHook = std::function<int16_t(Operation)>;

// Sets the hook; an empty one removes it.
void SetFaultHook(FaultHook hook);

// Whether a hook is set: read at every operation, so kept where it costs one load.
extern std::atomic<bool> faultHookSet;
int16_t AskFaultHook(Operation operation);

// The hook's answer for an operation about to start: 0 when there is no hook.
inline int16_t FaultAt(Operation operation) {
  return faultHookSet.load(std::memory_order_relaxed) ? AskFaultHook(operation) : 0;
}

}  // namespace dbase
