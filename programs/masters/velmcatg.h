// VELMCATG: the categories master program, which keeps the category file CATEGMST.DBF with
// its index CATEGNDX.NDX on the category name: the maintenance categories with their service
// intervals in days and in miles and their unit of quantity.
#pragma once
#include "programs/masters/master_program.h"

namespace masters {

extern const MasterTable CategoryTable;

// The program's entry: ends by chaining to the main menu, or on a form it cannot show.
void CategoryMasterMain();

}  // namespace masters
