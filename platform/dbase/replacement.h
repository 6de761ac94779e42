// Files put in place of others as one step: the reorganiser's packed data file and rebuilt
// index go in place of the old pair, both or neither, whatever fails and wherever the
// program is killed. The moves are first written to a journal beside the files and only
// then carried out; every open of the library (block_file.h) first looks for a journal,
// and one whose writer is gone is carried out to its end before the open goes on. So a
// replacement is all done from the moment its journal is on disk, and nothing before.
//
// The journal, REPLACE.JNL, text lines ending in CR LF, written as REPLACE.JN$ and renamed
// when complete; its writer holds an exclusive lock on its first byte:
//   REPLACE
//   <from> <to>     one line a move, names within the journal's directory
//   END
#pragma once
#include <string>
#include <vector>

#include "platform/dbase/status.h"

namespace dbase {

struct FileMove {
  std::string from, to;  // names in one directory, found without regard to case
};

// Puts each `from` in place of its `to`. On a failure `step` names what failed
// ("RENAME VEHICMST.RWK VEHICMST.DBF") and `committed` says whether the journal was on
// disk by then: if not, nothing was moved; if so, the moves still to make are made by the
// next open of any file of the directory.
Status ReplaceFiles(const std::vector<FileMove>& moves, std::string& step, bool& committed);

// Carries out a replacement whose writer is gone, in `directory`; waits for a writer still
// at work (kFileInUse when that takes too long). kOk when there is none.
Status FinishReplacement(const std::string& directory);

// Deletes a file by name (found without regard to case); a missing one is no failure.
Status RemoveFile(const std::string& name);

}  // namespace dbase
