// Damaged indexes through every program that opens them: the damage is told with the
// library's text and the advice to reorganise, never read as an index without keys.
#include <cstring>
#include <fstream>
#include <iterator>

#include "frame/startup.h"
#include "platform/dbase/status.h"
#include "programs/history/velmhist.h"
#include "programs/masters/velmcatg.h"
#include "programs/masters/velmvehc.h"
#include "programs/masters/velmvhct.h"
#include "programs/reports/velmrpt1.h"
#include "programs/reports/velmrpt2.h"
#include "programs/reports/velmrpt3.h"
#include "programs/reports/velmrpt4.h"
#include "programs/reports/velmrpt5.h"
#include "programs/utilities/velmprge.h"
#include "tests/programs/utilities/utilities_fixture.h"
#include "tests/support/box_check.h"

namespace {

using namespace utiltest;
using Bytes = std::vector<uint8_t>;

constexpr size_t kBlock = 512;

uint32_t Get32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

enum class Damage { kKeysOutOfOrder, kLeafOf500Keys, kCycle, kRecord60000 };

const char* Name(Damage d) {
  switch (d) {
    case Damage::kKeysOutOfOrder: return "keys out of order in a leaf";
    case Damage::kLeafOf500Keys: return "a leaf claiming 500 keys";
    case Damage::kCycle: return "a cycle";
    case Damage::kRecord60000: return "an entry naming record 60000";
  }
  return "?";
}

// Damages the leftmost leaf of an index file as it lies on disk (the published block
// layout: the root's number at offset 0 of the header, then per block a key count and
// entries of child, record number and key).
void DamageIndex(const fs::path& path, Damage damage) {
  std::ifstream in(path, std::ios::binary);
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ASSERT_GE(b.size(), 2 * kBlock) << path;
  const uint32_t root = Get32(b, 0);
  uint32_t leaf = root;
  for (int depth = 0; depth < 10 && Get32(b, leaf * kBlock + 4) != 0; ++depth) leaf = Get32(b, leaf * kBlock + 4);
  const size_t at = leaf * kBlock;
  ASSERT_GE(Get32(b, at), 2u) << "the leaf needs two keys";
  switch (damage) {
    case Damage::kKeysOutOfOrder: b[at + 4 + 8] = '~'; break;  // the first key now sorts last
    case Damage::kLeafOf500Keys: Put32(b, at, 500); break;
    case Damage::kCycle:  // an inner block of no keys whose only child is the root
      Put32(b, at, 0);
      Put32(b, at + 4, root);
      break;
    case Damage::kRecord60000: Put32(b, at + 8, 60000); break;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()),
                                                                 static_cast<std::streamsize>(b.size()));
}

