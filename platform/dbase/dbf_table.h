// A .DBF data file: its header and field table, and its records read, rewritten,
// appended and cut. Every change is written through before the call returns, but the
// clearing of a mark whose key is in while the file is taken over (ClearMarkLater; see
// PROTOCOL.md, invariant 11); an append writes the record and the end mark before it
// raises the header's count, so a program killed at any moment leaves a file that opens
// with every record it had written.
// An append whose key is still to be added to an index carries a pending mark in the
// header's reserved bytes, raised with the count in one write and cleared once the key is
// in; a record rewritten as deleted carries one from before its rewrite until its key is
// removed. Other dBASE readers pass over those bytes.
//
// Header, 32 bytes:
//   offset size  meaning
//   0      1     version: 03h (83h with a memo file)
//   1      3     date of the last update: year - 1900, month, day
//   4      4     number of records
//   8      2     header length: 32 + 32 x fields + 1 (the 0Dh that ends the descriptors)
//   10     2     record length: 1 + the sum of the field widths
//   12     4     reserved, kept as found
//   16     12    the pending mark, all zero when there is none (other writers use these
//                reserved bytes for their own ends: bytes that are not a mark as below
//                are no mark, and are overwritten by the next mark):
//     16   4       the record whose index entry is still to be made or removed
//     20   4       a hash of the index file's name (upper case, no folder)
//     24   1       kind: "A" an append awaiting its key, "D" a deletion ("*") awaiting
//                  its key's removal
//     25   1       A7h, the mark's signature
//     26   2       check: a Fletcher sum of bytes 16 to 25
//   28     4     reserved, kept as found
// Then the field descriptors (field_codec.h) and 0Dh. Record n (from 1) starts at
// header length + (n - 1) x record length: a flag byte (blank, or "*" marked by dBASE)
// and the fields in order. The byte 1Ah follows the last record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbase/block_file.h"
#include "platform/dbase/field_codec.h"

namespace dbase {

class DbfTable {
 public:
  // Opens and checks the header against the file; kNotDbase, kTooManyFields or
  // kDataFileDamaged for a file that is not a sound dBASE III data file.
  Status Open(const std::string& name, bool writable);
  // Writes a new empty data file with these fields (names, types, widths, decimals).
  static Status Create(const std::string& name, const std::vector<FieldDesc>& fields);
  Status Close() { return file_.Close(); }

  const std::vector<FieldDesc>& Fields() const { return fields_; }
  uint16_t HeaderLength() const { return headerLength_; }
  uint16_t RecordLength() const { return recordLength_; }
  uint8_t Version() const { return version_; }
  const std::string& Path() const { return file_.Path(); }
  bool Writable() const { return file_.Writable(); }
  // The date of the last update as YYYYMMDD.
  std::string LastUpdate() const;

  // The record count as the file says now (other programs may have appended).
  Status RecordCount(uint32_t& count);
  // Record `number` (1 to the count) into `record`, which is left alone on failure.
  Status Read(uint32_t number, std::string& record);
  // Records `first` to first + count - 1 (all within the count) into `bytes` in one read.
  Status ReadRun(uint32_t first, uint32_t count, std::string& bytes);
  // Rewrites records `first` on (all within the count) from `bytes` in one write.
  Status RewriteRun(uint32_t first, const std::string& bytes);
  // Rewrites record `number` in place; `record` must be one record long.
  Status Rewrite(uint32_t number, const std::string& record);
  // Appends under a short lock of its own, so that programs appending at once each get a
  // record number of their own; `number` receives it.
  Status Append(const std::string& record, uint32_t& number);
  // Cuts the file to `count` records with a valid header and end mark.
  Status Cut(uint32_t count);

  // The pending mark as the file holds it now.
  enum class MarkKind : uint8_t { kAppend = 'A', kDelete = 'D' };
  struct Mark {
    uint32_t record = 0;  // 0: no mark of ours
    uint32_t index = 0;
    MarkKind kind = MarkKind::kAppend;
    bool foreign = false;  // the bytes hold something else, not a mark
  };
  Status ReadMark(Mark& mark);
  // Appends as Append does, and raises a mark for the new record and the index named by
  // `index` in the same write as the count.
  Status AppendMarked(const std::string& record, uint32_t& number, uint32_t index);
  // Writes `mark` (a deletion's) by itself.
  Status RaiseMark(const Mark& mark);
  Status ClearMark();
  // Clears the mark once the pending append's key is in. While the file is taken over the
  // write waits for the next append (whose count write overwrites the mark) or for
  // PayMark(): a mark whose record has its key is harmless, as long as that key is not
  // removed before the mark is gone.
  Status ClearMarkLater();
  Status PayMark();
  // The lock that one pending append at a time holds, from its record to its key. With
  // `wait` it waits for another holder as long as JoinWait() (waits.h); either way
  // kFileInUse when another holder keeps it.
  Status LockAppends(bool wait);
  void UnlockAppends();
  // The same lock for this handle's own pending append; not taken while the file is taken
  // over (nobody else can append), but taken before the file is given back.
  Status StartPending(bool wait);
  void EndPending();

  // Byte-range locks on records first to first + count - 1.
  Status LockRecords(uint32_t first, uint32_t count);
  Status UnlockRecords(uint32_t first, uint32_t count);

 private:
  Status CheckCount(uint32_t count) const;
  Status Damaged(Status status, const char* unit, uint64_t number, const std::string& check) const;
  Status ReadFailed(Status s, uint32_t first, uint64_t length) const;
  Status WriteCountAndDate(uint32_t count, const Mark* mark = nullptr);
  Status AppendWith(const std::string& record, uint32_t& number, const Mark* mark);
  uint64_t RecordOffset(uint32_t number) const {
    return headerLength_ + uint64_t{number - 1} * recordLength_;
  }

  static Status BeforeSharing(void* table);

  BlockFile file_;
  std::vector<FieldDesc> fields_;
  Mark mark_;               // the mark on file, while markKnown_
  bool markKnown_ = false;  // only while the file is taken over
  bool clearOwed_ = false;  // the mark on file is done with but not yet cleared
  bool pending_ = false;    // this handle's append awaits its key
  bool lockHeld_ = false;   // the append lock
  uint8_t version_ = 3;
  uint8_t date_[3] = {};
  uint8_t head_[32] = {};  // the header as opened, for the bytes a count write rewrites
  uint16_t headerLength_ = 0;
  uint16_t recordLength_ = 0;
  uint32_t count_ = 0;
  int recordLocks_ = 0;  // LockRecords calls not yet undone
};

}  // namespace dbase
