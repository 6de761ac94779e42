// Tests' use of the data-file library's fault hook: a hook set for one scope, an action or a
// failure at the n-th call of an operation, and another program's write through handles of
// its own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbase/dbase.h"
#include "platform/dbase/fault_hooks.h"

namespace testsupport {

// The hook for as long as the object lives.
class ScopedFaultHook {
 public:
  explicit ScopedFaultHook(dbase::FaultHook hook) { dbase::SetFaultHook(std::move(hook)); }
  ~ScopedFaultHook() { dbase::SetFaultHook({}); }
  ScopedFaultHook(const ScopedFaultHook&) = delete;
  ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

// A hook that, at the `nth` call of `operation` (counted from 1), runs `action` and then
// fails that call with `status` (0: the call goes on). `calls` counts the calls seen.
inline dbase::FaultHook AtCall(dbase::Operation operation, int nth, int16_t status,
                               std::function<void()> action = {}, int* calls = nullptr) {
  auto seen = std::make_shared<int>(0);
  return [=](dbase::Operation op) -> int16_t {
    if (op != operation) return 0;
    ++*seen;
    if (calls) *calls = *seen;
    if (*seen != nth) return 0;
    if (action) action();
    return status;
  };
}

// Fails with `status` the first call of `op` that comes after a call of `after` made once
// `ready` says so (when `after` is `op`: the first call of `op` once ready).
inline dbase::FaultHook FailFirstAfter(dbase::Operation after, dbase::Operation op, int16_t status,
                                       std::function<bool()> ready) {
  auto armed = std::make_shared<bool>(false);
  auto done = std::make_shared<bool>(false);
  return [=](dbase::Operation o) -> int16_t {
    if (o == after && ready()) *armed = true;
    if (o != op || !*armed || *done) return 0;
    *done = true;
    return status;
  };
}

// Another program's rewrite of record `record` of `dbfName`: field `field` set to `value`
// (as stored, at full width); with `key` given, that key of the record is removed from
// `ndxName` too, as a delete does.
inline void WriteAsAnotherProgram(const std::string& dbfName, double record, const std::string& field,
                                  const std::string& value, const std::string& ndxName = "",
                                  const std::string& expression = "", int16_t keyLength = 0,
                                  const std::string& key = "") {
  int16_t dbf = 0, st = -1;
  dbase::OpenDBF(dbf, st, dbfName, 3, 0);
  std::string buffer;
  dbase::GetREC(dbf, st, record, buffer);
  dbase::PutFLD(dbf, st, 0, field, value, buffer);
  double number = record;
  dbase::PutREC(dbf, st, number, buffer);
  dbase::CloseDBF(dbf, st, 0);
  if (key.empty()) return;
  int16_t ndx = 0;
  dbase::OpenNDX(ndx, st, ndxName, 3, 0, expression, keyLength, 0, 0);
  dbase::DeleteKEY(ndx, st, key, record);
  dbase::CloseNDX(ndx, st);
}

// The failures a record program's table injects: which step of the program (the start, a
// list built by an index walk, the opening of a record for change, the change saved, an add
// saved, a delete confirmed), the
// operation that fails (the first one after a call of `after` once the step's keys are
// taken), what the program then shows, and how many Enters take it past its messages.
enum class FaultStep { kStart, kList, kOpen, kChange, kAdd, kDelete };
struct ProgramFault {
  const char* what;
  FaultStep step;
  dbase::Operation after, op;
  const char* told;
  int acks;
};

inline const std::vector<ProgramFault>& RecordProgramFaults() {
  using dbase::Operation;
  using S = FaultStep;
  static const std::vector<ProgramFault> faults = {
      {"the index open", S::kStart, Operation::kOpenNDX, Operation::kOpenNDX, "on .NDX open for", 1},
      {"PutFLD in a change", S::kChange, Operation::kPutFLD, Operation::kPutFLD, "on PutFLD for", 2},
      {"PutFLD in an add", S::kAdd, Operation::kPutFLD, Operation::kPutFLD, "on PutFLD for", 2},
      {"PutREC in a change", S::kChange, Operation::kPutREC, Operation::kPutREC, "error on writing record", 1},
      {"PutREC in an add", S::kAdd, Operation::kPutREC, Operation::kPutREC, "error on writing record", 1},
      {"PutREC in a delete", S::kDelete, Operation::kPutREC, Operation::kPutREC, "error on writing record", 1},
      {"AddKEY", S::kAdd, Operation::kAddKEY, Operation::kAddKEY, "on AddKEY for", 1},
      {"DeleteKEY", S::kDelete, Operation::kDeleteKEY, Operation::kDeleteKEY, "on DeleteKEY for", 1},
      {"GetREC of the record to change", S::kOpen, Operation::kGetREC, Operation::kGetREC, "not found by GetREC", 1},
      {"GetREC of the record to delete", S::kDelete, Operation::kGetKEY, Operation::kGetREC, "not found by GetREC", 1},
      {"LockREC in a change", S::kChange, Operation::kLockREC, Operation::kLockREC, "attempted record lock status", 2},
      {"LockREC in a delete", S::kDelete, Operation::kLockREC, Operation::kLockREC, "attempted record lock status", 2},
      {"GetREC under the lock", S::kChange, Operation::kLockREC, Operation::kGetREC, "not found by GetREC", 1},
  };
  return faults;
}

}  // namespace testsupport
