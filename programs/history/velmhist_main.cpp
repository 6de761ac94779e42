// VELMHIST: the history update program.
#include "platform/host/program_runner.h"
#include "programs/history/velmhist.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, history::HistoryMain); }
