// VELMHIST: the history update program. The user picks a vehicle, then one of its
// categories (those linked to the vehicle marked), then a date range, and adds, changes and
// deletes the maintenance history records of that vehicle and category (HISTFILE.DBF with
// its index HISTINDX.NDX on VEHICLE + CATEGORY + DATE) through the program's form.
#pragma once
#include <string>

namespace history {

// The program's entry: ends by chaining to the main menu, or on a form it cannot show.
void HistoryMain();

// The date check of the form: a YYYYMMDD text whose day is "01" to "31", month "01" to "12"
// and year "1970" to "2065", compared as texts. The calendar is not consulted: 20240230
// passes.
bool DatePassesCheck(const std::string& storedDate);

}  // namespace history
