// VELMRPT4: the maintenance report.
#include "platform/host/program_runner.h"
#include "programs/reports/velmrpt4.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, reports::MaintenanceReportMain); }
