// The weekday of a date text, month first: 1 = Sunday to 7 = Saturday.
#pragma once
#include <cstdint>
#include <string>

namespace menu {

// Whatever the weekday routine gives for the text's day number, also for a text the date
// routine rejects (the weekday of the invalid day number).
int16_t Date2Day(const std::string& date);

}  // namespace menu
