// The one way in and out of every executable of the system: it sets up the emulated PC on
// the terminal (or takes over the screen a chaining program handed on), runs the program,
// and on its end puts the terminal back, prints the run-time's message of a fatal end, or
// runs the next program of a chain in its place.
//
//   int main(int argc, char** argv) { return host::RunProgram(argc, argv, VelmMenuMain); }
#pragma once

namespace host {

// Runs `entry` on a machine shown in the terminal of standard input and output. The entry
// ends by returning (exit code 0) or through dos::EndProgram, dos::ChainTo or
// dos::FatalRuntimeError. Returns the exit code; a chain that succeeds does not return.
int RunProgram(int argc, char** argv, void (*entry)());

}  // namespace host
