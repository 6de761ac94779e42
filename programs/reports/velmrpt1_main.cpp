// VELMRPT1: the vehicle report.
#include "platform/host/program_runner.h"
#include "programs/reports/velmrpt1.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, reports::VehicleReportMain); }
