// A test hook into the data-file library: called at the start of each operation, it may
// make that operation fail with a status of its choosing (the operation then does nothing),
// or do something of its own first, such as another program's write through other handles.
// Programs never set it.
#pragma once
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

// The hook's answer for an operation about to start: 0 when there is no hook.
int16_t FaultAt(Operation operation);

}  // namespace dbase
