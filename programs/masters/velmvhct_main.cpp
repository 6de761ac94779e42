// VELMVHCT: the vehicle-category link program.
#include "platform/host/program_runner.h"
#include "programs/masters/velmvhct.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, masters::VehicleCategoryMain); }
