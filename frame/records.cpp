// Fitting values to their field widths and the index keys of the data files.
#include "frame/records.h"

namespace frame {

std::string FitToWidth(std::string_view text, int width, bool rightAligned) {
  // Also keeps a negative width from turning into a huge size_t in the cast below.
  if (width <= 0) return "";
  const size_t w = static_cast<size_t>(width);
  // With width 5, "1234567" becomes "12345" on the left and "34567" on the right; a text of
  // exactly the width comes back unchanged.
  if (text.size() >= w) {
    return std::string(rightAligned ? text.substr(text.size() - w) : text.substr(0, w));
  }
  const std::string blanks(w - text.size(), ' ');
  return rightAligned ? blanks + std::string(text) : std::string(text) + blanks;
}

namespace {
// Every key part is padded or cut to its full width, because keys have no separators: "VAN" takes
// 3 characters and 12 blanks, so the next part starts at position 16.
std::string Name(std::string_view text) { return FitToWidth(text, kNameWidth, false); }
std::string Date(std::string_view text) { return FitToWidth(text, kDateWidth, false); }
}  // namespace

std::string VehicleKey(std::string_view vehicle) { return Name(vehicle); }
std::string CategoryKey(std::string_view category) { return Name(category); }

std::string VehicleCategoryKey(std::string_view vehicle, std::string_view category) {
  return Name(vehicle) + Name(category);
}

std::string HistoryKey(std::string_view vehicle, std::string_view category, std::string_view date) {
  return Name(vehicle) + Name(category) + Date(date);
}

// Takes the category first, unlike HistoryKey, so that in key order a category's records stand
// together, by vehicle and then by date.
std::string HistoryCategoryKey(std::string_view category, std::string_view vehicle, std::string_view date) {
  return Name(category) + Name(vehicle) + Date(date);
}

// 15 + 15 + 15 + 8 = 53 characters, the key length that kHistoryByVendor declares; the two must
// change together.
std::string HistoryVendorKey(std::string_view vendor, std::string_view category, std::string_view vehicle,
                             std::string_view date) {
  return Name(vendor) + Name(category) + Name(vehicle) + Date(date);
}

}  // namespace frame
