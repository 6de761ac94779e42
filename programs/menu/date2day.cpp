// The weekday of a date text.
#include "programs/menu/date2day.h"

#include "primitives/dates.h"

namespace menu {

int16_t Date2Day(const std::string& date) {
  return prim::DayOfWeek(prim::DateToDayNumber(date));
}

}  // namespace menu
