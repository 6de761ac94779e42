// The history update program on the headless PC, in a fresh working directory with the
// shipped templates and form: the missing lists, the vehicle and category menus with the
// link marks, the record menu by date within a date range, adding with its index key,
// changing, deleting one of two equal records, the date and number checks, and the
// refusals after a failed open or a failed look for a data file.
#include "programs/history/velmhist.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/records.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dos/chain.h"
#include "platform/dos/files.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "tests/support/append_records.h"
#include "tests/support/fault_hook.h"
#include "tests/support/form_damage.h"
#include "tests/support/program_run.h"
#include "tests/support/read_records.h"
#include "tests/support/dbview.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Second bytes of the extended keys, the PC scan codes, as the tests hand them to Extended().
// Plain characters go through Text() instead.
constexpr uint8_t kLeft = 75, kDown = 80, kPgDn = 81, kF4 = 62;
// The .DDF and .DNX names are templates. No .DBF or .NDX is among them, so a test starts without
// data files until Append or the program itself makes them.
constexpr const char* kShipped[] = {"VEHICMST.DDF", "VEHICNDX.DNX", "CATEGMST.DDF", "CATEGNDX.DNX",
                                    "VHCATMST.DDF", "VHCATNDX.DNX", "HISTFILE.DDF", "HISTINDX.DNX",
                                    "VELMHIST.Frm", "VELMHIST.SCR"};
// This entry is 27 characters long, which is the width RecordMenu reads. A record's line needs 26:
// a date of 10, a blank and a vendor of 15.
constexpr const char* kAddEntry = "------- ADD A RECORD ------";
// The mark stands right after the category name padded to 15 characters. Its code lies above 0xB0,
// so MenuFrom has to except it from the characters that end a menu.
const std::string kMark(1, static_cast<char>(251));

using Record = std::vector<std::string>;
using Keys = std::vector<std::pair<std::string, double>>;

// Cuts or pads with blanks on the right, so the result has exactly `width` characters: Fit("oil",
// 5) is "oil" and two blanks. Stored text fields and index keys have fixed widths, so expected
// values must be built this way to compare equal.
std::string Fit(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(width, text.size()));
  return s + std::string(width - s.size(), ' ');
}

// A test seeds the files with Vehicle, Category, Link and History, queues its keys on pc_.host(),
// and calls Run, which works through the queue. It then looks at the screen. When the program is
// left waiting, CloseAllFiles comes before the files are read or the program is run again.
class HistoryProgramTest : public testsupport::ProgramFixture {
 protected:
  HistoryProgramTest() : ProgramFixture("velmhist", {std::begin(kShipped), std::end(kShipped)}) {}

  // Appends a record of these field values (each fitted to its field, numbers right-aligned)
  // to the file, made from its template first when missing, with `key` in its index unless
  // the key is empty.
  void Append(const frame::DataFileSpec& f, const Record& values, const std::string& key) {
    // The index is copied only together with a missing data file, so a later call adds to the same
    // pair, and record numbers follow the order of the calls.
    if (!fs::exists(dir_ / f.dbfName)) {
      fs::copy_file(dir_ / f.dbfTemplate, dir_ / f.dbfName);
      fs::copy_file(dir_ / f.ndxTemplate, dir_ / f.ndxName);
    }
    // Fewer values than fields may be given: a history record gets nine values for its eleven
    // fields, and the last two read back as blanks.
    const auto appended = testsupport::AppendRecord(
        testsupport::IndexedFile(f, 1), {values, key}, [](const std::string& value, const dbase::FieldSpec& field) {
          // Type N is dBASE's numeric field, stored right-aligned: "100.0" becomes "   100.0" in
          // the mileage of width 8.
          return frame::FitToWidth(value, field.width, field.type == 'N');
        });
    // A failed ASSERT returns from this helper alone, and the calling test goes on. The macro also
    // requires that Append and its callers return void.
    ASSERT_EQ(appended.failure, "");
  }
  // A deleted vehicle is seeded with "*" in its second field and no key in the index. The distance
  // unit comes last: "M", "K" or something else.
  void Vehicle(const std::string& name, const std::string& unit = "M", bool deleted = false) {
    Append(frame::kVehicleFile, {name, deleted ? "*" : " ", "", "", "0.0", unit},
           deleted ? "" : frame::VehicleKey(name));
  }
  // `units` is the text shown beside the quantity in the form. A deleted category has the mark but
  // no key, like a deleted vehicle.
  void Category(const std::string& name, const std::string& units = "", bool deleted = false) {
    Append(frame::kCategoryFile, {name, deleted ? "*" : " ", "", "0", "0.0", units},
           deleted ? "" : frame::CategoryKey(name));
  }
  // The key joins vehicle and category, so the links of one vehicle stand together in the index. A
  // link's own `units` may differ from those of its category.
  void Link(const std::string& vehicle, const std::string& category, const std::string& units = "",
            bool deleted = false) {
    Append(frame::kVehicleCategoryFile, {vehicle, category, deleted ? "*" : " ", "", "0", "0.0", units},
           deleted ? "" : frame::VehicleCategoryKey(vehicle, category));
  }
  // A history record, keyed; `mark` "*" for one the purge program marked (key kept).
  void History(const std::string& vehicle, const std::string& category, const std::string& date,
               const std::string& vendor, const std::string& mileage = "0.0", const std::string& mark = " ") {
    // Cost and quantity are fixed at 10.00 and 0.0. The key holds vehicle, category and date but
    // no vendor, so records of one day have equal keys and differ in the index by record number
    // alone.
    Append(frame::kHistoryFile, {vehicle, category, date, mark, mileage, "10.00", "0.0", vendor, "note"},
           frame::HistoryKey(vehicle, category, date));
  }

  // Gives the records in file order, the marked ones included, so element i is record i + 1.
  // Numbers and texts come back in their full stored width.
  std::vector<Record> Records(const frame::DataFileSpec& f = frame::kHistoryFile) {
    return testsupport::ReadRecords(f.dbfName);
  }
  // The history index in key order: full key -> record number.
  Keys HistoryKeys() {
    // The pairs compare directly with a Keys literal, so a test checks the order of the keys along
    // with their record numbers.
    const frame::DataFileSpec& f = frame::kHistoryFile;
    return testsupport::IndexKeys(f.ndxName, f.keyExpression, f.keyLength, false);
  }

  // Runs the program until it ends, or until it waits for keys after the script ran out.
  // Returns the program it chained to, "" for an end, or "waiting".
  std::string Run() { return ProgramFixture::Run(history::HistoryMain); }

