// The command shell, as far as the system asks of it, done natively and never through a
// system shell: "COPY a b" copies a file (through a temporary file and a rename, so a failed
// copy leaves the old target whole) and "TYPE name>PRN" sends a file to the printer. Anything
// else fails with a clear message and runs nothing.
#pragma once
#include <string>

namespace dos {

// Runs the command line and waits for it. Returns 0 on success; otherwise non-zero with the
// shell's message in `message`.
int RunShell(const std::string& commandLine, std::string& message);

// The printer PRN: true when its destination (VELM_PRINTER: a command run without a shell,
// default lp on the PATH, or a file or device path) can be used now.
bool PrinterReady();
// Sends a file's bytes to PRN. Returns 0 or non-zero with a message.
int PrintFile(const std::string& hostPath, std::string& message);

}  // namespace dos
