// VELMCATG: the categories master program.
#include "platform/host/program_runner.h"
#include "programs/masters/velmcatg.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, masters::CategoryMasterMain); }
