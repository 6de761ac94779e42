// The data-file library: the operations the programs call on dBASE III data files (.DBF)
// and indexes (.NDX). Every argument goes by reference, the handle first and the status
// second; status 0 is success and ErrorMSG gives the text of any other. Handles, status,
// field numbers and widths are 16-bit integers, record numbers and counts 64-bit reals.
// Settings come from the environment: DBPOOL, the block cache in kilobytes (4096 when
// unset); DBFILES, the most files open at once (32 when unset); DBHEAP is not used.
//
// Open parameters:
//   OpenDBF(handle, status, name, access, option)
//     access  0 read only; 1, 2 or 3 read and write (3, "shared", is what every program
//             passes: other programs may have the file open too)
//     option  0 ordinary work; 4 packing (the reorganiser, with access 1 to 3): the file
//             is opened exclusively: kFileInUse while another program has it open, or
//             had it open and still runs (it may hold record numbers read from it);
//             while it is held so, other programs' opens wait for it, and one that finds
//             the file replaced meanwhile opens the new one
//   OpenNDX(handle, status, name, access, check, expression, length, reserved, create)
//     access  as for OpenDBF
//     check   0 open as it is; 1 check the tree first: an index of up to 2,048 blocks
//             (1 MiB) is walked whole, so a damaged one is refused at the open rather than
//             at the look-up that meets the damage; a larger one has its root checked, and
//             its other blocks are checked as operations first read them (as with 0), so
//             that the open costs the same however many keys the index holds
//     expression, length  must be the file's (blanks and case in the expression do not
//             count); kKeyMismatch otherwise
//     reserved  0
//     create  0 open the existing index; 6 start empty: an index with no keys under this
//             expression and length is written first, also when no file exists (a link
//             in its place is removed, never written through); 4 hold
//             (the reorganiser, with access 1 to 3): the index is held exclusively as
//             option 4 of OpenDBF holds a data file, without being read (a damaged one
//             can be held too), and only CloseNDX works on the handle
// Before any open, a replacement of files left half done in the file's directory by a
// killed reorganiser is carried out to its end (replacement.h); while the directory holds
// a journal that is not followed, every open there but the reorganiser's (option 4, create
// 4 or 6) fails with kJournalUnusable.
//
// Pairs: an index opened for writing by the call right after a data file opened for
// writing is that file's pair when its key expression names fields of the file; any other
// open in between, failed or not, ends the chance.
// An append to a paired file and the AddKEY of its record that follows are one step: the
// record is marked pending in the data file's header until its key is in, one such append
// at a time (another program's append waits for it). So is a rewrite of a record as
// deleted ("*") and the DeleteKEY of its key. A program stopped in between leaves the
// mark; the next program that opens the pair for writing, or appends to it, makes the
// index agree first: the appended record gets its key unless it is marked deleted, the
// deleted one loses its key. A program that closes the pair, appends or rewrites again
// without the key change meant the record to have, or keep, its key as it is.
//
// This header is what programs may use of the library: the operations, the open
// parameters, the statuses (status.h), the bulk index writer (ndx_bulk.h), the waits and
// their observer (waits.h) and the replacement of a pair by its rebuilt files. The rest of
// platform/dbase is the library's own; how its parts keep files sound and shared is
// written down in PROTOCOL.md.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbase/ndx_bulk.h"
#include "platform/dbase/status.h"
#include "platform/dbase/waits.h"

