// Files put in place of others as one step, through a journal in their directory: the
// writing side (ReplaceFiles, declared in dbase.h for the reorganiser) and the recovery that
// every open of the library runs first. The rules are those of PROTOCOL.md (invariants 5
// to 8); in short:
//   - REPLACE.JNL, text lines ending in CR LF: "REPLACE", one "<from> <to>" line a move,
//     "END". It is written in full as REPLACE.JN$ (made new, never through a link), flushed,
//     and renamed: the replacement is done from that rename on, and nothing before it.
//   - A journal is followed only when it is a regular file of at most kMaxJournalBytes,
//     whole, with at most two moves, each a plain name of the directory moving the
//     reorganiser's work file onto the data file or index it was made for. Anything else is
//     not followed and stops every ordinary open in the directory (kJournalUnusable, its
//     name and what is wrong told by ErrorMSG) until the reorganiser has set it aside as
//     REPLACE.BAD, rebuilt every pair, and deleted it.
//   - One replacement at a time in a directory: the writer, and whoever carries a journal
//     out, holds the directory's lock (DirectoryLock) throughout.
#pragma once
#include <string>

#include "platform/dbase/status.h"

namespace dbase {

// Before an open in `directory`: a journal left by a writer that is gone is carried out (a
// writer still at work is waited for, kFileInUse when that takes too long). With
// `replacing` (the reorganiser's opens) a journal that cannot be followed, or one set aside,
// is left alone; for any other open it is kJournalUnusable.
Status RecoverDirectory(const std::string& directory, bool replacing);

// Whether `directory` holds a journal now (an open that found one after it opened looks again).
bool JournalPresent(const std::string& directory);

}  // namespace dbase