  // The menu lines shown in the box whose first line holds `first`, top to bottom.
  std::vector<std::string> MenuFrom(const std::string& first, size_t width) const {
    // The box is read from the row holding `first` downwards, so entries above that row are not
    // seen. Callers pass the entry they expect at the top.
    std::vector<std::string> lines;
    // Rows count from 1, so RowWith can give 0 for a text that is not on the screen. The menu is
    // then returned empty.
    const int top = RowWith(first);
    if (top == 0) return lines;
    const size_t column = pc_.RowText(top).find(first);
    // Row 21 is the last one read, since the delete question appears in row 22 and the warnings of
    // a full menu in rows 23 and 24.
    for (int r = top; r <= 21; ++r) {
      std::string line = pc_.RowText(r).substr(column, width);
      // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
      // erased and the test for empty ends the loop.
      line.erase(line.find_last_not_of(' ') + 1);
      // Codes from 0xB0 on hold the shading and box-drawing characters of the PC character set, so
      // one of them in the first column is taken as the box's edge. The cast is needed because
      // char may be signed, where 0xC9 would be negative and would not compare as above 0xB0.
      if (line.empty() || (static_cast<unsigned char>(line[0]) >= 0xB0 && static_cast<unsigned char>(line[0]) != 251))
        break;
      lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::string> RecordMenu() const { return MenuFrom(kAddEntry, 27); }
  // The text on the screen at row, column, as long as `text`.
  std::string At(int row, int column, const std::string& text) const {
    // RowText takes the first and last column, both included, hence the -1: ten characters at
    // column 20 are columns 20 to 29.
    return pc_.RowText(row, column, column + static_cast<int>(text.size()) - 1);
  }
  // Reads the BIOS data area, where 0040:0051 holds the cursor row of page 0 counted from 0.
  // Adding 1 gives the row numbering of At and RowWith.
  int CursorRow() { return pc_.machine().memory().read8(0x40, 0x51) + 1; }

  // Keys down to the record menu: the vehicle and category menu lines (1-based) and the
  // two dates as typed (MMDDYY, or empty to leave the bound open).
  void ToRecords(int vehicleLine = 1, int categoryLine = 1, const std::string& from = "", const std::string& to = "") {
    for (int i = 1; i < vehicleLine; ++i) pc_.host().Extended(kDown);
    pc_.host().Enter();
    for (int i = 1; i < categoryLine; ++i) pc_.host().Extended(kDown);
    pc_.host().Enter();
    // Six digits fill a date field and the cursor leaves it by itself, so an Enter is sent only
    // for an empty one. "010524" is taken as 01-05-2024.
    for (const std::string& d : {from, to}) d.empty() ? pc_.host().Enter() : pc_.host().Text(d);
    // The "Y" accepts the two dates, after which the record menu is shown.
    pc_.host().Text("Y");
  }
  // Fresh files: TRUCK1, FUEL, and two of its records, 01-01-1990 SHELL (record 1) and
  // 02-02-1990 ESSO (record 2).
  void MakeTruckWithTwoFuelRecords() {
    // Tests call this once for each case in a loop, and the record numbers 1 and 2 hold only in
    // new files. Removing a file that is not there is no error for fs::remove, and the next Append
    // makes it from its template.
    for (const frame::DataFileSpec* f : {&frame::kVehicleFile, &frame::kCategoryFile, &frame::kHistoryFile}) {
      fs::remove(dir_ / f->dbfName);
      fs::remove(dir_ / f->ndxName);
    }
    Vehicle("TRUCK1");
    Category("FUEL");
    History("TRUCK1", "FUEL", "19900101", "SHELL", "100.0");
    History("TRUCK1", "FUEL", "19900202", "ESSO", "200.0");
  }
  // Types a date of the 2000s into the date field of a new record: month and day, back
  // over the century, then the full year.
  void TypeDate(const std::string& monthDay, const std::string& year) {
    // The century is already filled in and the cursor skips it after the day, so two Lefts go back
    // to it. Four digits of year then fill the field, and the cursor moves on to the mileage
    // without an Enter.
    pc_.host().Text(monthDay).Extended(kLeft).Extended(kLeft).Text(year);
  }

};

TEST_F(HistoryProgramTest, WithoutLiveVehiclesTheBoxShowsAndTheMainMenuRuns) {
  // A missing vehicle file and a file whose one vehicle is deleted must look the same to the user.
  for (const bool onlyDeleted : {false, true}) {
    SCOPED_TRACE(onlyDeleted);
    for (const char* f : {"VEHICMST.DBF", "VEHICNDX.NDX"}) fs::remove(dir_ / f);
    if (onlyDeleted) Vehicle("old", "M", true);
    // The one key that the box waits for. It is queued before the run, so the program goes through
    // to the main menu.
    pc_.host().Text("x");
    EXPECT_EQ(Run(), "VELMMENU");
    EXPECT_EQ(At(10, 7, "    YOU MUST SET UP VEHICLES BEFORE ENTERING HISTORICAL DATA !"), "    YOU MUST SET UP VEHICLES BEFORE ENTERING HISTORICAL DATA !");
    EXPECT_EQ(At(11, 7, "                   PRESS A KEY TO CONTINUE."), "                   PRESS A KEY TO CONTINUE.");
    EXPECT_EQ(pc_.Char(8, 4), 0xC9) << "double box corner";
    // Attribute 31 is 0x1F, bright white on blue.
    EXPECT_EQ(pc_.Attr(10, 5), 31);
  }
  // The other three file pairs exist although the program stopped for want of vehicles, so they
  // are made before that check.
  for (const char* f : {"CATEGMST.DBF", "CATEGNDX.NDX", "VHCATMST.DBF", "VHCATNDX.NDX", "HISTFILE.DBF", "HISTINDX.NDX"})
    EXPECT_TRUE(fs::exists(dir_ / f)) << f << " made from its template";
}

TEST_F(HistoryProgramTest, WithoutCategoriesTheBoxShowsOnceAVehicleIsChosen) {
  // A live vehicle is needed to get past the first check. The category and the link are both
  // deleted, and neither may count as a category to choose from.
  Vehicle("truck");
  Category("gone", "", true);
  Link("truck", "oil", "", true);
  // Enter takes the vehicle, and only then does the box appear that "x" dismisses.
  pc_.host().Enter().Text("x");
  EXPECT_EQ(Run(), "VELMMENU");
  EXPECT_EQ(At(10, 7, "   YOU MUST SET UP CATEGORIES BEFORE ENTERING HISTORICAL DATA !"), "   YOU MUST SET UP CATEGORIES BEFORE ENTERING HISTORICAL DATA !");
  EXPECT_EQ(At(11, 7, "                  PRESS A KEY TO CONTINUE."), "                  PRESS A KEY TO CONTINUE.");
}

TEST_F(HistoryProgramTest, VehiclesSortedAndTheChosenVehiclesLinksMarked) {
  // The vehicles are added out of order, so a menu in file order would put van before Truck.
  Vehicle("van");
  Vehicle("Truck");
  Vehicle("scrapped", "M", true);
  Category("tires");
  Category("oil");
  Category("Brakes");
  Link("Truck", "oil");
  Link("Truck", "Brakes", "", true);  // a deleted link marks nothing
  Link("Truck", "wipers");            // its category is not in the category file
  Link("van", "tires");
  pc_.host().Enter();
  // The Enter chose Truck, the first menu line, and the program now waits in the category menu.
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(At(3, 30, "Truck          "), "Truck          ");
  // The menu joins the category file with the live links of the vehicle, so "wipers" is listed
  // although it is only a link. Brakes has just a deleted link and tires a link of the other
  // vehicle, so both stand unmarked.
  EXPECT_EQ(MenuFrom("Brakes", 20),
            (std::vector<std::string>{"Brakes", "oil            " + kMark, "tires", "wipers         " + kMark}));
  // The program was left waiting with its files open, so they are closed before it is started
  // again from the beginning.
  CloseAllFiles();
  // Esc in the category menu goes back to the vehicles with the vehicle kept highlighted.
  pc_.host().Extended(kDown).Enter().Esc();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(MenuFrom("Truck", 20), (std::vector<std::string>{"Truck", "van"}));
  const int vanRow = RowWith("van            ");
  // No colour is fixed here. The attribute under van's first letter is compared with that of
  // column 27 in the row above, which is Truck's, and the two must differ.
  EXPECT_NE(pc_.Attr(vanRow, static_cast<int>(pc_.RowText(vanRow).find("van")) + 1), pc_.Attr(vanRow - 1, 27))
      << "van is highlighted";
}

TEST_F(HistoryProgramTest, TheRecordMenuListsTheRangeByDateThenVendorThenRecordNumber) {
  Vehicle("truck");
  Category("oil");
  Category("tires");
  // The records are added out of order on purpose: the first one, Zeta, must be listed last among
  // those of its date.
  History("truck", "oil", "20240105", "Zeta");        // 1
  History("truck", "oil", "20231231", "Acme");        // 2
  History("truck", "oil", "20240105", "acme");        // 3
  History("truck", "oil", "20240105", "Acme");        // 4
  History("truck", "tires", "20240101", "Other");     // another category
  History("TRUCK", "oil", "20240101", "Case");        // another vehicle by case
  History("truck", "oil", "20240201", "Marked", "0.0", "*");
  History("truck", "oil", "20240301", "Later");
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> lines;
  };
  // Both bounds are inclusive, as the range from 010524 to 010524 shows. "acme" before "Acme"
  // shows that case is ignored and the record number decides, 3 before 4, for in byte order the
  // capital would come first. The marked record of 02-01-2024 appears in no list.
  const Case cases[] = {
      {"", "", {kAddEntry, "12-31-2023 Acme", "01-05-2024 acme", "01-05-2024 Acme", "01-05-2024 Zeta",
                "03-01-2024 Later"}},
      {"010524", "010524", {kAddEntry, "01-05-2024 acme", "01-05-2024 Acme", "01-05-2024 Zeta"}},
      {"", "010524", {kAddEntry, "12-31-2023 Acme", "01-05-2024 acme", "01-05-2024 Acme", "01-05-2024 Zeta"}},
      {"010624", "", {kAddEntry, "03-01-2024 Later"}},
  };
  // Every case reads the same files, since listing changes nothing in them.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to);
    ToRecords(1, 1, c.from, c.to);
    EXPECT_EQ(Run(), "waiting");
    EXPECT_EQ(RecordMenu(), c.lines);
    EXPECT_EQ(At(4, 30, "oil            "), "oil            ");
    EXPECT_EQ(RowWith("ALL REQUESTED DATES"), 0);
    CloseAllFiles();
  }
  // acme (3) and Acme (4) sort alike: Acme of record 4 comes after the one of record 3.
  // Delete the second: record 4 is marked, record 3 stays.
  ToRecords();
  // From the ADD entry, three Downs pass 12-31-2023 Acme and record 3 and reach record 4. F4 then
  // asks about it.
  pc_.host().Extended(kDown).Extended(kDown).Extended(kDown).Extended(kF4);
  // This run stops at the question so that its text can be read. The deletion itself is checked
  // after the next run.
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(At(22, 7, "DO YOU REALLY WANT TO DELETE 01-05-2024 Acme           ? Y,N "), "DO YOU REALLY WANT TO DELETE 01-05-2024 Acme           ? Y,N ");
  pc_.host().Text("Y");
  CloseAllFiles();
  ToRecords();
  // The same three Downs reach record 4 again, this time with the answer queued behind F4.
  pc_.host().Extended(kDown).Extended(kDown).Extended(kDown).Extended(kF4).Text("Y");
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RecordMenu(), (std::vector<std::string>{kAddEntry, "12-31-2023 Acme", "01-05-2024 acme",
                                                    "01-05-2024 Zeta", "03-01-2024 Later"}));
  CloseAllFiles();
  // Elements 2 and 3 are records 3 and 4. Their index keys are equal, so a delete that went by key
  // alone could have hit the wrong one.
  const auto records = Records();
  EXPECT_EQ(records[2][3], " ");
  EXPECT_EQ(records[3][3], "*");
  EXPECT_EQ(records[3][4], "     0.0") << "the number keeps its stored form";
  EXPECT_EQ(records[3][5], "       10.00");
  const Keys keys = HistoryKeys();
  // All eight records were keyed, the marked one too, and the delete takes out one key. The loop
  // makes sure that it was record 4's, not that of record 3 with the same key.
  EXPECT_EQ(keys.size(), 7u);
  for (const auto& [key, rec] : keys) EXPECT_NE(rec, 4) << key;
}

