// VELMREOR: the reorganiser.
#include "platform/host/program_runner.h"
#include "programs/utilities/velmreor.h"

// Passes ReorgMain to host::RunProgram and returns its result as exit status.
int main(int argc, char** argv) { return host::RunProgram(argc, argv, utilities::ReorgMain); }
