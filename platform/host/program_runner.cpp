// The program runner: the backend is chosen here, and every way out passes through.
#include "platform/host/program_runner.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "platform/dos/shell.h"
#include "platform/host/ncurses_display.h"
#include "platform/host/screen_handover.h"
#include "platform/host/terminal_host.h"
#include "platform/pc/machine.h"

namespace host {
namespace {

std::string ExecutableDirectory() {
  char path[4096];
  // readlink writes no terminating zero, so the string is built from the length it returned.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string s(path, static_cast<size_t>(n));
  size_t slash = s.rfind('/');
  // "/opt/menu" gives "/opt", and "/menu" gives "/" rather than an empty string.
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : s.substr(0, slash));
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

// Runs the program's entry; every end becomes a ProgramEnd.
dos::ProgramEnd RunEntry(void (*entry)()) {
  try {
    entry();
    return dos::ProgramEnd{};
  } catch (const dos::ProgramEnd& end) {
    return end;
  } catch (const std::exception& e) {
    return dos::ProgramEnd{1, "", std::string("Run-time error: ") + e.what()};
  }
}

// Hands the screen to the next program and executes it; returns only when that failed,
// with the run-time's message.
std::string Chain(const std::string& program, pc::Machine& machine, TerminalHost& terminal) {
  // Checked while the terminal is still fully ours: HandOver stops the presenter and removes the
  // signal handlers.
  std::string path = dos::ProgramPath(program);
  if (path.empty() || !dos::ProgramExists(program)) return "Program not found: " + program;
  terminal.HandOver(machine);
  // The shell's modes travel along because the terminal is in raw mode by now, and the next
  // program could not read them from it.
  int fd = WriteScreenHandOver(machine, terminal.hasShellModes() ? &terminal.shellModes() : nullptr);
  std::string name = path.substr(path.rfind('/') + 1);
  // Only the file name is passed, so a chained program starts with an empty command tail.
  char* args[] = {name.data(), nullptr};
  execv(path.c_str(), args);
  // Saved first, since close and unsetenv may change errno.
  int err = errno;
  if (fd >= 0) close(fd);
  unsetenv(kScreenFdVariable);
  return "Cannot run " + program + ": " + std::strerror(err);
}

}  // namespace

int RunProgram(int argc, char** argv, void (*entry)()) {
  dos::SetProgramDirectory(ExecutableDirectory());
  console::SetCommandLine(CommandTail(argc, argv));

  ScreenHandOver handOver;
  const bool continued = TakeScreenHandOver(handOver);
  // Handed-over video memory fits only its own adapter, so the terminal's colours decide only on a
  // fresh start.
  const pc::MachineProfile& profile = continued ? pc::ProfileForAdapter(handOver.adapterCode)
                                                : pc::ProfileForTerminal(TerminalHasColours());
  auto machine = std::make_unique<pc::Machine>(profile);
  if (continued) ApplyScreenHandOver(handOver, *machine);
  machine->printer().ready = [] { return dos::PrinterReady(); };
  pc::SetMachine(machine.get());

  // Declared after the machine and so destroyed before it: the presenter thread reads the machine
  // until the terminal stops it.
  TerminalHost terminal;
  if (!terminal.Open(continued && handOver.hasShellModes ? &handOver.shellModes : nullptr, continued,
                     !profile.monochromeController())) {
    std::fprintf(stderr, "%s\n", terminal.refusal().empty() ? "This program needs a terminal." : terminal.refusal().c_str());
    return 1;
  }
  machine->AttachHost(&terminal);
  terminal.Attach(*machine, continued);

  dos::ProgramEnd end = RunEntry(entry);
  if (!end.chainTo.empty()) {
    // A return from Chain means failure, so its message replaces the end's own and the exit code
    // is 1.
    end.message = Chain(end.chainTo, *machine, terminal);
    end.exitCode = 1;
  } else {
    // Present may have put off the last frame to keep the frame rate; this draws it.
    terminal.Flush(*machine);
  }
  // Closed before the message is printed, so that the text lands on the shell's screen and not on
  // the one ncurses leaves.
  terminal.Close();
  pc::SetMachine(nullptr);
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
  return end.exitCode;
}

}  // namespace host