namespace dbase {

// The open parameters above, by name.
inline constexpr int16_t kSharedAccess = 3;  // OpenDBF, OpenNDX access: read and write, shared
inline constexpr int16_t kPackOption = 4;    // OpenDBF option: packing, the file held exclusively
inline constexpr int16_t kHoldIndex = 4;     // OpenNDX create: the index held exclusively, not read
inline constexpr int16_t kStartEmpty = 6;    // OpenNDX create: the index written anew without keys

void OpenDBF(int16_t& handle, int16_t& status, const std::string& name, const int16_t& access,
             const int16_t& option);
void CloseDBF(const int16_t& handle, int16_t& status, const int16_t& reserved);
void OpenNDX(int16_t& handle, int16_t& status, const std::string& name, const int16_t& access,
             const int16_t& check, const std::string& expression, const int16_t& keyLength,
             const int16_t& reserved, const int16_t& create);
void CloseNDX(const int16_t& handle, int16_t& status);

// info1: header length; info2: the version byte; text: the date of the last update as
// YYYYMMDD. The record count counts every record, deleted ones included.
void StatusDBF(const int16_t& handle, int16_t& status, int16_t& info1, int16_t& info2, double& recordCount,
               int16_t& fieldCount, int16_t& recordLength, std::string& text);
// Cuts the file to `recordCount` records (not more than it holds).
void SizeDBF(const int16_t& handle, int16_t& status, const double& recordCount);

// Record 1 to the record count, whatever its fields hold, into `buffer` (record length
// bytes, the flag byte first). Fails past the end and leaves `buffer` as it was.
void GetREC(const int16_t& handle, int16_t& status, const double& recordNumber, std::string& buffer);
// For a pass that reads a file through: from now on GetREC on this handle serves records
// from large blocks read ahead and kept, one file read a block instead of one a record.
// What other programs write into a record after its block was read is not seen while the
// block is kept (read_ahead.h: which blocks are kept, and when a record is read alone, as
// the file holds it then); a PutREC through this handle changes the kept copy too, a
// SizeDBF drops it. Ends with the handle.
void ReadAheadDBF(const int16_t& handle, int16_t& status);
// For a walk that knows the records it reads next: asks the processor to bring record
// `number` near while the one before is worked on, and where `after` (the record read after
// it) starts. Only where their blocks are kept; nothing is read or changed.
void PrefetchREC(const int16_t& handle, uint32_t number, uint32_t after);
// As ReadAheadDBF, and rewrites (PutREC of a record number) reach the file a block at a
// time: when the block leaves memory, at SizeDBF or at CloseDBF, whose status tells a
// failed write. Only for a working copy that no other program reads meanwhile.
void WriteBehindDBF(const int16_t& handle, int16_t& status);
// Record number 0 appends and sets `recordNumber` to the new record's number; any other
// rewrites that record in place. `buffer` must be one record long.
void PutREC(const int16_t& handle, int16_t& status, double& recordNumber, const std::string& buffer);

// Field `fieldNumber` (from 1), or the field called `name` when the number is 0, as
// stored, at full width.
void GetFLD(const int16_t& handle, int16_t& status, const int16_t& fieldNumber, const std::string& name,
            std::string& value, const std::string& buffer);
// Puts `value` into its field of `buffer` only: padded with blanks (in front for type N,
// behind for the others); a value wider than the field is refused.
void PutFLD(const int16_t& handle, int16_t& status, const int16_t& fieldNumber, const std::string& name,
            const std::string& value, std::string& buffer);
// The description of field `fieldNumber`, or of the field called `name` when the number
// is 0: name, type letter, width and decimals.
void ReturnSTR(const int16_t& handle, int16_t& status, const int16_t& fieldNumber, std::string& name,
               std::string& type, int16_t& width, int16_t& decimals);

// Adds `key` (padded with blanks to the key length) for `recordNumber` (1 or more). Equal
// keys are kept, ordered by record number; the same key for the same record twice is
// refused.
void AddKEY(const int16_t& index, int16_t& status, const std::string& key, const double& recordNumber);
// Removes the entry with that key (padded as for AddKEY) and that record number.
void DeleteKEY(const int16_t& index, int16_t& status, const std::string& key, const double& recordNumber);
// mode 0: the first entry whose key begins with `key` (a full key looks up exactly);
// mode 3: the first entry at or after `key` (blanks start at the beginning);
// mode 1: the entry after this handle's position.
// A hit sets `recordNumber`, writes the entry's full key into `key` and makes the entry
// this handle's position. Non-zero: not found or end of index (nothing changed), or a key
// longer than the key length.
void GetKEY(const int16_t& index, int16_t& status, std::string& key, double& recordNumber, const int16_t& mode);

// Locks `count` records from `recordNumber` against other programs (waits up to 5
// seconds for another's lock to go); UnlockREC releases them.
void LockREC(const int16_t& handle, int16_t& status, const double& recordNumber, const double& count);
void UnlockREC(const int16_t& handle, int16_t& status, const double& recordNumber, const double& count);

void ErrorMSG(const int16_t& status, std::string& text);

// Writes a new empty data file with these fields; a status as above.
struct FieldSpec {
  std::string name;  // at most 10 characters
  char type;         // C, N, D, L
  int width;         // 1 to 255
  int decimals;
};
int16_t CreateDBF(const std::string& name, const std::vector<FieldSpec>& fields);
// Writes a new index with no keys.
int16_t CreateNDX(const std::string& name, const std::string& expression, int keyLength);

// For measurements: the levels of an open index's tree as its last operation found them
// (0 when unknown), and the block fetches and file reads of the program so far.
int IndexHeight(const int16_t& index);
struct IoCounts {
  uint64_t blockFetches;  // index blocks asked of the cache
  uint64_t blockMisses;   // of those, read from the file
  uint64_t fileReads;     // every read of any file
  uint64_t fileWrites;
  size_t cachedBlocks;
};
IoCounts CurrentIoCounts();

// Replacing files (the reorganiser): a packed data file and its rebuilt index put in place
// of the old pair as one step, both or neither, whatever fails and wherever the program is
// killed (replacement.h, PROTOCOL.md).
struct FileMove {
  std::string from, to;  // names in one directory, found without regard to case
};
// The reorganiser's work files for a data file (".DBF" or ".DEL": "...RWK") and an index
// (".NDX" or ".DEX": "...RWX"): the only files a replacement moves, each onto its own.
std::string DataWorkName(const std::string& dataFile);
std::string IndexWorkName(const std::string& indexFile);
// Puts each `from` (a work file) in place of its `to`, first giving it the mode and, where
// the user may, the group of the `to` it replaces. On a failure `step` names what failed
// ("RENAME VEHICMST.RWK VEHICMST.DBF") and `committed` says whether the journal was on
// disk by then: if not, nothing was moved; if so, the moves still to make are made by the
// next open of any file of the directory. One replacement at a time in a directory: another
// one at work is waited for (kFileInUse when that takes too long).
Status ReplaceFiles(const std::vector<FileMove>& moves, std::string& step, bool& committed);
// A journal in `directory` that cannot be followed (damaged, too large, not a regular file,
// not readable, or moving anything but a work file onto its own file) is renamed
// REPLACE.BAD, so that the reorganiser can replace pairs again; every other program's open
// there stays refused (kJournalUnusable) while REPLACE.BAD is there. `setAside` tells
// whether there is one now, `why` what is wrong with it. A journal that may be followed is
// carried out.
Status SetAsideJournal(const std::string& directory, std::string& why, bool& setAside);
// Deletes REPLACE.BAD, once every pair of the directory has been rebuilt.
Status RetireJournal(const std::string& directory);
// Deletes a file by name (found without regard to case); a missing one is no failure.
Status RemoveFile(const std::string& name);

}  // namespace dbase
