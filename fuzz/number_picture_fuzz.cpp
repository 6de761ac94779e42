// Number pictures and date texts from typed field contents: a result is always as wide as
// its picture (or empty), and every date text that reads as a day in range writes back as
// a text that reads as the same day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "primitives/dates.h"
#include "primitives/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::string_view number = input.substr(0, cut);
  std::string_view picture = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  std::string laid = prim::FormatByPicture(number, picture);
  if (!laid.empty() && laid.size() != picture.size()) std::abort();

  for (std::string_view text : {number, picture}) {
    int16_t day = prim::DateToDayNumber(text);
    if (day >= prim::kFirstDay && day <= prim::kLastTextDay &&
        prim::DateToDayNumber(prim::DayNumberToDate(day)) != day)
      std::abort();
    day = prim::DayFirstDateToDayNumber(text);
    if (day >= prim::kFirstDay && day <= prim::kLastTextDay &&
        prim::DayFirstDateToDayNumber(prim::DayNumberToDayFirstDate(day)) != day)
      std::abort();
  }
  return 0;
}
