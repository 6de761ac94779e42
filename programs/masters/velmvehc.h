// VELMVEHC: the vehicles master program, which keeps the vehicle file VEHICMST.DBF with its
// index VEHICNDX.NDX on the vehicle name.
#pragma once
#include "programs/masters/master_program.h"

namespace masters {

extern const MasterTable VehicleTable;

// The program's entry: ends by chaining to the main menu, or on a form it cannot show.
void VehicleMasterMain();

}  // namespace masters
