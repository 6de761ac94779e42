// The pick-list loaders of the report programs and the purge program: the vehicles of the
// vehicle file, the categories of the category file, and the categories that occur only in
// the vehicle-category links. Each opens its slot of the file-slot table for the walk and
// closes it after.
//
// `PickItems` is 1-based (element 0 unused), entries 1 to `PickItemCount`, every element
// after them empty. A vehicle entry is the stored VEHICLE value followed by four blanks; a
// category entry is the name fitted to 15 characters followed by three blanks. A list holds
// at most `PickCapacity` entries; a capacity below 1 gives an empty list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/slots.h"

namespace frame {

// Slots the loaders walk.
constexpr int16_t kVehicleSlot = 1;
constexpr int16_t kCategorySlot = 2;
constexpr int16_t kLinkSlot = 3;

// The live vehicles (DELETE not "*") in key order, then sorted ignoring case. A record that
// cannot be read is shown and left out.
void LoadVehicleList(SlotTable& table, const int16_t& PickCapacity, std::vector<std::string>& PickItems,
                     int16_t& PickItemCount);
// The categories in index order, whatever their deletion mark; the working banner shows
// while it loads. A record that cannot be read is shown and left out.
void LoadCategoryList(SlotTable& table, const int16_t& PickCapacity, std::vector<std::string>& PickItems,
                      int16_t& PickItemCount);
// Adds every category of the link file that the list lacks (names compared without their
// trailing blanks), then sorts the list ignoring case. A list that is or becomes full is
// left unsorted.
void AddLinkCategories(SlotTable& table, const int16_t& PickCapacity, std::vector<std::string>& PickItems,
                       int16_t& PickItemCount);

}  // namespace frame