TEST_F(HistoryProgramTest, RecordsOfOneDateAndVendorListByRecordNumberWhateverItsDigits) {
  Vehicle("truck");
  Category("oil");
  // Eight records of other dates use up the numbers 1 to 8, so that the three of 01-05-2024 become
  // 9, 10 and 11.
  for (const char* date : {"20240101", "20240102", "20240103", "20240104", "20240106", "20240107", "20240108", "20240109"})
    History("truck", "oil", date, "Fill");  // records 1 to 8
  History("truck", "oil", "20240105", "ACME");  // 9
  History("truck", "oil", "20240105", "acme");  // 10
  History("truck", "oil", "20240105", "Acme");  // 11
  // The range leaves just the three records whose vendors differ in case alone, so the record
  // number decides. Compared as text, "10" and "11" would come before "9".
  ToRecords(1, 1, "010524", "010524");
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RecordMenu(), (std::vector<std::string>{kAddEntry, "01-05-2024 ACME", "01-05-2024 acme", "01-05-2024 Acme"}));
}

TEST_F(HistoryProgramTest, OnlyYesDeletesAndF4OnTheAddEntryDoesNothing) {
  Vehicle("truck");
  Category("oil");
  History("truck", "oil", "20240105", "Acme");
  // A refusal, Esc and an unrelated key must all leave the record alone. The three rounds can
  // share one record because none of them deletes it.
  for (const char* answer : {"N", "\x1B", "x"}) {
    SCOPED_TRACE(answer);
    ToRecords();
    // The first F4 falls on the ADD entry, where the highlight starts. The second falls on the
    // record and is the one that gets the answer.
    pc_.host().Extended(kF4).Extended(kDown).Extended(kF4).Text(answer);
    EXPECT_EQ(Run(), "waiting");
    EXPECT_EQ(RecordMenu(), (std::vector<std::string>{kAddEntry, "01-05-2024 Acme"}));
    CloseAllFiles();
  }
  EXPECT_EQ(Records()[0][3], " ");
  EXPECT_EQ(HistoryKeys().size(), 1u);
}

