// A host in front of the headless one that runs a check while the program under test waits
// for input at a chosen point of the script, so a modal widget's screen can be read while
// it is still drawn.
#pragma once
#include <functional>
#include <map>

#include "platform/host/headless_host.h"

namespace widgettest {

class ScreenProbe : public pc::HostLink {
 public:
  explicit ScreenProbe(host::HeadlessPc& pc) : pc_(pc), inner_(pc.host()) {
    pc.machine().AttachHost(this);
  }
  ~ScreenProbe() override { pc_.machine().AttachHost(&inner_); }
  ScreenProbe(const ScreenProbe&) = delete;
  ScreenProbe& operator=(const ScreenProbe&) = delete;

  // Runs `check` once, the first time the program waits for input with `pending` events of
  // the script still to come (every earlier event has been taken and acted on).
  void When(size_t pending, std::function<void()> check) { checks_[pending] = std::move(check); }

  double Now() override { return inner_.Now(); }
  void Present(pc::Machine& machine) override { inner_.Present(machine); }
  void Bell() override { inner_.Bell(); }
  void Pump(pc::Machine& machine, int waitMs) override {
    auto it = checks_.find(inner_.Pending());
    if (it != checks_.end()) {
      auto check = std::move(it->second);
      checks_.erase(it);
      check();
    }
    inner_.Pump(machine, waitMs);
  }

 private:
  host::HeadlessPc& pc_;
  host::HeadlessHost& inner_;
  std::map<size_t, std::function<void()>> checks_;
};

}  // namespace widgettest
