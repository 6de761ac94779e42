// The shipped empty data files and indexes: the fields of the four data files in their
// binding order, and the six indexes with their key expressions and lengths. The one
// place the templates are described; mktemplates writes them and the tests read this.
#pragma once
#include <array>

namespace mktemplates {

struct TemplateField {
  const char* name;
  char type;
  int width;
  int decimals;
};

struct DataTemplate {
  const char* file;  // the template's name in the working directory
  const TemplateField* fields;
  int fieldCount;
};

struct IndexTemplate {
  const char* file;
  const char* expression;  // exactly as the programs pass it when they open the index
  int keyLength;
};

// VEHICMST: the vehicle master. VEHINFO1 and VEHINFO2 are free text of 50 characters.
inline constexpr TemplateField kVehicleFields[] = {
    {"VEHICLE", 'C', 15, 0},  {"DELETE", 'C', 1, 0},   {"VEHINFO1", 'C', 50, 0},
    {"VEHINFO2", 'C', 50, 0}, {"INITODOM", 'N', 9, 1}, {"DISTUNIT", 'C', 1, 0},
};
// CATEGMST: the category master. CATDESC is 40 characters, UNITS 10.
inline constexpr TemplateField kCategoryFields[] = {
    {"CATEGORY", 'C', 15, 0}, {"DELETE", 'C', 1, 0}, {"CATDESC", 'C', 40, 0},
    {"DAYS", 'N', 5, 0},      {"MILES", 'N', 9, 1},  {"UNITS", 'C', 10, 0},
};
// VHCATMST: the categories of each vehicle with the vehicle's own intervals.
inline constexpr TemplateField kVehicleCategoryFields[] = {
    {"VEHICLE", 'C', 15, 0}, {"CATEGORY", 'C', 15, 0}, {"DELETE", 'C', 1, 0}, {"CATDESC", 'C', 40, 0},
    {"DAYS", 'N', 5, 0},     {"MILES", 'N', 9, 1},     {"UNITS", 'C', 10, 0},
};
// HISTFILE: the maintenance history. DATE is character YYYYMMDD.
inline constexpr TemplateField kHistoryFields[] = {
    {"VEHICLE", 'C', 15, 0}, {"CATEGORY", 'C', 15, 0}, {"DATE", 'C', 8, 0},      {"DELETE", 'C', 1, 0},
    {"MILEAGE", 'N', 8, 1},  {"COST", 'N', 12, 2},     {"VOLUME", 'N', 8, 1},    {"VENDOR", 'C', 15, 0},
    {"REMARKS1", 'C', 50, 0}, {"REMARKS2", 'C', 50, 0}, {"REMARKS3", 'C', 50, 0},
};

inline constexpr std::array<DataTemplate, 4> kDataTemplates = {{
    {"VEHICMST.DDF", kVehicleFields, 6},
    {"CATEGMST.DDF", kCategoryFields, 6},
    {"VHCATMST.DDF", kVehicleCategoryFields, 7},
    {"HISTFILE.DDF", kHistoryFields, 11},
}};

inline constexpr std::array<IndexTemplate, 6> kIndexTemplates = {{
    {"VEHICNDX.DNX", "VEHICLE", 15},
    {"CATEGNDX.DNX", "CATEGORY", 15},
    {"VHCATNDX.DNX", "VEHICLE + CATEGORY", 30},
    {"HISTINDX.DNX", "VEHICLE + CATEGORY + DATE", 38},
    {"HISTTNX2.DNX", "CATEGORY + VEHICLE + DATE", 38},
    {"HISTTNX3.DNX", "VENDOR + CATEGORY + VEHICLE + DATE", 53},
}};

}  // namespace mktemplates