TEST_F(HistoryProgramTest, WithMoreRecordsThanTheMenuHoldsTheFirstOnesShowWithAWarning) {
  Vehicle("truck");
  Category("oil");
  History("truck", "oil", "20240301", "C");
  History("truck", "oil", "20240101", "A");
  // The 2 limits the records in the menu, with the ADD entry not counted: two records still fit
  // without a warning.
  WriteConfig("2");
  ToRecords();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RecordMenu(), (std::vector<std::string>{kAddEntry, "01-01-2024 A", "03-01-2024 C"}));
  EXPECT_EQ(RowWith("ALL REQUESTED DATES"), 0);
  CloseAllFiles();
  // B is dated between the other two. The menu now keeps the two earliest dates and drops C,
  // although C is record 1, so the choice is made by date and not by place in the file.
  History("truck", "oil", "20240201", "B");
  ToRecords();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RecordMenu(), (std::vector<std::string>{kAddEntry, "01-01-2024 A", "02-01-2024 B"}));
  EXPECT_EQ(At(23, 12, "ALL REQUESTED DATES COULD NOT BE DISPLAYED ON THIS MENU!"), "ALL REQUESTED DATES COULD NOT BE DISPLAYED ON THIS MENU!");
  EXPECT_EQ(At(24, 12, "TRY REDUCING THE NUMBER BY SUPPLYING BEGIN AND END DATES."), "TRY REDUCING THE NUMBER BY SUPPLYING BEGIN AND END DATES.");
}

TEST_F(HistoryProgramTest, AnAddIsAppendedAndThenKeyedAndListedInItsPlace) {
  Vehicle("truck");
  // The category has a unit because the form offers the quantity field only when there is a unit
  // text to go with it.
  Category("oil", "QUARTS");
  History("truck", "oil", "20240701", "Later");
  ToRecords();
  pc_.host().Enter();
  TypeDate("0630", "2024");
  // the cursor is now in the mileage, then vendor, cost, quantity, remarks
  pc_.host().Text("1,234.5").Enter().Text("Quick Lube").Enter().Enter().Text("5").Enter();
  pc_.host().Text("new filter").Extended(kPgDn);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RecordMenu(), (std::vector<std::string>{kAddEntry, "06-30-2024 Quick Lube", "07-01-2024 Later"}));
  CloseAllFiles();
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  // The separator typed in "1,234.5" is not stored, and the untouched cost is written as 0.00.
  // Each number stands right-aligned in its field, 8 characters for the mileage and 12 for the
  // cost.
  EXPECT_EQ(records[1], (Record{Fit("truck", 15), Fit("oil", 15), "20240630", " ", "  1234.5", "        0.00",
                                "     5.0", Fit("Quick Lube", 15), Fit("new filter", 50), Fit("", 50), Fit("", 50)}));
  // The new record is number 2 in the file but first in the index, since 20240630 sorts before
  // 20240701.
  EXPECT_EQ(HistoryKeys(), (Keys{{Fit("truck", 15) + Fit("oil", 15) + "20240630", 2},
                                 {Fit("truck", 15) + Fit("oil", 15) + "20240701", 1}}));
}

TEST_F(HistoryProgramTest, TheFormShowsTheDistanceUnitAndTheUnitTextOfLinkOrCategory) {
  struct Case {
    const char* distanceUnit;
    bool linked;
    const char* distanceShown;
    const char* unitsShown;
  };
  // "M" and "K" choose the distance label, and another letter leaves it blank. A live link
  // supplies the unit text even when its own is blank, so the last case shows blanks and not the
  // category's QUARTS.
  const Case cases[] = {{"M", false, "MILEAGE   ", "QUARTS    "},
                        {"K", true, "KILOMETERS", "LITRES    "},
                        {"X", false, "          ", "QUARTS    "},
                        {"M", true, "MILEAGE   ", "          "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.distanceUnit) + (c.linked ? " linked" : ""));
    // The vehicle's unit and the link change from case to case, so their files are made anew. The
    // history file can stay, as no case saves a record.
    for (const char* f : {"VEHICMST.DBF", "VEHICNDX.NDX", "VHCATMST.DBF", "VHCATNDX.NDX", "CATEGMST.DBF",
                          "CATEGNDX.NDX"})
      fs::remove(dir_ / f);
    Vehicle("truck", c.distanceUnit);
    Category("oil", "QUARTS");
    if (c.linked) Link("truck", "oil", std::string(c.unitsShown) == "LITRES    " ? "LITRES" : "");
    ToRecords();
    pc_.host().Enter();
    EXPECT_EQ(Run(), "waiting");
    EXPECT_EQ(At(3, 26, "       MOTORVELLUM 2.1        "), "       MOTORVELLUM 2.1        ");
    EXPECT_EQ(At(7, 20, "truck          "), "truck          ");
    // The date of today is in the form MM-DD-YYYY, so the two characters from position 6 are the
    // century. In 06-30-2024 they are "20", and the empty field shows "  -  -20  ".
    const std::string newDate = "  -  -" + console::Date().substr(6, 2) + "  ";  // this century
    EXPECT_EQ(At(9, 20, newDate), newDate);
    EXPECT_EQ(pc_.RowText(11, 6, 15), c.distanceShown);
    EXPECT_EQ(pc_.RowText(15, 20, 29), c.unitsShown);
    EXPECT_EQ(At(21, 26, "     * * * ADDING * * *       "), "     * * * ADDING * * *       ");
    EXPECT_EQ(CursorRow(), 9) << "a new record starts in its date";
    const bool noUnits = std::string(c.unitsShown) == "          ";
    // Compares two truths, so the check works both ways: the colour must be there without a unit
    // and must be absent with one.
    EXPECT_EQ(pc_.Attr(15, 40) == 31, noUnits) << "the quantity is painted over when there is no unit";
    CloseAllFiles();
    // Esc leaves the add with nothing appended.
    ToRecords();
    pc_.host().Enter().Esc();
    EXPECT_EQ(Run(), "waiting");
    EXPECT_NE(RowWith(kAddEntry), 0);
    CloseAllFiles();
    // The history file exists, made from its template by the program, but holds no record.
    EXPECT_TRUE(Records().empty());
  }
}

