// VELMMANL: the manual browser.
#include "platform/host/program_runner.h"
#include "programs/utilities/velmmanl.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, utilities::ManualMain); }
