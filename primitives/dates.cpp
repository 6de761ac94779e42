// Day-number dates, weekdays and the timer services.
#include "primitives/dates.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/pc/machine.h"

namespace prim {
namespace {

// Days before each month in a common year, and 365 after December.
constexpr std::array<int32_t, 13> kDaysBefore = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2065;

// Reads digits as the date texts allow them: each may be preceded by one "/" or "-" and
// then one "."; any other character is a digit worth its code minus 48.
class DigitReader {
 public:
  explicit DigitReader(std::string_view text) : text_(text) {}
  bool Next(int& digit) {
    if (at_ < text_.size() && (text_[at_] == '/' || text_[at_] == '-')) ++at_;
    if (at_ < text_.size() && text_[at_] == '.') ++at_;
    if (at_ >= text_.size()) return false;
    digit = static_cast<unsigned char>(text_[at_++]) - '0';
    return true;
  }
  bool Pair(int& value) {
    int high = 0, low = 0;
    if (!Next(high) || !Next(low)) return false;
    value = high * 10 + low;
    return true;
  }
  bool AtEnd() const { return at_ >= text_.size(); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

std::string TwoDigits(int value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

int16_t DateToDayNumber(std::string_view text) {
  DigitReader r(text);
  int month = 0, day = 0, year = 0;
  if (!r.Pair(month) || !r.Pair(day) || !r.Pair(year)) return kInvalidDay;
  if (r.AtEnd()) {
    year += kFirstYear;
  } else {
    int low = 0;
    if (!r.Pair(low)) return kInvalidDay;
    year = year * 100 + low;
  }
  if (year < kFirstYear || year > kLastYear) return kInvalidDay;
  if (month < 1 || month > 12 || day < 1 || day > 31) return kInvalidDay;
  int32_t y = year - kFirstYear;
  int32_t days = (y - 80) * 365 + (y >= 80 ? (y - 77) / 4 : (y - 80) / 4);
  days += kDaysBefore[static_cast<size_t>(month - 1)] + day;
  if (y % 4 == 0 && month > 2) ++days;
  return static_cast<int16_t>(days);
}

std::string DayNumberToDate(int16_t day) {
  if (day < kFirstDay || day > kLastTextDay) return std::string(10, '%');
  // In 32 bits: n + 1401 passes 32767 near the end of the range.
  int32_t n = day;
  int32_t s = n >= 0 ? 1 : -1;
  int32_t q = (n + 1401) / 1461;
  int32_t y = (n - s - q) / 365 + (n > 0 ? 80 : 79);
  int32_t k = n > 0 ? 77 : 80;
  int32_t d = std::abs(n - ((y - 80) * 365 + (y - k) / 4));
  bool leap = y % 4 == 0;
  int month = 12, dayOfMonth = 31;
  if (d == 0) {
    --y;  // December 31 of the year before
  } else {
    for (int m = 1; m <= 12; ++m) {
      int32_t end = kDaysBefore[static_cast<size_t>(m)] + (leap && m >= 2 ? 1 : 0);
      if (end >= d) {
        month = m;
        dayOfMonth = d - kDaysBefore[static_cast<size_t>(m - 1)] - (leap && m >= 3 ? 1 : 0);
        break;
      }
    }
  }
  std::string century = y >= 100 ? "20" : "19";
  return TwoDigits(month) + "-" + TwoDigits(dayOfMonth) + "-" + century + TwoDigits(y % 100);
}

bool SwapDayMonth(std::string& text) {
  if (text.size() < 4) return false;
  size_t other = static_cast<unsigned char>(text[2]) < '0' ? 3 : 2;
  if (text.size() < other + 2) return false;
  std::swap(text[0], text[other]);
  std::swap(text[1], text[other + 1]);
  return true;
}

int16_t DayFirstDateToDayNumber(std::string_view text) {
  if (text.empty() || text.size() > 10) return kInvalidDay;
  std::string swapped(text);
  if (!SwapDayMonth(swapped)) return kInvalidDay;
  return DateToDayNumber(swapped);
}

std::string DayNumberToDayFirstDate(int16_t day) {
  std::string text = DayNumberToDate(day);
  if (text[0] != '%') SwapDayMonth(text);
  return text;
}

int16_t DayOfWeek(int16_t day) {
  int32_t r = (static_cast<int32_t>(day) + 1) % 7;
  if (r < 0) r += 7;
  return static_cast<int16_t>(r + 1);
}

uint32_t TickCount() { return pc::M().Ticks(); }

namespace {

// Lets `ms` milliseconds pass: the host idles (showing the screen and taking in input,
// and moving a virtual clock on); a machine without a host sleeps.
void IdleFor(pc::Machine& m, int ms) {
  if (m.host()) m.Idle(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Idles until the low byte of the tick counter differs from `low`, a tick's remainder at
// a time, so that neither a real nor a virtual clock is spun on.
void WaitForTickChange(uint8_t low) {
  pc::Machine& m = pc::M();
  for (;;) {
    uint32_t now = m.Ticks();
    if (static_cast<uint8_t>(now) != low) return;
    double left = m.timer().SecondsAt(now + 1) - m.Now();
    IdleFor(m, std::max(1, static_cast<int>(std::ceil(left * 1000.0))));
  }
}

}  // namespace

void WaitTicks(int16_t n) {
  for (int16_t i = 0; i < n; ++i) WaitForTickChange(static_cast<uint8_t>(TickCount()));
}

// A delay loop here is a microsecond of the machine's clock: the count is the length of a
// full tick in microseconds, and a unit is a forty-fourth of it.
int32_t CalibrateDelay() {
  pc::Machine& m = pc::M();
  WaitForTickChange(static_cast<uint8_t>(m.Ticks()));
  double start = m.Now();
  WaitForTickChange(static_cast<uint8_t>(m.Ticks()));
  return static_cast<int32_t>(std::lround((m.Now() - start) * 1e6));
}

void CalibratedDelay(int16_t n, int32_t calibration) {
  if (n <= 0) return;
  int64_t loops = static_cast<int64_t>(n) * (calibration / 44 + 1);
  pc::Machine& m = pc::M();
  double end = m.Now() + static_cast<double>(loops) * 1e-6;
  for (;;) {
    double left = end - m.Now();
    if (left <= 0) return;
    int ms = static_cast<int>(left * 1000.0);
    if (ms < 1) {
      // Less than the host's idle step: sleep off the rest.
      std::this_thread::sleep_for(std::chrono::duration<double>(left));
      return;
    }
    IdleFor(m, ms);
  }
}

}  // namespace prim
