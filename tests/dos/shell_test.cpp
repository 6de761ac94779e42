// The command shell's COPY and TYPE to PRN, done natively, and the printer destination.
#include "platform/dos/shell.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/dos/printer.h"
#include "platform/dos/shell_io.h"

namespace dos {
namespace {

// A fresh current directory per test, and the environment put back after it.
class ShellTest : public ::testing::Test {
 protected:
  // Changes into a new directory under /tmp, so the bare file names in the tests resolve there.
  // The old directory is kept in old_ for the way back, and both environment variables are read
  // before a test can change them.
  void SetUp() override {
    char tmpl[] = "/tmp/velm-shell-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(getcwd(old_, sizeof old_), old_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // The comma puts both assignments under the if. hadPrinter_ tells a variable that was unset
    // from one that was set but empty, which savedPrinter_ alone could not.
    if (const char* p = std::getenv("VELM_PRINTER")) savedPrinter_ = p, hadPrinter_ = true;
    if (const char* p = std::getenv("PATH")) savedPath_ = p;
  }
  // The real read and write go back first, for a test that an ASSERT ended early. PATH is restored
  // before std::system has to find rm, and the process leaves the directory before it is removed.
  void TearDown() override {
    CopyIo() = ShellCopyIo{::read, ::write};
    if (hadPrinter_) setenv("VELM_PRINTER", savedPrinter_.c_str(), 1); else unsetenv("VELM_PRINTER");
    setenv("PATH", savedPath_.c_str(), 1);
    ASSERT_EQ(chdir(old_), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the next command opens it. An existing file is emptied first but keeps its mode.
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // A file that can't be opened reads as an empty string, so comparing with the expected text also
  // fails when the file is missing.
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Hidden names and directories are listed too, so comparing with an exact set shows a leftover
  // whatever it is called.
  static std::set<std::string> Files() {
    std::set<std::string> names;
    DIR* d = opendir(".");
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
    return names;
  }
  std::string dir_;
  char old_[4096];
  std::string savedPrinter_, savedPath_;
  bool hadPrinter_ = false;
};

// i * 7 alone repeats every 256 bytes; adding i / 251 shifts the sequence as it goes, so a lost or
// swapped block shows. Byte 0 is 0, byte 256 is 1792 + 1, which is 1 modulo 256, and not 0 again.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

TEST_F(ShellTest, CopyReplacesTheTargetFoundInAnyCase) {
  Write("VEHICLES.DDF", Pattern(100000));
  Write("Vehicles.Dbf", "old data");
  std::string message;
  EXPECT_EQ(RunShell("COPY vehicles.ddf VEHICLES.DBF", message), 0) << message;
  EXPECT_EQ(Read("Vehicles.Dbf"), Pattern(100000));
  // Two names and not three: the copy went into the file as spelled on disk, not into a second one
  // named VEHICLES.DBF.
  EXPECT_EQ(Files(), (std::set<std::string>{"VEHICLES.DDF", "Vehicles.Dbf"}));
  EXPECT_EQ(RunShell("copy  VEHICLES.DDF   NEW.DBF", message), 0) << message;
  EXPECT_EQ(Read("NEW.DBF"), Pattern(100000));
}

// The mode of a copy: a new target gets 0666 less the umask whatever the source's mode; a
// file replaced keeps its own; a link in the target's place is replaced by the copy, the
// file it names never written.
TEST_F(ShellTest, CopyModesFollowTheUmaskOrTheFileReplacedAndALinkIsReplaced) {
  Write("TEMPLATE.DDF", "template");
  // The source is read-only so that a mode taken from it would show in the result.
  ASSERT_EQ(chmod("TEMPLATE.DDF", 0444), 0);
  char outside[] = "/tmp/velm-shell-outside-XXXXXX";
  ASSERT_NE(mkdtemp(outside), nullptr);
  const std::string victim = std::string(outside) + "/victim";
  Write(victim, "precious");
  struct Case {
    const char* name;
    int before;  // 0: no target; -1: a link to the victim; else the target's mode
    mode_t mode;
  } cases[] = {
      {"new under umask 027", 0, 0640},
      {"replaced 0660", 0660, 0660},
      {"a link put there", -1, 0640},
  };
  // With umask 027 a new file gets 0666 & ~027 = 0640. The replaced file's 0660 would also come
  // out as 0640 if masked, so the two rules give different results here.
  const mode_t saved = umask(027);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a target. On a link this removes the link itself and not the
    // victim; in the first round there is nothing to remove.
    unlink("DATA.DBF");
    if (c.before > 0) {
      Write("DATA.DBF", "old");
      // Write creates the file under the umask, so the mode is set explicitly afterwards; chmod is
      // not subject to the umask.
      ASSERT_EQ(chmod("DATA.DBF", static_cast<mode_t>(c.before)), 0);
    } else if (c.before < 0) {
      ASSERT_EQ(symlink(victim.c_str(), "DATA.DBF"), 0);
    }
    std::string message;
    EXPECT_EQ(RunShell("COPY TEMPLATE.DDF DATA.DBF", message), 0) << message;
    struct stat st {};
    // lstat looks at the name itself. stat would follow a link left in place and report the victim
    // as a regular file.
    ASSERT_EQ(lstat("DATA.DBF", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(Read("DATA.DBF"), "template");
  }
  umask(saved);
  EXPECT_EQ(Read(victim), "precious");
  // The victim lies outside dir_, so TearDown does not reach it; rmdir works only once the
  // directory is empty.
  unlink(victim.c_str());
  rmdir(outside);
}

TEST_F(ShellTest, CopyFailingHalfWayLeavesTheOldTargetWhole) {
  struct Fault {
    const char* name;
    ShellCopyIo io;
  };
  // Static, so the lambdas below can count their calls without capturing anything.
  static int calls;
  const Fault faults[] = {
      {"injected: the source vanishes after the first block (EIO)",
       {[](int fd, void* b, size_t n) -> ssize_t {
          // The comma sets errno and then yields -1, as a failing read would. The first call goes
          // through, so the fault strikes after the copy has begun.
          if (++calls > 1) return errno = EIO, -1;
          return ::read(fd, b, n);
        },
        ::write}},
      {"injected: the disk fills on the second write (ENOSPC)",
       {::read, [](int fd, const void* b, size_t n) -> ssize_t {
          if (++calls > 1) return errno = ENOSPC, -1;
          return ::write(fd, b, n);
        }}},
      {"injected: a short write and then nothing more fits",
       {::read, [](int fd, const void* b, size_t n) -> ssize_t {
          // The first write takes half of what it is given, and later ones return 0 with errno
          // untouched. The copy has to treat that as a failure instead of retrying for ever.
          if (++calls > 1) return 0;
          return ::write(fd, b, n / 2);
        }}},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    Write("HISTORY.DDF", Pattern(300000));
    Write("HISTORY.DBF", "the old history, every record of it");
    // Set to zero for each fault; otherwise the next one would already fail on its first call.
    calls = 0;
    CopyIo() = f.io;
    std::string message;
    EXPECT_NE(RunShell("COPY HISTORY.DDF HISTORY.DBF", message), 0);
    CopyIo() = ShellCopyIo{::read, ::write};
    EXPECT_NE(message.find("HISTORY.DBF is unchanged"), std::string::npos) << message;
    EXPECT_EQ(Read("HISTORY.DBF"), "the old history, every record of it");
    EXPECT_EQ(Files(), (std::set<std::string>{"HISTORY.DDF", "HISTORY.DBF"})) << "no temporary file left";
  }
}

TEST_F(ShellTest, CopyOfAMissingSourceOrOntoItselfChangesNothing) {
  Write("DATA.DBF", "data");
  std::string message;
  EXPECT_NE(RunShell("COPY NONE.DDF DATA.DBF", message), 0);
  EXPECT_EQ(message, "File not found - NONE.DDF");
  // Both spellings find the same file, so a copy that emptied its target first would destroy its
  // own source.
  EXPECT_NE(RunShell("COPY data.dbf DATA.DBF", message), 0);
  EXPECT_EQ(Read("DATA.DBF"), "data");
  EXPECT_EQ(Files(), std::set<std::string>{"DATA.DBF"});
}

// A template that is a FIFO nobody writes is no file to copy: refused at once, the target
// left alone (the alarm ends the test should the copy wait).
TEST_F(ShellTest, CopyOfAFifoIsRefusedAtOnce) {
  Write("DATA.DBF", "data");
  ASSERT_EQ(::mkfifo("PIPE.DDF", 0666), 0);
  std::string message;
  ::alarm(20);
  EXPECT_NE(RunShell("COPY PIPE.DDF DATA.DBF", message), 0);
  ::alarm(0);
  EXPECT_EQ(message, "File not found - PIPE.DDF");
  EXPECT_EQ(Read("DATA.DBF"), "data");
}

TEST_F(ShellTest, AnyOtherCommandFailsAndRunsNothing) {
  Write("DATA.DBF", "data");
  Write("REPORT.TXT", "report");
  // The destination is a file in the current directory, so anything printed by mistake would turn
  // up in the listing at the end.
  setenv("VELM_PRINTER", "./printed", 1);
  const char* commands[] = {
      "DEL DATA.DBF",
      "ECHO hello > made",
      "COPY DATA.DBF made extra",
      "COPY *.DBF made",
      "COPY DATA.DBF+REPORT.TXT made",
      "COPY DATA.DBF ../made",
      "COPY DATA.DBF made; touch pwned",
      "COPY DATA.DBF $(touch pwned)",
      "TYPE REPORT.TXT",
      "TYPE REPORT.TXT>made",
      "TYPE REPORT.TXT>PRN & touch pwned",
      "TYPE REPORT.TXT>PRN>PRN",
      "touch pwned",
      "",
  };
  for (const char* c : commands) {
    std::string message;
    EXPECT_NE(RunShell(c, message), 0) << c;
    EXPECT_FALSE(message.empty()) << c;
  }
  EXPECT_EQ(Files(), (std::set<std::string>{"DATA.DBF", "REPORT.TXT"}));
  EXPECT_EQ(Read("DATA.DBF"), "data");
}

TEST_F(ShellTest, TypeToPrnSendsTheFileToTheDestination) {
  Write("Report.Txt", "line 1\r\nline 2\r\n\x0c");
  std::string message;
  setenv("VELM_PRINTER", "./printed.prn", 1);
  EXPECT_EQ(RunShell("TYPE REPORT.TXT>PRN", message), 0) << message;
  // The second print is added after the first, so the file is expected to hold the report twice.
  EXPECT_EQ(RunShell("type report.txt > prn", message), 0) << message;
  // The hex escape ends at the l of "line", which is not a hex digit, so \x0c stays a single byte.
  EXPECT_EQ(Read("printed.prn"), "line 1\r\nline 2\r\n\x0cline 1\r\nline 2\r\n\x0c");
  setenv("VELM_PRINTER", "tee piped.out", 1);  // a command: the file arrives on its input
  EXPECT_EQ(RunShell("TYPE REPORT.TXT>PRN", message), 0) << message;
  EXPECT_EQ(Read("piped.out"), "line 1\r\nline 2\r\n\x0c");
  setenv("VELM_PRINTER", "false", 1);
  EXPECT_NE(RunShell("TYPE REPORT.TXT>PRN", message), 0);
  EXPECT_NE(message.find("false"), std::string::npos) << message;
  // The destination is still the failing command, yet the missing file is what gets reported, and
  // the text replaces the earlier message.
  EXPECT_NE(RunShell("TYPE NONE.TXT>PRN", message), 0);
  EXPECT_EQ(message, "File not found - NONE.TXT");
}

TEST_F(ShellTest, PrinterIsReadyOnlyWhenItsDestinationCanBeUsed) {
  mkdir("bin", 0755);
  Write("bin/lp", "#!/bin/sh\ncat > /dev/null\n");
  // The stream creates the script without execute permission, so it has to be added before lp can
  // count as a command on the PATH.
  chmod("bin/lp", 0755);
  const std::string here = dir_;
  struct Case {
    const char* printer;  // null: unset
    std::string path;
    bool ready;
  };
  // The first two rows differ only in PATH, so the answer turns on whether lp is found. Rows with
  // a file or device are ready even though PATH leads nowhere.
  const Case cases[] = {
      {nullptr, here + "/bin", true},            // lp on the PATH
      {nullptr, "/nonexistent", false},          // no lp
      {"", "/nonexistent", false},
      {"./out.prn", "/nonexistent", true},       // a file that can be made
      {"./nodir/out.prn", "/nonexistent", false},
      {"/dev/null", "/nonexistent", true},       // a device
      {"nosuchprinter -d x", "/usr/bin:/bin", false},
      {"cat", "/usr/bin:/bin", true},
  };
  for (const Case& c : cases) {
    if (c.printer) setenv("VELM_PRINTER", c.printer, 1); else unsetenv("VELM_PRINTER");
    setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(PrinterReady(), c.ready) << (c.printer ? c.printer : "(unset)") << " PATH=" << c.path;
  }
  EXPECT_FALSE(Files().count("out.prn")) << "asking does not create the file";
}

}  // namespace
}  // namespace dos
