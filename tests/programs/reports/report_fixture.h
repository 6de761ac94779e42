// A report program's working directory for the tests: the shipped templates, the four data
// files made from them, records added through the data-file library as the programs add
// them, the hand-over file, and the work file read back line by line.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frame/records.h"
#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "programs/reports/report_flow.h"
#include "tests/support/append_records.h"
#include "tests/support/scratch_dir.h"

namespace reporttest {

namespace fs = std::filesystem;

inline std::string Fit(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  return s + std::string(width - s.size(), ' ');
}

struct History {
  std::string vehicle = "", category = "", date = "", mileage = "", cost = "", volume = "", vendor = "";
  std::string remarks1 = "", remarks2 = "", remarks3 = "";
  bool deleted = false;
};

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(VELM_DATA_DIR)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".DDF" || ext == ".DNX") fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
    for (const frame::DataFileSpec* f :
         {&frame::kVehicleFile, &frame::kCategoryFile, &frame::kVehicleCategoryFile, &frame::kHistoryFile}) {
      fs::copy_file(dir_ / f->dbfTemplate, dir_ / f->dbfName);
      fs::copy_file(dir_ / f->ndxTemplate, dir_ / f->ndxName);
    }
    dos::SetProgramDirectory(dir_.string());
    prim::ResetVideoState();
    console::SetCommandLine("");
    scratch_.Write("VELMCONF.CNF", "MOTORVELLUM 2.1\r\n\r\n500\r\n");
    pc_.host().idleLimitSeconds = 5;
  }
  void TearDown() override {
    for (int16_t h = 1; h <= 40; ++h) {
      int16_t st = 0;
      dbase::CloseDBF(h, st, 0);
      dbase::CloseNDX(h, st);
    }
  }

  // Appends a record of these field values and, unless `key` is empty, adds its key.
  static double Append(const frame::DataFileSpec& spec, const std::vector<std::string>& values,
                       const std::string& key) {
    const auto appended = testsupport::AppendRecord(spec, {values, key});
    EXPECT_EQ(appended.failure, "");
    return appended.number;
  }
  static void AddVehicle(const std::string& name, const std::string& info1 = "", const std::string& info2 = "",
                         const std::string& odometer = "0.0", const std::string& unit = "M") {
    Append(frame::kVehicleFile, {name, " ", info1, info2, odometer, unit}, frame::VehicleKey(name));
  }
  static void AddCategory(const std::string& name, const std::string& desc = "", const std::string& days = "0",
                          const std::string& miles = "0.0", const std::string& units = "") {
    Append(frame::kCategoryFile, {name, " ", desc, days, miles, units}, frame::CategoryKey(name));
  }
  static void AddLink(const std::string& vehicle, const std::string& category, const std::string& desc = "",
                      const std::string& days = "0", const std::string& miles = "0.0",
                      const std::string& units = "") {
    Append(frame::kVehicleCategoryFile, {vehicle, category, " ", desc, days, miles, units},
           frame::VehicleCategoryKey(vehicle, category));
  }
  // A history record keyed in HISTINDX.NDX unless `keyed` is false.
  static void AddHistory(const History& h, bool keyed = true) {
    Append(frame::kHistoryFile,
           {h.vehicle, h.category, h.date, h.deleted ? "*" : " ", h.mileage.empty() ? "0.0" : h.mileage,
            h.cost.empty() ? "0.00" : h.cost, h.volume.empty() ? "0.0" : h.volume, h.vendor, h.remarks1,
            h.remarks2, h.remarks3},
           keyed ? frame::HistoryKey(h.vehicle, h.category, h.date) : "");
  }

  // The choice as the pick lists leave it.
  static void Choose(reports::ReportState& s, const std::vector<std::string>& vehicles,
                     const std::vector<std::string>& categories) {
    s.Choice.ChosenVehicles = {""};
    for (const auto& v : vehicles) s.Choice.ChosenVehicles.push_back(v);
    s.Choice.ChosenVehicleCount = static_cast<int16_t>(vehicles.size());
    s.Choice.ChosenCategories = {""};
    for (const auto& c : categories) s.Choice.ChosenCategories.push_back(c);
    s.Choice.ChosenCategoryCount = static_cast<int16_t>(categories.size());
    s.HighestMileage.assign(vehicles.size() + 1, 0.0);
  }

  // The lines of a file split at CR LF; the text after the last CR LF is the last element.
  std::vector<std::string> Lines(const std::string& name) const {
    const std::string bytes = scratch_.Read(name);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
      lines.push_back(bytes.substr(start, at - start));
    lines.push_back(bytes.substr(start));
    return lines;
  }

  // Runs a step of a program; "" when it returned, the program chained to when it ended,
  // "waiting" when it waited for keys after the script ran out.
  static std::string Run(const std::function<void()>& step) {
    try {
      step();
    } catch (const dos::ProgramEnd& end) {
      return end.chainTo.empty() ? "end" : end.chainTo;
    } catch (const host::ScriptExhausted&) {
      return "waiting";
    }
    return "";
  }

  // Compares line by line, so a failure names the line.
  static void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
      EXPECT_EQ(i < actual.size() ? actual[i] : "<none>", i < expected.size() ? expected[i] : "<none>")
          << "line " << i + 1;
    }
  }

  testsupport::ScratchDir scratch_{"velmrpt"};
  const fs::path dir_ = scratch_.path();
  host::HeadlessPc pc_;
};

}  // namespace reporttest
