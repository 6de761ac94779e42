// VELMRPT3: the vendor report.
#include "platform/host/program_runner.h"
#include "programs/reports/velmrpt3.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, reports::VendorReportMain); }
