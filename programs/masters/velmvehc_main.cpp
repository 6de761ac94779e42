// VELMVEHC: the vehicles master program.
#include "platform/host/program_runner.h"
#include "programs/masters/velmvehc.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, masters::VehicleMasterMain); }