TEST_F(HistoryProgramTest, ADateOutsideTheCheckSendsTheUserBackToTheDateField) {
  Vehicle("truck");
  Category("oil");
  struct Case {
    const char* monthDay;
    const char* year;  // empty: typed as it stands, in the 1900s
    const char* stored;  // empty: refused
  };
  // The day is checked against 1 to 31 whatever the month, so 02-30 and 04-31 are stored as typed.
  // Months 00 and 13 and days 00 and 32 are refused, and so are dates before 01-01-1970 or after
  // 11-17-2065.
  const Case cases[] = {{"", "", ""},          {"0600", "2024", ""},     {"0632", "2024", ""},
                        {"0015", "2024", ""},  {"1315", "2024", ""},     {"1231", "1969", ""},
                        {"0101", "2066", ""},  {"0101", "1970", "19700101"}, {"0230", "2024", "20240230"},
                        {"0431", "2024", "20240431"}, {"1117", "2065", "20651117"}};
  // The accepted records stay in the file from case to case, so a refusal is seen by the count
  // standing still. Four of the eleven cases raise it.
  size_t written = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.monthDay) + "-" + c.year);
    ToRecords();
    pc_.host().Enter();
    if (*c.monthDay != 0) TypeDate(c.monthDay, c.year);
    // The date is checked on saving, so a refused one keeps the form open with the cursor back in
    // row 9.
    pc_.host().Extended(kPgDn);
    EXPECT_EQ(Run(), "waiting");
    CloseAllFiles();
    const auto records = Records();
    if (*c.stored == 0) {
      EXPECT_EQ(CursorRow(), 9) << "back in the date field";
      EXPECT_NE(RowWith("* * * ADDING * * *"), 0) << "the form stays";
      EXPECT_EQ(records.size(), written);
    } else {
      ++written;
      ASSERT_EQ(records.size(), written);
      EXPECT_EQ(records.back()[2], c.stored);
      EXPECT_NE(RowWith(kAddEntry), 0);
    }
  }
  // A refused date must leave no key behind either, so the index has as many keys as there are
  // records.
  EXPECT_EQ(HistoryKeys().size(), written);
}

TEST_F(HistoryProgramTest, ANumberThatDoesNotFitItsFieldIsNotStored) {
  Vehicle("truck");
  Category("oil");
  ToRecords();
  pc_.host().Enter();
  TypeDate("0630", "2024");
  // The largest mileage, 999999.9, just fills the 8 characters of the stored field. 1000000.0
  // would need 9.
  pc_.host().Text("1000000").Extended(kPgDn);  // past the field's limit and the file's width
  EXPECT_EQ(Run(), "waiting");
  EXPECT_NE(RowWith("THIS NUMBER DOES NOT FIT"), 0);
  EXPECT_EQ(CursorRow(), 11) << "back in the mileage";
  CloseAllFiles();
  // The refusal comes before the append: not even a blank or marked record is left in the file.
  EXPECT_TRUE(Records().empty());
}

TEST_F(HistoryProgramTest, AChangeRewritesTheRecordInPlaceAndEscWritesNothing) {
  Vehicle("truck");
  Category("oil");
  History("truck", "oil", "20240105", "Acme", "100.0");
  History("truck", "oil", "20240301", "Other", "200.0");
  // Esc in the change form: nothing written, the menu shown again
  ToRecords();
  // Down and Enter open record 1, and the cursor starts in the mileage, so "555" goes there and is
  // then dropped by Esc.
  pc_.host().Extended(kDown).Enter().Text("555").Esc();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RecordMenu(), (std::vector<std::string>{kAddEntry, "01-05-2024 Acme", "03-01-2024 Other"}));
  CloseAllFiles();
  EXPECT_EQ(Records()[0][4], "   100.0");
  // a change of the first record: it opens in the mileage, its date cannot be typed over
  ToRecords();
  pc_.host().Extended(kDown).Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(At(9, 20, "01-05-2024"), "01-05-2024");
  EXPECT_EQ(At(21, 26, "     * * * UPDATING * * *     "), "     * * * UPDATING * * *     ");
  // Row 11 is the mileage. A new record starts in row 9, its date, which is part of the key and
  // stays fixed in a change.
  EXPECT_EQ(CursorRow(), 11);
  CloseAllFiles();
  ToRecords();
  pc_.host().Extended(kDown).Enter().Text("2,500").Enter().Text("Best Garage").Extended(kPgDn);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RecordMenu(), (std::vector<std::string>{kAddEntry, "01-05-2024 Best Garage", "03-01-2024 Other"}));
  CloseAllFiles();
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  // Cost, quantity and remarks were not touched and keep their values. The new vendor replaces the
  // old one whole, with no rest of "Acme" behind it.
  EXPECT_EQ(records[0], (Record{Fit("truck", 15), Fit("oil", 15), "20240105", " ", "  2500.0", "       10.00",
                                "     0.0", Fit("Best Garage", 15), Fit("note", 50), Fit("", 50), Fit("", 50)}));
  EXPECT_EQ(records[1][7], Fit("Other", 15));
  // Vehicle, category and date are the whole key and none of them can be changed here, so the
  // index must be just as it was.
  EXPECT_EQ(HistoryKeys(), (Keys{{Fit("truck", 15) + Fit("oil", 15) + "20240105", 1},
                                 {Fit("truck", 15) + Fit("oil", 15) + "20240301", 2}}));
}

