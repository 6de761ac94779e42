// Independent dBASE III readers for the tests: runs dbview (Debian's package), or Perl's
// XBase::Index for an index, on a file and gives back what it printed, so a test can check
// that the files the system writes open in another program with the records as written.
#pragma once
#include <stdio.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// Runs a command line and gives back its standard output; `exitCode` gets the wait status
// (0 when the command ended with 0).
inline std::string RunCommand(const std::string& command, int* exitCode = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = ::pclose(p);
  if (exitCode) *exitCode = status;
  return out;
}

inline bool HaveDbview() { return ::access("/usr/bin/dbview", X_OK) == 0; }

// The records of a data file as dbview lists them: one line a record, fields trimmed and
// separated by "|", deleted-flag records included.
inline std::string DbviewRecords(const std::string& path, int* exitCode = nullptr) {
  return RunCommand("dbview -b -t -d '|' '" + path + "'", exitCode);
}

// True when Perl's XBase::Index, another independent reader, is installed.
inline bool HaveXbaseIndex() { return RunCommand("perl -MXBase::Index -e 'print 1' 2>/dev/null") == "1"; }

// The entries of an index file as XBase::Index reads them, one "key|record" a line; keys
// without their trailing blanks when `trimKeys`.
inline std::string XbaseIndexEntries(const std::string& path, bool trimKeys = false) {
  return RunCommand(
      std::string("perl -MXBase::Index -e '$i = XBase::Index->new($ARGV[0], type => \"ndx\") or die XBase::Index->errstr;"
                  " $i->prepare_select; while (my ($k, $r) = $i->fetch) { ") +
      (trimKeys ? "$k =~ s/ +$//; " : "") + "print \"$k|$r\\n\" }' '" + path + "' 2>&1");
}

}  // namespace testsupport
