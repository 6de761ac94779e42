// VELMREOR: the reorganiser. For each chosen data file it drops every record whose DELETE
// field holds "*", closes the gaps, cuts the file to the records kept and builds the index
// anew from them. Started after a purge (VELMPRGE.DAT holds the word VELMPRGE) or with the
// command line ALL it works on every file without asking; otherwise the user picks the files.
//
// A pack never puts the live records at risk: the file is packed in a working copy beside
// it, its index is built from that copy under a working name, and only when both are
// complete and on disk are they copied over the old pair (each copy itself replaces its
// target through a temporary file and a rename). A failure or an end part-way leaves the
// old file and index as they were; a working copy left behind is replaced by the next run.
#pragma once
#include <array>
#include <cstdint>

namespace utilities {

// One data file of the table: its title in the list, the files, the delete mark and field,
// the index key and the fields that build it, and the template of a missing data file.
struct ReorgRow {
  const char* title;  // 30 characters
  const char* dataFile;
  const char* indexFile;
  const char* deleteMark;
  const char* deleteField;
  const char* keyExpression;
  int16_t keyLength;
  int16_t keyFieldCount;  // 1 to 4
  std::array<const char*, 4> keyFields;
  const char* dataTemplate;
};

// The built-in table, in the order the files are worked on with ALL, ended by a row whose
// title begins with "XXXXX".
extern const std::array<ReorgRow, 5> ReorgTable;

// The rows of ReorgTable before its end row.
int16_t CountReorgTable();

// The program's entry: ends by chaining to VELMMENU, or back to DOS after a failing
// record count.
void ReorgMain();

}  // namespace utilities