TEST_F(HistoryProgramTest, AChangeWritesNothingOverARecordAnotherProgramDeletedOrChangedMeanwhile) {
  const std::string key = Fit("TRUCK1", 15) + Fit("FUEL", 15) + "19900101";
  struct Case {
    const char* other;
    bool deletes;
    bool goOn;  // Enter after the message: the program goes on with the record menu built anew
  };
  // Both kinds of interference run twice. The first time the program is left at the message so
  // that it can be read, the second time Enter goes on to the new menu.
  for (const Case& c : {Case{"deletes it", true, false}, Case{"deletes it", true, true},
                        Case{"changes its vendor", false, false}, Case{"changes its vendor", false, true}}) {
    SCOPED_TRACE(std::string(c.other) + (c.goOn ? ", then Enter" : ""));
    MakeTruckWithTwoFuelRecords();
    // A opens the first record for change; B's write comes just before A's PgDn locks it.
    const auto other = [&] {
      // The delete marks the record and takes out its key, as a real one does. The change of
      // vendor needs no key, since the vendor is not part of it.
      if (c.deletes)
        testsupport::WriteAsAnotherProgram("HISTFILE.DBF", 1, "DELETE", "*", "HISTINDX.NDX",
                                           frame::kHistoryFile.keyExpression, frame::kHistoryFile.keyLength, key);
      else
        testsupport::WriteAsAnotherProgram("HISTFILE.DBF", 1, "VENDOR", Fit("B'S GARAGE", 15));
    };
    // The write falls between A's reading of the record and A's lock on it. That is why A has to
    // compare the locked record with what it first read before it writes.
    testsupport::ScopedFaultHook hook(testsupport::AtCall(dbase::Operation::kLockREC, 1, 0, other));
    // Read before the run, so it shows the record as A opens it, without the other program's
    // write.
    const auto before = Records();
    ToRecords();
    pc_.host().Extended(kDown).Enter().Text("2,500").Enter().Text("AFTER").Extended(kPgDn);
    if (c.goOn) pc_.host().Enter();
    EXPECT_EQ(Run(), "waiting");
    if (c.goOn) {
      EXPECT_EQ(RecordMenu(), c.deletes ? (std::vector<std::string>{kAddEntry, "02-02-1990 ESSO"})
                                        : (std::vector<std::string>{kAddEntry, "01-01-1990 B'S GARAGE",
                                                                    "02-02-1990 ESSO"}));
    } else {
      EXPECT_NE(RowWith("record  1  was changed"), 0) << "in a notice over the form";
    }
    CloseAllFiles();
    const auto after = Records();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0][3], c.deletes ? "*" : " ");
    // Neither kind of interference touches the mileage, so a difference here could come only from
    // A's 2,500.
    EXPECT_EQ(after[0][4], before[0][4]) << "the mileage typed in A is not written";
    EXPECT_EQ(after[0][7], Fit(c.deletes ? "SHELL" : "B'S GARAGE", 15)) << "as the other program left it";
    EXPECT_EQ(after[1], before[1]);
    // The other program's delete took out one key, and A must neither put it back nor remove
    // another.
    EXPECT_EQ(HistoryKeys().size(), c.deletes ? 1u : 2u);
  }
}

TEST_F(HistoryProgramTest, TwoProgramsAChangeAfterTheOtherProgramsDeleteWritesNothing) {
  MakeTruckWithTwoFuelRecords();
  // A opens the first record for change; just before its PgDn locks the record, program B,
  // a second process, deletes that record (F4, Y) and goes back to the main menu.
  int childStatus = -1;
  // The child is a copy of the whole process, so the keys it queues and the screen it draws leave
  // A's alone, while the files on disk are shared.
  const auto otherProgram = [this, &childStatus] {
    const pid_t child = fork();
    if (child == 0) {
      ToRecords();
      // After the delete, three Escs lead from the record menu over the categories and the
      // vehicles to the main menu.
      pc_.host().Extended(kDown).Extended(kF4).Text("Y").Esc().Esc().Esc();
      dos::ProgramEnd end;
      const std::string to = testsupport::RunEntry(history::HistoryMain, end);
      // _exit ends the child without destructors or the test framework's teardown, which belong to
      // the parent. The status tells A whether B got back to the main menu.
      _exit(to == "VELMMENU" ? 0 : 1);
    }
    // A's lock goes on only after B has ended, so the order of the two is the same in each run.
    waitpid(child, &childStatus, 0);
  };
  testsupport::ScopedFaultHook hook(testsupport::AtCall(dbase::Operation::kLockREC, 1, 0, otherProgram));
  const auto before = Records();
  ToRecords();
  pc_.host().Extended(kDown).Enter().Text("2,500").Enter().Text("AFTERDELETE").Extended(kPgDn);
  EXPECT_EQ(Run(), "waiting");
  // The starting value -1 does not read as a normal exit, so this also fails when the hook never
  // ran.
  ASSERT_TRUE(WIFEXITED(childStatus));
  EXPECT_EQ(WEXITSTATUS(childStatus), 0) << "B deleted the record and ended";
  std::string screen;
  // The rows are joined without breaks because the notice may run over the end of a row.
  for (int r = 1; r <= 25; ++r) screen += pc_.RowText(r);
  EXPECT_NE(screen.find("record  1  was changed or deleted by another program"), std::string::npos);
  CloseAllFiles();
  const auto after = Records();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0][3], "*") << "the record stays deleted";
  EXPECT_EQ(after[0][7], before[0][7]) << "A's vendor is not written";
  EXPECT_EQ(HistoryKeys(), (Keys{{Fit("TRUCK1", 15) + Fit("FUEL", 15) + "19900202", 2}}));
}

