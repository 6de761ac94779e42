// The page and amount layout of the work file: the page header and page test, the detail and
// total lines of the history reports with their number pictures, the units of a group, and
// the small text and number helpers the reports' lines are built with.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "programs/reports/report_state.h"

namespace reports {

// Number pictures of the work file.
inline constexpr const char* kPagePicture = "####";
inline constexpr const char* kMilesPicture = "######.#";
inline constexpr const char* kVolumePicture = "#####.#";
inline constexpr const char* kCostPicture = "###,###.##";
inline constexpr const char* kCostPerMilePicture = "####.###";

// A form feed unless LineCount is 99, line 1 (date, product, title and the page number when
// the report has them), the blank line, the headings (each a line of column items), and,
// unless `trailingBlank` is false, one blank line. PageNo + 1; LineCount := 5.
using LineItems = std::vector<std::pair<int, std::string>>;
// The items of one line as the caller holds them, for the lines written for every record.
using LineViews = std::initializer_list<std::pair<int, std::string_view>>;
void WritePageHeader(ReportState& s, const std::string& title, const std::vector<LineItems>& headings,
                     bool trailingBlank = true);
// The leading column titles followed by the amount titles of the history reports (MILEAGE,
// VOLUME, COST, COST/M, M/VOL and UNITS from column 64).
LineItems WithAmountTitles(const LineItems& leading);
// The amounts a history detail line ends with: mileage, volume and cost by their pictures,
// from column 63.
void WriteAmounts(ReportState& s, double mileage, double volume, double cost);
// The mileage, volume and cost of the record in a slot.
void ReadAmounts(ReportState& s, int16_t slot, double& mileage, double& volume, double& cost);
// A detail line of the history reports, unless the report is summarized: the page test
// (`header` on a new page), the leading columns, the amounts, then the remark lines at
// `remarksColumn`.
void WriteDetailLine(ReportState& s, int16_t slot, LineViews leading, double mileage, double volume,
                     double cost, int remarksColumn, const std::function<void()>& header);
// The page test: `header` when LineCount is above 58.
void PageTest(ReportState& s, const std::function<void()>& header);
// MM/DD/YYYY of a stored YYYYMMDD.
std::string ShownDate(const std::string& stored);
// The numeric value of a field text (leading blanks skipped, empty is 0).
double NumberOf(const std::string& text);
std::string Picture(const char* picture, double value);
// Text without its trailing blanks.
std::string Trimmed(const std::string& text);
// The numbers of the chosen vehicles whose lines without trailing blanks equal `vehicle`
// without them; none when no line does.
const std::vector<int16_t>& ChosenVehicleIndexes(const ReportState& s, const std::string& vehicle);

// The odometer span of a group: a reading of 0 is ignored.
void TrackReading(double reading, double& lowest, double& highest);
// The figures of a total line.
double Ratio(double numerator, double denominator);

// The remark lines of a detail line (each neither empty nor all blanks) at `column`.
void WriteRemarks(ReportState& s, int16_t slot, int column);
// A total line: the names, miles at 63, the volume at 73 when given, the cost at 83, the
// cost per mile at 95 and miles per volume at 105 when not 0, the units at 114 when given,
// the marker at 126; then the blank line. LineCount + 2.
void WriteTotalLine(ReportState& s, LineViews names, double miles, std::optional<double> volume,
                    double cost, double costPerMile, double milesPerVolume,
                    const std::optional<std::string>& units, const char* marker);
// The unit text of a vehicle-and-category group: the category's UNITS, then the link's when
// a link record exists. Empty names look nothing up. The category is looked up again
// whenever it differs from the one before in the pass, a link once a pass (LinkUnits).
std::string LookUpUnits(ReportState& s, const std::string& vehicle, const std::string& category);

}  // namespace reports
