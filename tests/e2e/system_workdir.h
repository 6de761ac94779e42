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
    int16_t dbf = 0, ndx = 0, st = -1, i1 = 0, i2 = 0, fields = 0, length = 0;
    dbase::OpenDBF(dbf, st, dbfName, 3, 0);
    ASSERT_EQ(st, 0) << dbfName;
    dbase::OpenNDX(ndx, st, ndxName, 3, 1, expression, keyLength, 0, 0);
    ASSERT_EQ(st, 0) << ndxName;
    double count = 0;
    std::string text;
    dbase::StatusDBF(dbf, st, i1, i2, count, fields, length, text);
    std::string buffer(static_cast<size_t>(length), ' ');
    for (size_t k = 1; k <= values.size(); ++k) {
      dbase::PutFLD(dbf, st, static_cast<int16_t>(k), "", values[k - 1], buffer);
      ASSERT_EQ(st, 0) << dbfName << " field " << k;
    }
    double rec = 0;
    dbase::PutREC(dbf, st, rec, buffer);
    ASSERT_EQ(st, 0);
    dbase::AddKEY(ndx, st, key, rec);
    ASSERT_EQ(st, 0);
    dbase::CloseDBF(dbf, st, 0);
    dbase::CloseNDX(ndx, st);
  }

 private:
  testsupport::ScratchDir work_;
};

}  // namespace e2e
