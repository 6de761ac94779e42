// VELMPRGE: the purge program.
#include "platform/host/program_runner.h"
#include "programs/utilities/velmprge.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, utilities::PurgeMain); }
