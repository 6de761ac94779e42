// Tests' use of the data-file library's fault hook: a hook set for one scope, an action or a
// failure at the n-th call of an operation, and another program's write through handles of
// its own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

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

}  // namespace testsupport
