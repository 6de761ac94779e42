// The categories master program's table: its files, texts and form rows.
#include "programs/masters/velmcatg.h"

namespace masters {
namespace {

// Form rows 4 and 5, the service intervals in days (DAYS) and in miles (MILES).
constexpr NumberRow kCategoryNumbers[] = {{4, 4, "#####"}, {5, 5, "#######.#"}};

}  // namespace

const MasterTable CategoryTable = {
    .formName = "VELMCATG",
    .files = &frame::kCategoryFile,
    .keyFieldName = "CATEGORY",
    .recordFieldBound = 10,
    .deleteField = 2,
    .addEntry = "-- ADD A CATEGORY --",
    .heading = "  CATEGORY UPDATE",
    .selectLine = "Select the category that you want to work with, or <ESC> to exit.",
    .deleteHint = "Use F4 to delete a category",
    .countTail = " categories in the file.",
    // rows: 1 title, 2 CATEGORY, 3 CATDESC, 4 DAYS, 5 MILES, 6 UNITS, 7 status
    .recordFieldOfRow = {0, 0, 1, 3, 4, 5, 6, 0},
    .numberRows = kCategoryNumbers,
    .newRecordRow = 0,  // a new category starts with every row empty
    .newRecordText = "",
    .highlightAddAfterRebuild = true,
};

void CategoryMasterMain() { RunMasterProgram(CategoryTable); }

}  // namespace masters