TEST_F(HistoryProgramTest, AFailedDataFileOperationIsToldLeavesFileAndIndexAgreeingAndTheNextSaveWorks) {
  using Step = testsupport::FaultStep;
  // The fields come back padded to their stored widths, so joining vehicle, category and date
  // gives the index key without further fitting.
  const auto keyOf = [](const Record& r) { return r[0] + r[1] + r[2]; };
  std::vector<testsupport::ProgramFault> faults = testsupport::RecordProgramFaults();
  faults.push_back({"GetKEY of the record list's walk", Step::kList, dbase::Operation::kGetKEY,
                    dbase::Operation::kGetKEY, "on GetKEY for HISTINDX.NDX", 1});
  for (const testsupport::ProgramFault& f : faults) {
    // Each fault is tried twice: once stopping at the message to read it, once going on to show
    // that the program still saves afterwards.
    for (bool goOn : {false, true}) {
      SCOPED_TRACE(std::string(f.what) + (goOn ? ", then on" : ""));
      MakeTruckWithTwoFuelRecords();
      const auto records = Records();
      const auto keys = HistoryKeys();
      // the record menu lists the ADD entry, 01-01-1990 SHELL (record 1), 02-02-1990 ESSO (record 2)
      if (f.step != Step::kStart) ToRecords();
      // Queues the keys that lead to the operation due to fail. A fault at the start or in the
      // list needs no more keys than those already queued.
      switch (f.step) {
        case Step::kStart:
        case Step::kList: break;
        case Step::kOpen: pc_.host().Extended(kDown).Enter(); break;
        case Step::kChange: pc_.host().Extended(kDown).Enter().Text("2,500").Enter().Text("AFTER").Extended(kPgDn); break;
        case Step::kAdd:
          pc_.host().Enter();
          TypeDate("0303", "1990");
          pc_.host().Extended(kPgDn);
          break;
        // Two Downs reach record 2, ESSO, so the record aimed at here is not the one of the change
        // step.
        case Step::kDelete: pc_.host().Extended(kDown).Extended(kDown).Extended(kF4).Text("Y"); break;
      }
      // The failure comes once the keys of the step are taken: in that step's own work.
      const size_t stepKeys = pc_.host().Pending();
      if (goOn) {
        // `acks` is the number of messages that this fault brings up, each dismissed with Enter. A
        // wrong number would shift all the keys after it.
        for (int i = 0; i < f.acks; ++i) pc_.host().Enter();
        if (f.step == Step::kStart) {
          pc_.host().Esc();
        } else {  // a new record from the record menu, then back out to the main menu
          // Extended key 71 takes the highlight back to the first entry, so that Enter means ADD
          // wherever it stood after the fault.
          pc_.host().Extended(71).Enter();
          TypeDate("0404", "1990");
          pc_.host().Extended(kPgDn).Esc().Esc().Esc();
        }
      }
      const size_t allKeys = pc_.host().Pending();
      auto& host = pc_.host();
      // The fault is armed once the keys still pending are no more than those queued after the
      // step. With 12 keys for the step and 9 after it, allKeys is 21 and the fault waits until 9
      // are left. Without `goOn` the two counts are equal, and it waits for an empty queue.
      testsupport::ScopedFaultHook hook(testsupport::FailFirstAfter(
          f.after, f.op, dbase::kIoError, [&host, stepKeys, allKeys] { return host.Pending() + stepKeys <= allKeys; }));
      if (!goOn) {
        EXPECT_EQ(Run(), "waiting");
        std::string screen;  // the rows end to end, so that a message printed over a row's end is whole
        for (int r = 1; r <= 25; ++r) screen += pc_.RowText(r);
        EXPECT_NE(screen.find(f.told), std::string::npos) << "told";
      } else {
        EXPECT_EQ(Run(), "VELMMENU");
        // No key may be left over, which shows that each message took exactly the Enter meant for
        // it.
        EXPECT_EQ(pc_.host().Pending(), 0u);
      }
      CloseAllFiles();
      auto after = Records();
      // The record saved after the fault is the last one in the file. It is checked and taken off
      // so that the rest can be compared with the state before.
      if (goOn && f.step != Step::kStart) {
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.back()[2], "19900404") << "the next record is saved";
        EXPECT_EQ(after.back()[3], " ");
        after.pop_back();
      }
      // The key is added after the record is appended, so a failure there leaves one more record
      // in the file. It must be marked deleted, or it would be live without a key.
      if (f.op == dbase::Operation::kAddKEY) {
        ASSERT_EQ(after.size(), records.size() + 1);
        EXPECT_EQ(after.back()[3], "*") << "the unkeyed record is not kept";
        after.pop_back();
      }
      EXPECT_EQ(after, records) << "nothing else written";
      // After going on, the index also holds the key of 04-04-1990, so it equals the old one only
      // in the other cases. The check below covers both.
      if (!goOn || f.step == Step::kStart) {
        EXPECT_EQ(HistoryKeys(), keys);
      }
      // every live record keyed, every key a live record's
      Keys live;
      // Builds the index that should exist from the file alone: record i + 1 for each record
      // without the mark.
      const auto all = Records();
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i][3] != "*") live.emplace_back(keyOf(all[i]), static_cast<double>(i + 1));
      // Sorting the pairs by key and then by record number gives the order in which the index is
      // read.
      std::sort(live.begin(), live.end());
      EXPECT_EQ(HistoryKeys(), live);
    }
  }
}

TEST_F(HistoryProgramTest, WithoutItsIndexTheHistoryIsNeitherAddedToNorChanged) {
  Vehicle("truck");
  Category("oil");
  History("truck", "oil", "20240105", "Acme");
  // The data file stays, so this is not the case of a missing pair that is made from the
  // templates.
  fs::remove(dir_ / "HISTINDX.NDX");
  ToRecords();
  // the open errors of the list and of the menu, then Enter on ADD
  pc_.host().Enter().Enter().Enter();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(At(10, 17, "A PROGRAM ERROR HAS OCCURRED"), "A PROGRAM ERROR HAS OCCURRED");
  EXPECT_NE(pc_.RowText(11).find("no change possible"), std::string::npos) << pc_.RowText(11);
  CloseAllFiles();
  ToRecords();
  // Enter is needed once more here to dismiss the refusal. The date and PgDn then meet no form and
  // must not add anything.
  pc_.host().Enter().Enter().Enter().Enter();
  TypeDate("0630", "2024");
  pc_.host().Extended(kPgDn);
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RowWith("* * * ADDING * * *"), 0) << "no form";
  CloseAllFiles();
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_FALSE(fs::exists(dir_ / "HISTINDX.NDX")) << "an existing data file's index is not copied";
}

TEST_F(HistoryProgramTest, ALookForADataFileThatFailsIsAnErrorAndCopiesNothing) {
  // Makes each look for a file fail with an I/O error, while the other file calls get 0 and work
  // as usual.
  dos::Files().injectErrno = [](dos::HostCall call) { return call == dos::HostCall::kFind ? EIO : 0; };
  EXPECT_EQ(Run(), "waiting");
  // The hook sits on the shared dos::Files(), so it is cleared as soon as the run is over and does
  // not reach the tests that follow.
  dos::Files().injectErrno = nullptr;
  EXPECT_EQ(At(10, 17, "A PROGRAM ERROR HAS OCCURRED"), "A PROGRAM ERROR HAS OCCURRED");
  EXPECT_NE(pc_.RowText(11).find("looking for VEHICMST.DBF"), std::string::npos) << pc_.RowText(11);
  // A failed look is not the same as a missing file. Taken for one, it would have a template
  // copied, perhaps over a data file that does exist.
  for (const char* f : {"VEHICMST.DBF", "VEHICNDX.NDX", "HISTFILE.DBF", "HISTINDX.NDX"})
    EXPECT_FALSE(fs::exists(dir_ / f)) << f;
}

