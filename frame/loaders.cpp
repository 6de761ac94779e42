// The vehicle and category pick-list loaders.
#include "frame/loaders.h"

#include <span>

#include "frame/startup.h"
#include "platform/dbase/dbase.h"
#include "primitives/arrays.h"
#include "primitives/strings.h"

namespace frame {
namespace {

const std::string kVehicleTail(4, ' ');
const std::string kCategoryTail(3, ' ');

// A fresh list with room for `capacity` entries.
void SizeList(std::vector<std::string>& items, int16_t capacity, int16_t& count) {
  items.assign(static_cast<size_t>(capacity > 0 ? capacity : 0) + 1, "");
  count = 0;
}

void Append(std::vector<std::string>& items, int16_t& count, const std::string& entry) {
  const size_t at = static_cast<size_t>(count) + 1;
  if (at >= items.size()) items.resize(at + 1);
  items[at] = entry;
  ++count;
}

void SortList(std::vector<std::string>& items, int16_t count) {
  prim::SortStringArray(std::span<std::string>(items), 1, count, 0);
}

// The first key of the current slot's index at or after a blank key, then key by key:
// false at the end of the index (a damaged index is told and ends the program).
bool NextKey(SlotTable& table) {
  FindSlotKey(table);
  if (table.HitFlag != "H") return false;
  table.Current().SearchMode = 1;
  return true;
}

void StartWalk(SlotTable& table, int16_t keyLength) {
  FileSlot& slot = table.Current();
  slot.SearchKey.assign(static_cast<size_t>(keyLength), ' ');
  slot.SearchMode = 3;
}

std::string FieldByName(SlotTable& table, const char* name) {
  table.FieldStatus = 0;
  table.FieldNumber = 0;
  table.FieldName = name;
  GetFieldValue(table);
  return table.FieldValue;
}

}  // namespace

void LoadVehicleList(SlotTable& table, const int16_t& PickCapacity, std::vector<std::string>& PickItems,
                     int16_t& PickItemCount) {
  SizeList(PickItems, PickCapacity, PickItemCount);
  table.CurrentSlot = kVehicleSlot;
  OpenSlot(table);
  StartWalk(table, kNameWidth);
  while (PickItemCount < PickCapacity && NextKey(table)) {
    // A key naming a record the file does not hold is told and passed over: the vehicles
    // after it are still listed, and an index that disagrees with its file is never taken
    // for an empty one.
    if (!ReadSlotRecord(table)) continue;
    if (FieldByName(table, "DELETE") == kDeletedMark) continue;
    Append(PickItems, PickItemCount, FieldByName(table, "VEHICLE") + kVehicleTail);
  }
  SortList(PickItems, PickItemCount);
  CloseSlot(table);
}

void LoadCategoryList(SlotTable& table, const int16_t& PickCapacity, std::vector<std::string>& PickItems,
                      int16_t& PickItemCount) {
  ShowWorking();
  table.CurrentSlot = kCategorySlot;
  OpenSlot(table);
  SizeList(PickItems, PickCapacity, PickItemCount);
  StartWalk(table, kNameWidth);
  while (PickItemCount < PickCapacity && NextKey(table)) {
    if (!ReadSlotRecord(table)) continue;
    const std::string& name = table.Fields(kCategorySlot, CategoryRecord::kCATEGORY);
    Append(PickItems, PickItemCount, FitToWidth(name, kNameWidth, false) + kCategoryTail);
  }
  CloseSlot(table);
}

void AddLinkCategories(SlotTable& table, const int16_t& PickCapacity, std::vector<std::string>& PickItems,
                       int16_t& PickItemCount) {
  ShowWorking();
  table.CurrentSlot = kLinkSlot;
  OpenSlot(table);
  if (PickItemCount < 0) PickItemCount = 0;
  if (PickItemCount >= PickCapacity) {
    CloseSlot(table);
    return;
  }
  if (PickItems.size() < static_cast<size_t>(PickCapacity) + 1) PickItems.resize(static_cast<size_t>(PickCapacity) + 1);
  StartWalk(table, 2 * kNameWidth);
  while (NextKey(table)) {
    if (!ReadSlotRecord(table)) continue;
    const std::string& category = table.Fields(kLinkSlot, VehicleCategoryRecord::kCATEGORY);
    const std::string name = prim::TrimRightBlanks(category);
    bool listed = false;
    for (int16_t i = 1; i <= PickItemCount && !listed; ++i) {
      listed = prim::TrimRightBlanks(PickItems[static_cast<size_t>(i)]) == name;
    }
    if (listed) continue;
    Append(PickItems, PickItemCount, category + kCategoryTail);
    if (PickItemCount >= PickCapacity) {
      CloseSlot(table);
      return;
    }
  }
  SortList(PickItems, PickItemCount);
  CloseSlot(table);
}

}  // namespace frame
