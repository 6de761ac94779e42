// VELMMENU: the main menu.
#include "platform/host/program_runner.h"
#include "programs/menu/velmmenr.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, menu::MenuMain); }
