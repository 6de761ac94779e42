// VELMRPT2: the category report.
#include "platform/host/program_runner.h"
#include "programs/reports/velmrpt2.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, reports::CategoryReportMain); }
