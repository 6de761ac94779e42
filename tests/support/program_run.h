// Running one of the system's programs in a headless test, and reading back what it left:
// its end or chain, the rows of its screen, the entries of an index it wrote.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/console.h"
#include "platform/dbase/dbase.h"
#include "platform/dbase/dbf_table.h"
#include "platform/dos/chain.h"
#include "platform/host/headless_host.h"
#include "primitives/video.h"
#include "tests/support/scratch_dir.h"

namespace testsupport {

// Runs a program's entry until it ends, or until it waits for keys after the script ran out.
// Returns the program it chained to, "" for an end (kept in `end`), or "waiting".
inline std::string RunEntry(void (*entry)(), dos::ProgramEnd& end) {
  try {
    entry();
  } catch (const dos::ProgramEnd& e) {
    end = e;
    return e.chainTo;
  } catch (const host::ScriptExhausted&) {
    return "waiting";
  }
  ADD_FAILURE() << "the program returned";
  return "?";
}

// The first row of the shown screen whose text holds `text`, 0 when none does.
inline int RowWith(const host::HeadlessPc& pc, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (pc.RowText(r).find(text) != std::string::npos) return r;
  return 0;
}

// An index in key order: each entry's key (without trailing blanks when `trim`) and record
// number. Empty, with a test failure, when the index does not open.
using IndexEntries = std::vector<std::pair<std::string, double>>;
inline IndexEntries IndexKeys(const std::string& name, const std::string& expression, int16_t keyLength,
                              bool trim = true) {
  IndexEntries keys;
  int16_t ndx = 0, st = -1;
  dbase::OpenNDX(ndx, st, name, 0, 1, expression, keyLength, 0, 0);
  EXPECT_EQ(st, 0) << name;
  if (st != 0) return keys;
  std::string key(static_cast<size_t>(keyLength), ' ');
  double rec = 0;
  for (int16_t mode = 3;; mode = 1) {
    dbase::GetKEY(ndx, st, key, rec, mode);
    if (st != 0) break;
    keys.emplace_back(trim ? key.substr(0, key.find_last_not_of(' ') + 1) : key, rec);
  }
  dbase::CloseNDX(ndx, st);
  return keys;
}

// The working directory and headless PC a program's tests run in: the named shipped files
// copied in from the build's data, the program directory set to it, a fresh screen state, no
// command line and the main menu's VELMCONF.CNF; files a stopped run left open are closed
// afterwards.
class ProgramFixture : public ::testing::Test {
 protected:
  ProgramFixture(const std::string& prefix, std::vector<std::string> shipped)
      : shipped_(std::move(shipped)), scratch_(prefix), dir_(scratch_.path()) {}

  void SetUp() override {
    for (const std::string& f : shipped_) {
      const std::filesystem::path from = std::filesystem::path(VELM_DATA_DIR) / f;
      ASSERT_TRUE(std::filesystem::exists(from)) << f << " is built into " << VELM_DATA_DIR;
      std::filesystem::copy_file(from, dir_ / f);
    }
    dos::SetProgramDirectory(dir_.string());
    prim::ResetVideoState();
    console::SetCommandLine("");
    WriteConfig("500");
    pc_.host().idleLimitSeconds = 5;
  }
  void TearDown() override {
    CloseAllFiles();
    dbase::SetRecordLockWait(5000);
  }

  // A run that stopped waiting for keys left its files open.
  static void CloseAllFiles() {
    for (int16_t h = 1; h <= 40; ++h) {
      int16_t st = 0;
      dbase::CloseDBF(h, st, 0);
      dbase::CloseNDX(h, st);
    }
  }
  void WriteConfig(const std::string& capacity) const {
    std::ofstream(dir_ / "VELMCONF.CNF", std::ios::binary) << "MOTORVELLUM 2.1\r\n\r\n" << capacity << "\r\n";
  }

  // Runs the program until it ends, or until it waits for keys after the script ran out.
  // Returns the program it chained to, "" for an end, or "waiting".
  std::string Run(void (*entry)()) { return RunEntry(entry, end_); }
  // The row whose text holds `text`, 0 when none does.
  int RowWith(const std::string& text) const { return testsupport::RowWith(pc_, text); }

  std::vector<std::string> shipped_;
  ScratchDir scratch_;
  const std::filesystem::path dir_;
  host::HeadlessPc pc_;
  dos::ProgramEnd end_;
};

}  // namespace testsupport
