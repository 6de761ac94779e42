// VELMPRGE: the purge program. The user chooses vehicles and the latest year to purge;
// every history record of a chosen vehicle dated in that year or earlier gets the delete
// mark "*" in its DELETE field. The index is left alone: the program hands over to the
// reorganiser through VELMPRGE.DAT, which then packs and re-indexes every data file.
#pragma once
#include <string>
#include <vector>

namespace utilities {

// The hand-over file and the word it holds.
inline constexpr const char* kPurgeHandOverFile = "VELMPRGE.DAT";
inline constexpr const char* kPurgeHandOverWord = "VELMPRGE";

// The program's entry: ends by chaining to VELMREOR after a purge, or to VELMMENU.
void PurgeMain();

// The four-digit year from the year field as typed: upper-cased, blanks removed, the last
// two characters (with "00" put in front) taken as YY; "19" + YY when YY > "85" as text,
// else "20" + YY.
std::string CenturyRule85(const std::string& typed);

// True when the year field as typed holds one or two digits, blanks aside: the only entry
// the purge takes. Letters, signs and longer numbers would purge an unintended range.
bool IsPurgeYearEntry(const std::string& typed);

// True when a history record of this VEHICLE and DATE is to be marked: its year (the first
// four characters of DATE) not after `PurgeYear` as text, and the vehicle, trailing blanks
// ignored, one of `ChosenVehicles`.
bool CheckPurgeRecord(const std::string& vehicle, const std::string& date, const std::string& PurgeYear,
                      const std::vector<std::string>& ChosenVehicles);

}  // namespace utilities
