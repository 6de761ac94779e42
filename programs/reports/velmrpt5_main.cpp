// VELMRPT5: the vehicle master list.
#include "platform/host/program_runner.h"
#include "programs/reports/velmrpt5.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, reports::VehicleMasterListMain); }
