// The screen hand-over a chained program takes over from the one before it (VELM_SCREEN_FD):
// arbitrary bytes in the memory file the variable names, taken and put into a fresh
// machine, then shown as the terminal shows it and worked on by the screen and mouse
// routines, which compute from the handed-over BIOS data area and video memory.
// Input: byte 0 the mode (bit 0 set: the memory file is the rest of the input as it
// stands); otherwise bytes 1 and 2 a place in a genuine hand-over and the rest laid over it
// from there with exclusive-or, so that most inputs pass the checks of the header.
// The variable must be gone afterwards and the memory file closed whatever it holds.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "platform/host/screen_frame.h"
#include "platform/host/screen_handover.h"
#include "platform/pc/machine.h"
#include "primitives/mouse.h"
#include "primitives/video.h"

namespace {

// A hand-over as a program writes it: a 43-row screen with text, the cursor and the mouse
// pointer somewhere on it.
std::vector<uint8_t> GenuineHandOver() {
  host::HeadlessPc first(7);
  first.machine().SetRows(43);
  console::Locate(20, 30);
  console::Print("HANDED OVER");
  first.machine().mouse().Show();
  first.machine().mouse().HostMove(320, 96);
  termios modes{};
  const int fd = host::WriteScreenHandOver(first.machine(), &modes);
  unsetenv(host::kScreenFdVariable);
  if (fd < 0) std::abort();
  std::vector<uint8_t> bytes;
  uint8_t block[4096];
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) bytes.insert(bytes.end(), block, block + got);
  close(fd);
  return bytes;
}

class BoundsSink : public host::ScreenSink {
 public:
  explicit BoundsSink(int rows) : rows_(rows) {}
  void Cell(int row, int column, uint8_t, uint8_t) override {
    if (row < 0 || row >= rows_ || column < 0 || column >= host::kFrameColumns) std::abort();
  }
  void Cursor(int row, int column, bool, bool) override {
    if (row < 0 || row >= rows_ || column < 0 || column >= host::kFrameColumns) std::abort();
  }

 private:
  int rows_;
};

void Show(const pc::Machine& machine) {
  static host::Frame frame;
  static host::ScreenTracker tracker;
  host::CaptureFrame(machine, frame);
  if (frame.rows < 1 || frame.rows > host::kMaxFrameRows) std::abort();
  BoundsSink sink(frame.rows);
  tracker.Forget();
  tracker.Update(frame, sink);
}

// What a program does first with the screen it was handed.
void WorkOn(pc::Machine& machine) {
  Show(machine);
  prim::ResetVideoState();
  prim::DetectVideoAdapter();
  int16_t mode, page, pageSize, rows, columns;
  prim::GetVideoInfo(mode, page, pageSize, rows, columns);
  prim::PrintAtCursor("WORK", 0x1E);
  prim::PrintAtRowColPage0("ROW", 2, 70, 0x70);
  int16_t x, y, buttons;
  prim::MouseShow();
  prim::MouseGetPosition(x, y, buttons);
  prim::MouseHide();
  console::Locate(console::Rows(), 1);
  console::Print("LAST ROW");
  console::PrintLine();
  Show(machine);
  console::Cls();
  Show(machine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> genuine = GenuineHandOver();
  if (size < 1 || size > genuine.size() + 64) return 0;
  std::vector<uint8_t> file;
  if (data[0] & 1) {
    file.assign(data + 1, data + size);
  } else {
    file = genuine;
    const size_t at = size < 3 ? 8 : (static_cast<size_t>(data[1] | data[2] << 8) * 2) % file.size();
    for (size_t i = 3; i < size; ++i) file[(at + i - 3) % file.size()] ^= data[i];
  }
  const int fd = memfd_create("fuzz-screen", 0);
  if (fd < 0) std::abort();
  if (!file.empty() && write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) std::abort();
  lseek(fd, 0, SEEK_SET);
  setenv(host::kScreenFdVariable, std::to_string(fd).c_str(), 1);

  host::ScreenHandOver handOver;
  const bool taken = host::TakeScreenHandOver(handOver);
  if (std::getenv(host::kScreenFdVariable) != nullptr) std::abort();
  // A hand-over that is ours is closed by the taking; one that is not stays open.
  if (fcntl(fd, F_GETFD) >= 0) close(fd);
  if (!taken) return 0;

  host::HeadlessHost link;
  pc::Machine machine(pc::ProfileForAdapter(handOver.adapterCode));
  host::ApplyScreenHandOver(handOver, machine);
  machine.AttachHost(&link);
  machine.timer().Start(link.Now(), 1000);
  pc::SetMachine(&machine);
  WorkOn(machine);
  pc::SetMachine(nullptr);
  return 0;
}
