// The console's shell: runs a command line through the command shell. Kept apart from the
// rest of the run-time so that a program that never shells out does not need the command
// shell linked in.
#include "platform/console/console.h"
#include "platform/dos/shell.h"

namespace console {

int Shell(const std::string& commandLine, std::string& message) {
  message.clear();
  return dos::RunShell(commandLine, message);
}

int Shell(const std::string& commandLine) {
  std::string message;
  int status = Shell(commandLine, message);
  // The command interpreter shows its own complaint on the screen, as it would on a PC.
  if (status != 0 && !message.empty()) PrintLine(message);
  return status;
}

}  // namespace console