class DamagedIndexTest : public UtilityTest {
 protected:
  void SetUp() override {
    UtilityTest::SetUp();
    // The forms, screens and report index templates besides the data templates.
    for (const auto& entry : fs::directory_iterator(VELM_DATA_DIR)) {
      if (entry.is_regular_file() && !fs::exists(dir_ / entry.path().filename()))
        fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
  }
  void MakeFleet() {
    MakeFile(frame::kVehicleFile, {{"TRUCK1", " "}, {"VAN2", " "}});
    MakeFile(frame::kCategoryFile, {{"FUEL", " "}, {"OIL", " "}});
    MakeFile(frame::kVehicleCategoryFile, {{"TRUCK1", "FUEL", " "}, {"TRUCK1", "OIL", " "}});
    MakeFile(frame::kHistoryFile, {{"TRUCK1", "FUEL", "19900101", " ", "100.0", "7.77", "1.0", "SHELL"},
                                   {"TRUCK1", "FUEL", "19900202", " ", "200.0", "8.88", "1.0", "SHELL"}});
  }
  // The screen as one text, rows joined by new lines.
  std::string Screen() const {
    std::string text;
    for (int r = 1; r <= 25; ++r) text += pc_.RowText(r) + "\n";
    return text;
  }
};

struct Opener {
  const char* program;
  void (*main)();
  const char* keys;    // to the point where the program opens the index
  bool walksIt;        // reads the records the index names in key order from there
};

struct IndexCase {
  const frame::DataFileSpec* files;
  std::vector<Opener> openers;
};

TEST_F(DamagedIndexTest, EveryProgramTellsTheDamageAndPointsToTheReorganiser) {
  const char* const kReports = " \x1b \x1bN\r\rY";  // a vehicle, a category, no summary, all dates
  const IndexCase cases[] = {
      {&frame::kVehicleFile,
       {{"VELMRPT1", reports::VehicleReportMain, "", true},
        {"VELMRPT2", reports::CategoryReportMain, " \x1b", true},  // the category pick comes first
        {"VELMRPT3", reports::VendorReportMain, " \x1b", true},
        {"VELMRPT4", reports::MaintenanceReportMain, "", true},
        {"VELMRPT5", reports::VehicleMasterListMain, "", true},
        {"VELMPRGE", utilities::PurgeMain, "", true},
        {"VELMVEHC", masters::VehicleMasterMain, "", false},
        {"VELMVHCT", masters::VehicleCategoryMain, "", false},
        {"VELMHIST", history::HistoryMain, "", false}}},
      {&frame::kCategoryFile,
       {{"VELMRPT1", reports::VehicleReportMain, " \x1b", true},
        {"VELMRPT2", reports::CategoryReportMain, "", true},
        {"VELMRPT3", reports::VendorReportMain, "", true},
        {"VELMRPT4", reports::MaintenanceReportMain, " \x1b", true},
        {"VELMRPT5", reports::VehicleMasterListMain, " \x1b", false},
        {"VELMCATG", masters::CategoryMasterMain, "", false},
        {"VELMVHCT", masters::VehicleCategoryMain, "\r", false},
        {"VELMHIST", history::HistoryMain, "\r", false}}},
      {&frame::kVehicleCategoryFile,
       {{"VELMRPT1", reports::VehicleReportMain, " \x1b", true},
        {"VELMRPT2", reports::CategoryReportMain, "", true},
        {"VELMRPT3", reports::VendorReportMain, "", true},
        {"VELMRPT4", reports::MaintenanceReportMain, " \x1b", true},
        {"VELMRPT5", reports::VehicleMasterListMain, " \x1b", false},
        {"VELMVHCT", masters::VehicleCategoryMain, "\r", true},
        {"VELMHIST", history::HistoryMain, "\r", true}}},
      {&frame::kHistoryFile,
       {{"VELMRPT1", reports::VehicleReportMain, kReports, true},
        {"VELMRPT2", reports::CategoryReportMain, kReports, false},
        {"VELMRPT3", reports::VendorReportMain, kReports, false},
        {"VELMRPT4", reports::MaintenanceReportMain, " \x1b \x1b\r\rY\rY", true},
        {"VELMRPT5", reports::VehicleMasterListMain, " \x1b", false},
        {"VELMPRGE", utilities::PurgeMain, " \x1b" "20\ry", true},
        {"VELMHIST", history::HistoryMain, "\r\r\r\rY", true}}},
  };
  std::string corrupt, outOfRange;
  dbase::ErrorMSG(dbase::kIndexCorrupt, corrupt);
  dbase::ErrorMSG(dbase::kRecordOutOfRange, outOfRange);
  for (const IndexCase& c : cases) {
    for (Damage damage : {Damage::kKeysOutOfOrder, Damage::kLeafOf500Keys, Damage::kCycle, Damage::kRecord60000}) {
      for (const Opener& o : c.openers) {
        if (damage == Damage::kRecord60000 && !o.walksIt) continue;  // met only by a walk
        SCOPED_TRACE(std::string(o.program) + " on " + c.files->ndxName + ", " + Name(damage));
        MakeFleet();
        const auto before = Records(c.files->dbfName, 4);
        DamageIndex(dir_ / c.files->ndxName, damage);
        fs::remove(dir_ / "VELMPRGE.DAT");
        pc_.host().Text(o.keys);
        EXPECT_EQ(Run(o.main), "waiting") << "at the error box";
        EXPECT_EQ(pc_.host().Pending(), 0u) << "the index was met where the program opens it";
        const std::string screen = Screen();
        EXPECT_NE(screen.find("A PROGRAM ERROR HAS OCCURRED"), std::string::npos) << screen;
        const bool record = damage == Damage::kRecord60000;
        EXPECT_NE(screen.find(record ? outOfRange : corrupt), std::string::npos) << screen;
        // What failed: the index at its open, or the read of the record it names (by number,
        // or in the record programs by the key that named it).
        if (record)
          EXPECT_TRUE(screen.find("60000") != std::string::npos || screen.find("GetREC for") != std::string::npos)
              << screen;
        else
          EXPECT_NE(screen.find(c.files->ndxName), std::string::npos) << screen;
        EXPECT_NE(screen.find(frame::kReorganizeAdvice), std::string::npos) << screen;
        EXPECT_EQ(testsupport::BoxTrouble(pc_, {"A PROGRAM ERROR HAS OCCURRED", "PRESS A KEY TO CONTINUE."}), "");
        EXPECT_EQ(screen.find("YOU MUST SET UP"), std::string::npos) << screen;
        EXPECT_EQ(Records(c.files->dbfName, 4), before) << "nothing written";
        EXPECT_FALSE(scratch_.Exists("VELMPRGE.DAT")) << "no purge handed over";
        CloseAllFiles();
      }
    }
  }
}

// A data file whose header counts more records than the file holds: the programs that open
// it tell so in an error box that holds the whole text (where it is the library's, the
// file and the count included).
TEST_F(DamagedIndexTest, ARecordCountPastTheFilesEndIsToldWholeInsideTheBox) {
  const struct {
    const char* program;
    void (*main)();
    const frame::DataFileSpec* files;
    const char* keys;
    bool libraryText;  // the box holds the library's text with the place of the damage
  } cases[] = {
      {"VELMHIST", history::HistoryMain, &frame::kHistoryFile, "\r\r\r\rY", true},
      {"VELMRPT1", reports::VehicleReportMain, &frame::kHistoryFile, " \x1b \x1bN\r\rY", false},
      {"VELMVEHC", masters::VehicleMasterMain, &frame::kVehicleFile, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    MakeFleet();
    {
      std::fstream f(dir_ / c.files->dbfName, std::ios::binary | std::ios::in | std::ios::out);
      const char count[4] = {'\x60', '\xEA', 0, 0};  // 60000 records
      f.seekp(4);
      f.write(count, 4);
    }
    pc_.host().Text(c.keys);
    EXPECT_EQ(Run(c.main), "waiting") << "at the error box";
    const std::string screen = Screen();
    EXPECT_NE(screen.find(c.files->dbfName), std::string::npos) << screen;
    if (c.libraryText) {
      EXPECT_NE(screen.find("60000"), std::string::npos) << screen;
    }
    EXPECT_EQ(testsupport::BoxTrouble(pc_, {"A PROGRAM ERROR HAS OCCURRED", "PRESS A KEY TO CONTINUE."}), "");
    CloseAllFiles();
  }
}

}  // namespace
