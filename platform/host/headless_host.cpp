// The headless host.
#include "platform/host/headless_host.h"

#include "platform/pc/bios_data.h"

namespace host {

HeadlessHost& HeadlessHost::Key(uint8_t character, uint8_t scan) {
  // A scan code passed in is kept, as Enter does with 1Ch; a character the lookup has none for is
  // queued with scan code 0.
  if (scan == 0) scan = ScanCodeForCharacter(character);
  Event e{Event::kKey};
  e.key = pc::KeyWord(character, scan);
  script_.push_back(e);
  return *this;
}

HeadlessHost& HeadlessHost::Text(std::string_view text) {
  // One key is queued per byte, so a multi-byte UTF-8 character would become several keys.
  for (char c : text) Key(static_cast<uint8_t>(c));
  return *this;
}

HeadlessHost& HeadlessHost::Extended(uint8_t scan) {
  Event e{Event::kKey};
  e.key = pc::KeyWord(0, scan);
  script_.push_back(e);
  return *this;
}

HeadlessHost& HeadlessHost::Mouse(int row, int column, int buttons) {
  // Cells are 8 pixels each way and the cell's top left corner is used: row 2, column 3 gives x
  // 16, y 8.
  return MousePixels((column - 1) * 8, (row - 1) * 8, buttons);
}

HeadlessHost& HeadlessHost::MousePixels(int x, int y, int buttons) {
  Event e{Event::kMouse};
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  script_.push_back(e);
  return *this;
}

HeadlessHost& HeadlessHost::Flags(uint8_t mask, bool on) {
  Event e{Event::kFlags};
  e.mask = mask;
  e.on = on;
  script_.push_back(e);
  return *this;
}

HeadlessHost& HeadlessHost::WaitTicks(int ticks) {
  Event e{Event::kWait};
  e.ticks = ticks;
  script_.push_back(e);
  return *this;
}

// Delivers at most one event a call. Delivering a key, mouse or flag event leaves the clock alone,
// and waitMs counts only when the script is empty or a key finds no room.
void HeadlessHost::Pump(pc::Machine& machine, int waitMs) {
  if (script_.empty()) {
    now_ += waitMs / 1000.0;
    idleAfterScript_ += waitMs / 1000.0;
    if (idleAfterScript_ > idleLimitSeconds) throw ScriptExhausted();
    return;
  }
  // Events queued after the script ran dry start the idle limit afresh.
  idleAfterScript_ = 0;
  Event e = script_.front();
  switch (e.kind) {
    case Event::kKey:
      if (!machine.keyboard().Push(e.key)) {  // buffer full: try again next time
        now_ += waitMs / 1000.0;                // while the program idles, time passes
        return;
      }
      break;
    case Event::kMouse:
      machine.mouse().HostMove(e.x, e.y);
      machine.mouse().HostButtons(e.buttons);
      break;
    case Event::kFlags:
      machine.keyboard().SetFlag(e.mask, e.on);
      break;
    case Event::kWait:
      // A millionth of a tick more, so rounding never leaves the count one short.
      now_ += (e.ticks + 1e-6) / pc::Timer::kTicksPerSecond;
      break;
  }
  // Reached only once the event is delivered; the early return above keeps a refused key at the
  // front, so order holds.
  script_.pop_front();
}

HeadlessPc::HeadlessPc(int adapterCode, bool mouse)
    : machine_(std::make_unique<pc::Machine>(pc::ProfileForAdapter(adapterCode))) {
  machine_->SetMouseInstalled(mouse);
  machine_->AttachHost(&host_);
  machine_->timer().Start(host_.Now(), 1000);
  pc::SetMachine(machine_.get());
}

HeadlessPc::~HeadlessPc() {
  // A machine made current since then is left in place.
  if (pc::HasMachine() && &pc::M() == machine_.get()) pc::SetMachine(nullptr);
}

uint8_t HeadlessPc::Char(int row, int column) const {
  return machine_->Shown(row - 1, column - 1).character;
}

uint8_t HeadlessPc::Attr(int row, int column) const {
  return machine_->Shown(row - 1, column - 1).attribute;
}

// Both ends are included, and `last` below `first` gives an empty string. The bytes are the
// screen's own character codes, not UTF-8.
std::string HeadlessPc::RowText(int row, int first, int last) const {
  std::string s;
  for (int c = first; c <= last; ++c) s.push_back(static_cast<char>(Char(row, c)));
  return s;
}

}  // namespace host
