// VELMVHCT: the vehicle-category link program, which keeps VHCATMST.DBF with its index
// VHCATNDX.NDX on vehicle and category: which categories apply to each vehicle, with the
// vehicle's own copy of each category's description, intervals and unit. A vehicle menu
// leads to a category menu that marks the linked categories; there the links are added,
// changed and deleted through a form on the master program core.
#pragma once
#include "programs/masters/master_program.h"

namespace masters {

extern const MasterTable LinkTable;

// The program's entry: ends by chaining to the main menu, or on a form it cannot show.
void VehicleCategoryMain();

}  // namespace masters
