// The screen hand-over across a chain.
#include "platform/host/screen_handover.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/fd_io.h"

namespace host {
namespace {

// Carries a machine's screen, mouse state and saved terminal modes across execv in a memory file
// whose descriptor number is put in the environment. WriteScreenHandOver runs in the old program;
// in the new one TakeScreenHandOver checks and reads the file, and ApplyScreenHandOver copies the
// result into a machine built for the same adapter. Writer and reader must agree on the order:
// header, mouse state, low memory, video memory. The mouse state's length varies, so the header
// carries it.
constexpr char kMagic[8] = {'V', 'E', 'L', 'M', 'S', 'C', 'R', '2'};

// Written and read as raw bytes, padding included, so any change to the fields changes the format.
struct Header {
  char magic[8];
  int32_t adapterCode;
  int32_t mouseInstalled;
  int32_t mouseStateSize;
  int32_t hasShellModes;
  termios shellModes;
};

}  // namespace

int WriteScreenHandOver(const pc::Machine& machine, const termios* shellModes) {
  int fd = memfd_create("velm-screen", 0);  // inherited across execv on purpose
  if (fd < 0) return -1;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.adapterCode = machine.profile().expectedAdapterCode;
  h.mouseInstalled = machine.mouse().installed() ? 1 : 0;
  std::vector<uint8_t> mouse(static_cast<size_t>(machine.mouse().StateSize()));
  machine.mouse().SaveState(mouse.data());
  h.mouseStateSize = static_cast<int32_t>(mouse.size());
  h.hasShellModes = shellModes ? 1 : 0;
  if (shellModes) h.shellModes = *shellModes;
  std::vector<uint8_t> low(kHandOverLowBytes), video(kHandOverVideoBytes);
  machine.memory().CopyOut(0, low.data(), kHandOverLowBytes);
  machine.memory().CopyOut(pc::Memory::Linear(machine.video().VideoSegment(), 0), video.data(), kHandOverVideoBytes);
  // A file that could not be written whole is closed and never named in the environment.
  if (!dos::WriteAll(fd, &h, sizeof h) || !dos::WriteAll(fd, mouse.data(), mouse.size()) ||
      !dos::WriteAll(fd, low.data(), low.size()) || !dos::WriteAll(fd, video.data(), video.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  setenv(kScreenFdVariable, std::to_string(fd).c_str(), 1);
  return fd;
}

bool TakeScreenHandOver(ScreenHandOver& out) {
  const char* name = std::getenv(kScreenFdVariable);
  if (name == nullptr) return false;
  char* end = nullptr;
  long fd = std::strtol(name, &end, 10);
  // Cleared before any check, so that programs started later do not inherit a number that no
  // longer means this file.
  unsetenv(kScreenFdVariable);
  // Text such as "7x" or an empty value is refused, and so are 0 to 2, the standard streams.
  if (end == name || *end != '\0' || fd < 3 || fd > 65535) return false;
  // Only a memory file of exactly our size is read: the variable may name anything.
  struct stat st;
  const size_t memorySize = kHandOverLowBytes + kHandOverVideoBytes;
  bool ok = fstat(static_cast<int>(fd), &st) == 0 && S_ISREG(st.st_mode);
  Header h{};
  // pread leaves the file offset alone, so a descriptor that proves to be something else is not
  // disturbed.
  ok = ok && static_cast<size_t>(st.st_size) > sizeof h &&
       pread(static_cast<int>(fd), &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) &&
       std::memcmp(h.magic, kMagic, sizeof kMagic) == 0;
  if (!ok) return false;  // not ours: left alone
  // The range check comes before the cast, where a negative size would turn huge. With 200 bytes
  // of mouse state the file must hold the header plus 200 + 1280 + 32768 bytes.
  ok = lseek(static_cast<int>(fd), sizeof h, SEEK_SET) == static_cast<off_t>(sizeof h) &&
       h.mouseStateSize >= 0 && h.mouseStateSize < 4096 &&
       static_cast<size_t>(st.st_size) == sizeof h + static_cast<size_t>(h.mouseStateSize) + memorySize;
  if (ok) {
    out.adapterCode = h.adapterCode;
    out.mouseInstalled = h.mouseInstalled != 0;
    out.hasShellModes = h.hasShellModes != 0;
    out.shellModes = h.shellModes;
    out.mouseState.resize(static_cast<size_t>(h.mouseStateSize));
    out.lowMemory.resize(kHandOverLowBytes);
    out.videoMemory.resize(kHandOverVideoBytes);
    // A failed read leaves the result partly filled, so callers must go by the return value.
    ok = dos::ReadAll(static_cast<int>(fd), out.mouseState.data(), out.mouseState.size()) &&
         dos::ReadAll(static_cast<int>(fd), out.lowMemory.data(), out.lowMemory.size()) &&
         dos::ReadAll(static_cast<int>(fd), out.videoMemory.data(), out.videoMemory.size());
  }
  close(static_cast<int>(fd));
  return ok;
}

void ApplyScreenHandOver(const ScreenHandOver& handOver, pc::Machine& machine) {
  auto& memory = machine.memory().bytes();
  const uint32_t video = pc::Memory::Linear(machine.video().VideoSegment(), 0);
  if (handOver.lowMemory.size() == kHandOverLowBytes && handOver.videoMemory.size() == kHandOverVideoBytes) {
    std::copy(handOver.lowMemory.begin(), handOver.lowMemory.end(), memory.begin());
    std::copy(handOver.videoMemory.begin(), handOver.videoMemory.end(), memory.begin() + video);
  }
  machine.SetMouseInstalled(handOver.mouseInstalled);
  // Comes after the copy, since the row count lies in the low memory just put in place.
  machine.mouse().SetScreenRows(machine.video().Rows());
  // RestoreState is given a pointer without a length, so only a state of the driver's own size may
  // reach it.
  if (static_cast<int>(handOver.mouseState.size()) == machine.mouse().StateSize())
    machine.mouse().RestoreState(handOver.mouseState.data());
}

}  // namespace host
