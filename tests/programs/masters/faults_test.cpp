// The master programs against failing data-file operations: for each operation a program
// calls, a failure injected at its change, add or delete is told, leaves the files as they
// were (or in agreement with each other), and the program goes on to save the next record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbase/status.h"
#include "programs/masters/velmcatg.h"
#include "programs/masters/velmvehc.h"
#include "programs/masters/velmvhct.h"
#include "tests/programs/masters/master_fixture.h"
#include "tests/support/fault_hook.h"

namespace {

using namespace mastertest;
using dbase::Operation;

constexpr int16_t kInjected = dbase::kIoError;
constexpr uint8_t kHome = 71;

using Keystrokes = std::function<void(host::HeadlessHost&)>;

struct Program {
  const char* name;
  void (*main)();
  const FileSpec* files;  // the pair the program writes
  Keystrokes open;        // keys from the start to Enter on record 1 for a change
  Keystrokes change;      // the form of that change filled in, to PgDn
  Keystrokes add;         // to PgDn in the form of a new record
  Keystrokes erase;       // to Y at the delete question for record 2
  Keystrokes finally;     // from the menu: a new record saved, then out to the main menu
  Record finalKey;        // the key fields of that record
  Keystrokes leave;       // from the first menu out to the main menu
};

using Step = testsupport::FaultStep;

class MasterFaultTest : public MasterFixture {
 protected:
  MasterFaultTest()
      : MasterFixture({"VEHICMST.DDF", "VEHICNDX.DNX", "CATEGMST.DDF", "CATEGNDX.DNX", "VHCATMST.DDF", "VHCATNDX.DNX",
                       "VELMVEHC.Frm", "VELMVEHC.SCR", "VELMCATG.Frm", "VELMCATG.SCR", "VELMVHCT.Frm",
                       "VELMVHCT.SCR"}) {}

  void MakeFleet() {
    Make(kVehicles, {{"TRUCK1", " ", "", "", "0.0", "M"}, {"VAN2", " ", "", "", "0.0", "M"}});
    Make(kCategories, {{"FUEL", " ", "", "0", "0.0", ""}, {"OIL", " ", "", "0", "0.0", ""}});
    Make(kLinks, {{"TRUCK1", "FUEL", " ", "", "0", "0.0", ""}, {"TRUCK1", "TIRES", " ", "", "0", "0.0", ""}});
  }

  std::string Screen() const {
    std::string text;
    for (int r = 1; r <= 25; ++r) text += pc_.RowText(r) + "\n";
    return text;
  }

  // Every live record has its key, every key names a live record with that key.
  void ExpectFileAndIndexAgree(const FileSpec& spec) {
    const auto records = Records(spec);
    Keys live;
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i][static_cast<size_t>(spec.deleteField - 1)] == "*") continue;
      std::string key = KeyOf(spec, records[i]);
      key.erase(key.find_last_not_of(' ') + 1);
      live.emplace_back(key, static_cast<double>(i + 1));
    }
    std::sort(live.begin(), live.end());
    EXPECT_EQ(KeysOf(spec), live);
  }

  void RunTable(const Program& p) {
    for (const testsupport::ProgramFault& f : testsupport::RecordProgramFaults()) {
      for (bool goOn : {false, true}) {
        SCOPED_TRACE(std::string(p.name) + ": " + f.what + (goOn ? ", then on" : ""));
        MakeFleet();
        const auto records = Records(*p.files);
        const auto keys = KeysOf(*p.files);
        {
          switch (f.step) {
            case Step::kOpen: p.open(pc_.host()); break;
            case Step::kChange:
              p.open(pc_.host());
              p.change(pc_.host());
              break;
            case Step::kAdd: p.add(pc_.host()); break;
            case Step::kDelete: p.erase(pc_.host()); break;
            case Step::kStart:
            case Step::kList: break;
          }
          // The failure comes once the keys of the step are taken: in that step's own work.
          const size_t stepKeys = pc_.host().Pending();
          if (goOn) {
            for (int i = 0; i < f.acks; ++i) pc_.host().Enter();
            (f.step == Step::kStart ? p.leave : p.finally)(pc_.host());
          }
          const size_t allKeys = pc_.host().Pending();
          auto& host = pc_.host();
          testsupport::ScopedFaultHook hook(
              testsupport::FailFirstAfter(f.after, f.op, kInjected, [&host, stepKeys, allKeys] { return host.Pending() + stepKeys <= allKeys; }));
          if (!goOn) {
            EXPECT_EQ(Run(p.main), "waiting");
            EXPECT_NE(RowWith(f.told), 0) << "told:\n" << Screen();
            CloseAllFiles();
          } else {
            EXPECT_EQ(Run(p.main), "VELMMENU");
            EXPECT_EQ(pc_.host().Pending(), 0u);
          }
        }
        auto after = Records(*p.files);
        if (goOn && f.step != Step::kStart) {
          ASSERT_FALSE(after.empty());
          EXPECT_EQ(KeyOf(*p.files, after.back()), KeyOf(*p.files, p.finalKey)) << "the next record is saved";
          EXPECT_NE(after.back()[static_cast<size_t>(p.files->deleteField - 1)], "*");
          after.pop_back();
        }
        if (f.op == Operation::kAddKEY) {
          ASSERT_EQ(after.size(), records.size() + 1);
          EXPECT_EQ(after.back()[static_cast<size_t>(p.files->deleteField - 1)], "*") << "the unkeyed record is not kept";
          after.pop_back();
        }
        EXPECT_EQ(after, records) << "nothing else written";
        if (!goOn || f.step == Step::kStart) {
          EXPECT_EQ(KeysOf(*p.files), keys);
        }
        ExpectFileAndIndexAgree(*p.files);
      }
    }
  }
};

