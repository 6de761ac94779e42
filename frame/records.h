// The records of the four data files, their index keys and the file names, one place for
// them all. Every program reaches a field by its number, except VEHICLE, CATEGORY, DATE,
// VENDOR, MILEAGE and DELETE, which are also read by name, so the field order below is
// binding. Field values are fixed-width text as stored; numeric fields (type "N") hold
// right-aligned decimal text. A key is the stored values of its fields joined without
// separators.
//
//   file          index         key expression                        length  template
//   VEHICMST.DBF  VEHICNDX.NDX  VEHICLE                                  15   .DDF/.DNX
//   CATEGMST.DBF  CATEGNDX.NDX  CATEGORY                                 15   .DDF/.DNX
//   VHCATMST.DBF  VHCATNDX.NDX  VEHICLE + CATEGORY                       30   .DDF/.DNX
//   HISTFILE.DBF  HISTINDX.NDX  VEHICLE + CATEGORY + DATE                38   .DDF/.DNX
//   HISTFILE.DBF  HISTTNX2.NDX  CATEGORY + VEHICLE + DATE                38   report index
//   HISTFILE.DBF  HISTTNX3.NDX  VENDOR + CATEGORY + VEHICLE + DATE       53   report index
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

// A data file with one of its indexes, and the empty templates they are made from.
struct DataFileSpec {
  const char* dbfName;
  const char* dbfTemplate;
  const char* ndxName;
  const char* ndxTemplate;
  const char* keyExpression;  // passed to OpenNDX exactly as written
  int16_t keyLength;
  int16_t maxFields;  // the most fields a record of the file has
};

inline constexpr DataFileSpec kVehicleFile = {"VEHICMST.DBF", "VEHICMST.DDF", "VEHICNDX.NDX", "VEHICNDX.DNX",
                                              "VEHICLE", 15, 20};
inline constexpr DataFileSpec kCategoryFile = {"CATEGMST.DBF", "CATEGMST.DDF", "CATEGNDX.NDX", "CATEGNDX.DNX",
                                               "CATEGORY", 15, 10};
inline constexpr DataFileSpec kVehicleCategoryFile = {"VHCATMST.DBF", "VHCATMST.DDF", "VHCATNDX.NDX",
                                                      "VHCATNDX.DNX", "VEHICLE + CATEGORY", 30, 10};
inline constexpr DataFileSpec kHistoryFile = {"HISTFILE.DBF", "HISTFILE.DDF", "HISTINDX.NDX", "HISTINDX.DNX",
                                              "VEHICLE + CATEGORY + DATE", 38, 15};
// The temporary report indexes of the category and the vendor report over the history file.
inline constexpr DataFileSpec kHistoryByCategory = {"HISTFILE.DBF", "HISTFILE.DDF", "HISTTNX2.NDX",
                                                    "HISTTNX2.DNX", "CATEGORY + VEHICLE + DATE", 38, 15};
inline constexpr DataFileSpec kHistoryByVendor = {"HISTFILE.DBF", "HISTFILE.DDF", "HISTTNX3.NDX", "HISTTNX3.DNX",
                                                  "VENDOR + CATEGORY + VEHICLE + DATE", 53, 15};

constexpr int16_t kNameWidth = 15;    // VEHICLE, CATEGORY and VENDOR
constexpr int16_t kDateWidth = 8;     // DATE, YYYYMMDD
constexpr int16_t kRemarkWidth = 50;  // REMARKS1 to REMARKS3

// The DELETE field: "*" for a deleted record, a blank for a live one.
inline constexpr const char* kDeletedMark = "*";
inline constexpr const char* kLiveMark = " ";

// VEHICMST.DBF.
struct VehicleRecord {
  enum Field : int16_t { kVEHICLE = 1, kDELETE, kVEHINFO1, kVEHINFO2, kINITODOM, kDISTUNIT };
  std::string VEHICLE;   // 15, the key
  std::string DELETE;    // 1
  std::string VEHINFO1;  // description line
  std::string VEHINFO2;  // second description, shown beside the name
  std::string INITODOM;  // 9, N, "#######.#": odometer when the vehicle was entered
  std::string DISTUNIT;  // 1: "M" miles (a new vehicle's) or "K" kilometres
};

// CATEGMST.DBF.
struct CategoryRecord {
  enum Field : int16_t { kCATEGORY = 1, kDELETE, kCATDESC, kDAYS, kMILES, kUNITS };
  std::string CATEGORY;  // 15, the key
  std::string DELETE;    // 1
  std::string CATDESC;   // description
  std::string DAYS;      // 5, N, "#####": service interval in days
  std::string MILES;     // 9, N, "#######.#": service interval in miles
  std::string UNITS;     // unit of the history's VOLUME
};

// VHCATMST.DBF: a category of a vehicle, with the vehicle's own copy of the category's
// description, intervals and unit, taken when the link is made.
struct VehicleCategoryRecord {
  enum Field : int16_t { kVEHICLE = 1, kCATEGORY, kDELETE, kCATDESC, kDAYS, kMILES, kUNITS };
  std::string VEHICLE;   // 15
  std::string CATEGORY;  // 15
  std::string DELETE;    // 1
  std::string CATDESC;
  std::string DAYS;
  std::string MILES;
  std::string UNITS;
};

// HISTFILE.DBF: one maintenance event.
struct HistoryRecord {
  enum Field : int16_t {
    kVEHICLE = 1, kCATEGORY, kDATE, kDELETE, kMILEAGE, kCOST, kVOLUME, kVENDOR, kREMARKS1, kREMARKS2, kREMARKS3
  };
  std::string VEHICLE;   // 15
  std::string CATEGORY;  // 15
  std::string DATE;      // 8, YYYYMMDD, compared as text
  std::string DELETE;    // 1
  std::string MILEAGE;   // 8, N, "######.#"; 0 = not given
  std::string COST;      // 12, N, "#########.##"
  std::string VOLUME;    // 8, N, "######.#", in the category's UNITS
  std::string VENDOR;    // 15
  std::string REMARKS1, REMARKS2, REMARKS3;  // 50 each; empty or all blanks = absent
};

// `text` made exactly `width` characters: a shorter text gets blanks behind it
// (`rightAligned` false) or in front (true); a longer one keeps its first characters
// (left) or its last ones (right).
std::string FitToWidth(std::string_view text, int width, bool rightAligned);

// The index keys, each part fitted to its field's width.
std::string VehicleKey(std::string_view vehicle);
std::string CategoryKey(std::string_view category);
std::string VehicleCategoryKey(std::string_view vehicle, std::string_view category);
std::string HistoryKey(std::string_view vehicle, std::string_view category, std::string_view date);
std::string HistoryCategoryKey(std::string_view category, std::string_view vehicle, std::string_view date);
std::string HistoryVendorKey(std::string_view vendor, std::string_view category, std::string_view vehicle,
                             std::string_view date);

}  // namespace frame