TEST_F(HistoryProgramTest, EscStepsBackThroughTheLevelsToTheMainMenu) {
  Vehicle("truck");
  Category("oil");
  // After the keys to the record menu come an Esc to the categories, Enter for the category, two
  // Enters for open dates and "Y". The last three Escs leave the records, the categories and the
  // vehicles in turn.
  ToRecords();
  // record menu -> categories, which asks for the dates again after the next choice
  pc_.host().Esc().Enter().Enter().Enter().Text("Y").Esc().Esc().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
}

TEST_F(HistoryProgramTest, AFormThatCannotBeShownEndsTheProgramWithItsMessage) {
  Vehicle("truck");
  Category("oil");
  struct Case {
    const char* damage;
    const char* message;
  };
  // Each of the form's two files is broken once, and each has its own message. The .Frm is taken
  // away, the .SCR is filled with something that is not a screen.
  for (const Case& c : {Case{"VELMHIST.Frm", "Can't find VELMHIST.FRM"},
                        Case{"VELMHIST.SCR", "VELMHIST is not a compatible screen."}}) {
    SCOPED_TRACE(c.damage);
    // Both files are put back first, since the case before has removed one of them.
    for (const char* f : {"VELMHIST.Frm", "VELMHIST.SCR"})
      fs::copy_file(fs::path(VELM_DATA_DIR) / f, dir_ / f, fs::copy_options::overwrite_existing);
    if (std::string(c.damage).ends_with(".Frm"))
      fs::remove(dir_ / c.damage);
    else
      std::ofstream(dir_ / c.damage, std::ios::binary) << "not a screen at all, just some text";
    ToRecords();
    // The first Enter, on ADD, makes the program load the form. The second is for the message.
    pc_.host().Enter().Enter();
    // The empty string means that the program ended without chaining to the main menu. Its exit
    // code and message are in end_.
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(end_.exitCode, 1);
    EXPECT_EQ(end_.message, c.message);
    EXPECT_NE(RowWith(c.message), 0) << "shown on the screen too";
    CloseAllFiles();
    EXPECT_TRUE(Records().empty());
  }
}

TEST_F(HistoryProgramTest, ADamagedFormEndsTheProgramWithItsReasonAndWritesNothing) {
  Vehicle("truck");
  Category("oil");
  for (const testsupport::FormDamage& d : testsupport::FormDamages()) {
    SCOPED_TRACE(d.name);
    // The damaged copy is made from the shipped form each time, so the damages do not add up from
    // one round to the next.
    testsupport::WriteDamagedForm(fs::path(VELM_DATA_DIR) / "VELMHIST.Frm", dir_ / "VELMHIST.Frm", d);
    ToRecords();
    pc_.host().Enter().Enter();
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(end_.exitCode, 1);
    const std::string message = std::string("VELMHIST.FRM is damaged (") + d.reason + ")";
    EXPECT_EQ(end_.message, message);
    EXPECT_NE(RowWith(message), 0) << "shown on the screen too";
    CloseAllFiles();
    // The form is loaded before anything is appended, so the history file must still be empty.
    EXPECT_TRUE(Records().empty());
  }
}

TEST_F(HistoryProgramTest, AnIndependentReaderSeesTheAddedRecord) {
  // The check depends on an outside tool, so without it the test is skipped and does not fail.
  if (!testsupport::HaveDbview()) GTEST_SKIP() << "dbview is not installed";
  Vehicle("truck");
  Category("oil", "QUARTS");
  ToRecords();
  pc_.host().Enter();
  TypeDate("0630", "2024");
  pc_.host().Text("1,234.5").Enter().Text("Quick Lube").Enter().Text("49.95").Enter().Text("4.5").Enter();
  // The three Escs let the program end at the main menu by itself, so the file is read as a normal
  // end leaves it.
  pc_.host().Text("changed the oil").Extended(kPgDn).Esc().Esc().Esc();
  EXPECT_EQ(Run(), "VELMMENU");
  // Each field is followed by a bar, with its padding dropped. The empty field after the date is
  // the blank deletion mark, and the two at the end are the unused remark lines.
  EXPECT_EQ(testsupport::DbviewRecords("HISTFILE.DBF"), "truck|oil|20240630||1234.5|49.95|4.5|Quick Lube|changed the oil|||\n");
}

}  // namespace

namespace {

// F4, Y on a history record, the program killed as it removes the key (the record marked
// "*" already): the next run lists the other record alone, and the index keys it alone, as
// Perl XBase reads it.
TEST_F(HistoryProgramTest, ADeleteKilledBeforeItsKeyIsRemovedLeavesNoStaleKey) {
  MakeTruckWithTwoFuelRecords();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The hook is set in the child alone, so the parent's later run meets no fault. SIGKILL cannot
    // be caught, so no handler or destructor can tidy up the half-done delete.
    testsupport::ScopedFaultHook hook(
        testsupport::AtCall(dbase::Operation::kDeleteKEY, 1, 0, [] { ::kill(::getpid(), SIGKILL); }));
    ToRecords();
    pc_.host().Extended(kDown).Extended(kF4).Text("Y");
    dos::ProgramEnd end;
    testsupport::RunEntry(history::HistoryMain, end);
    // Reached only if the program was not killed. The parent then sees a normal exit, and its
    // check for the signal fails.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The parent's own run, on the files as the killed child left them. The child's keys were queued
  // in its copy of the process, so the queue here starts empty.
  ToRecords();
  EXPECT_EQ(Run(), "waiting");
  EXPECT_EQ(RecordMenu(), (std::vector<std::string>{kAddEntry, "02-02-1990 ESSO"}));
  CloseAllFiles();
  EXPECT_EQ(Records()[0][3], "*");
  // One key must be left, that of record 2. A key still pointing at record 1 would lead to a
  // record marked as deleted.
  EXPECT_EQ(HistoryKeys(), (Keys{{Fit("TRUCK1", 15) + Fit("FUEL", 15) + "19900202", 2}}));
  if (testsupport::HaveXbaseIndex()) {
    // A second, independent reader gives each entry as key and record number, so the check does
    // not rest on the index code under test.
    EXPECT_EQ(testsupport::XbaseIndexEntries((dir_ / "HISTINDX.NDX").string(), true),
              "TRUCK1         FUEL           19900202|2\n");
  }
}

}  // namespace
