// The vehicles master program's table: its files, texts and form rows.
#include "programs/masters/velmvehc.h"

namespace masters {
namespace {

// Form row 5, the odometer reading when the vehicle was entered (record field INITODOM).
constexpr NumberRow kVehicleNumbers[] = {{5, 5, "#######.#"}};

}  // namespace

const MasterTable VehicleTable = {
    .formName = "VELMVEHC",
    .files = &frame::kVehicleFile,
    .keyFieldName = "VEHICLE",
    .recordFieldBound = 20,
    .deleteField = 2,
    .addEntry = "-- ADD A VEHICLE --",
    .heading = "   VEHICLE UPDATE",
    .selectLine = "Select the vehicle that you want to work with, or <ESC> to exit.",
    .deleteHint = "Use F4 to delete a vehicle",
    .countTail = " vehicles in the file.",
    // rows: 1 title, 2 VEHICLE, 3 VEHINFO1, 4 VEHINFO2, 5 INITODOM, 6 DISTUNIT, 7 status
    .recordFieldOfRow = {0, 0, 1, 3, 4, 5, 6, 0},
    .numberRows = kVehicleNumbers,
    .newRecordRow = 6,  // a new vehicle counts in miles
    .newRecordText = "M",
    .highlightAddAfterRebuild = false,
};

void VehicleMasterMain() { RunMasterProgram(VehicleTable); }

}  // namespace masters