// The menus list TRUCK1 and VAN2 (or FUEL and OIL) under the ADD entry, in that order.
TEST_F(MasterFaultTest, VehiclesProgram) {
  RunTable({"VELMVEHC", masters::VehicleMasterMain, &kVehicles,
            [](host::HeadlessHost& h) { h.Extended(kDown).Enter(); },
            [](host::HeadlessHost& h) { h.Text("Red van").Extended(kPgDn); },
            [](host::HeadlessHost& h) { h.Enter().Text("NEW1").Extended(kPgDn); },
            [](host::HeadlessHost& h) { h.Extended(kDown).Extended(kDown).Extended(kF4).Text("Y"); },
            [](host::HeadlessHost& h) { h.Extended(kHome).Enter().Text("LAST9").Extended(kPgDn).Esc(); },
            {"LAST9"}, [](host::HeadlessHost& h) { h.Esc(); }});
}

TEST_F(MasterFaultTest, CategoriesProgram) {
  RunTable({"VELMCATG", masters::CategoryMasterMain, &kCategories,
            [](host::HeadlessHost& h) { h.Extended(kDown).Enter(); },
            [](host::HeadlessHost& h) { h.Text("Diesel").Extended(kPgDn); },
            [](host::HeadlessHost& h) { h.Enter().Text("NEW1").Extended(kPgDn); },
            [](host::HeadlessHost& h) { h.Extended(kDown).Extended(kDown).Extended(kF4).Text("Y"); },
            [](host::HeadlessHost& h) { h.Extended(kHome).Enter().Text("LAST9").Extended(kPgDn).Esc(); },
            {"LAST9"}, [](host::HeadlessHost& h) { h.Esc(); }});
}

// TRUCK1's category menu: the ADD entry, FUEL (linked, record 1), OIL, TIRES (linked only,
// record 2).
TEST_F(MasterFaultTest, LinkProgram) {
  RunTable({"VELMVHCT", masters::VehicleCategoryMain, &kLinks,
            [](host::HeadlessHost& h) { h.Enter().Extended(kDown).Enter(); },
            [](host::HeadlessHost& h) { h.Text("Diesel").Extended(kPgDn); },
            [](host::HeadlessHost& h) { h.Enter().Extended(kDown).Extended(kDown).Enter().Extended(kPgDn); },
            [](host::HeadlessHost& h) { h.Enter().Extended(kDown).Extended(kDown).Extended(kDown).Extended(kF4).Text("Y"); },
            [](host::HeadlessHost& h) {
              h.Extended(kHome).Extended(kDown).Extended(kDown).Enter().Extended(kPgDn).Esc().Esc();
            },
            {"TRUCK1", "OIL"}, [](host::HeadlessHost& h) { h.Esc(); }});
}

}  // namespace
