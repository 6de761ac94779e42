// A working directory set up as the start script and the main menu leave it: the shipped
// data files and the configuration hand-over file, in which the built programs are started
// in a pseudo-terminal.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/append_records.h"
#include "tests/support/scratch_dir.h"

namespace e2e {

class SystemWorkDir {
 public:
  explicit SystemWorkDir(const std::string& prefix) : work_(prefix) {
    for (const auto& e : std::filesystem::directory_iterator(DataDir()))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), work_.path() / e.path().filename());
    work_.Write("VELMCONF.CNF", "MOTORVELLUM 2.1\r\n\r\n500\r\n");
  }

  static std::filesystem::path BinDir() { return VELM_BIN_DIR; }
  static std::filesystem::path DataDir() { return BinDir().parent_path() / "data"; }
  // True when every one of the programs is built.
  static bool Built(std::initializer_list<const char*> programs) {
    for (const char* p : programs)
      if (!std::filesystem::exists(BinDir() / p)) return false;
    return true;
  }

  // Starts a program of the build in this directory.
  std::unique_ptr<PtySession> Start(const std::string& program, const std::vector<std::string>& args = {}) const {
    PtySession::Options o;
    o.workingDirectory = work_.path().string();
    return std::make_unique<PtySession>((BinDir() / program).string(), args, o);
  }

  const testsupport::ScratchDir& dir() const { return work_; }

  // Appends one record of these values (already at their field widths) and its key, through
  // the data-file library, in the current directory.
  static void Append(const std::string& dbfName, const std::string& ndxName, const std::string& expression,
                     int16_t keyLength, const std::vector<std::string>& values, const std::string& key) {
    ASSERT_EQ(testsupport::AppendRecord({dbfName, ndxName, expression, keyLength, 1}, {values, key}).failure, "");
  }

 private:
  testsupport::ScratchDir work_;
};

}  // namespace e2e
