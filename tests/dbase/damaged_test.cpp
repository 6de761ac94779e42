// Foreign and damaged files: a clean status, never a crash, a hang or a read outside the
// file. Also writes that fail part-way (disk full).
#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/dbase/block_file.h"
#include "platform/dbase/ndx_bulk.h"
#include "platform/dbase/status.h"
#include "tests/dbase/dbase_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A sound data file: one field A, C 5, one record " HELLO".
const Bytes kSmallDbf = {
    0x03, 0x7C, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00,  // header
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x00, 0x00,  // field A
    0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x0D, 0x20, 0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x1A,                                                  // end, record
};

// One damaged copy of kSmallDbf: `bytes` is laid over the sound bytes at `offset`, then the result
// is cut to `cutTo`. The sound file is 72 bytes: a 65-byte header (0x41), one 6-byte record and
// the end mark.
struct Patch {
  const char* name;
  size_t offset;
  Bytes bytes;
  size_t cutTo;  // 0: keep the length
  int16_t expected;
  const char* text;  // ErrorMSG of the status: the file, the place and the check that fired
};

// Truncates, so a test can write each case to the same name and nothing of a longer earlier case
// stays behind.
void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives no bytes for a file that cannot be opened, so callers check the size before they index
// into the result.
Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each case breaks one thing in an otherwise sound file, so the text tells which check fired. For
// example, a record count of 5 needs 65 + 5 * 6 = 95 bytes where the file has 72. The first case
// patches nothing and shows that the base itself opens.
TEST_F(DbaseTest, DamagedDataFilesAreRefused) {
  const Patch cases[] = {
      {"the sound file opens", 0, {}, 0, 0,
       "no error"},
      {"version byte", 0, {0x02}, 0, dbase::kNotDbase,
       "not a dBASE III data file, BAD.DBF: header: version byte"},
      {"header length short of the descriptors", 8, {0x40, 0x00}, 0, dbase::kDataFileDamaged,
       "data file damaged, BAD.DBF: header: no end to the field descriptors"},
      {"header length beyond the descriptors", 8, {0xC8, 0x00}, 0, dbase::kDataFileDamaged,
       "data file damaged, BAD.DBF: header: header length"},
      {"header length beyond the file", 8, {0xFF, 0x7F}, 0, dbase::kDataFileDamaged,
       "data file damaged, BAD.DBF: header: header length"},
      {"record length not the sum of the widths", 10, {0x07, 0x00}, 0, dbase::kDataFileDamaged,
       "data file damaged, BAD.DBF: header: record length not the sum of the field widths"},
      {"record count beyond the file", 4, {0x05, 0x00, 0x00, 0x00}, 0, dbase::kDataFileDamaged,
       "data file damaged, BAD.DBF: header: record count 5 beyond the file's end"},
      {"record count near 2^32", 4, {0xFF, 0xFF, 0xFF, 0xFF}, 0, dbase::kDataFileDamaged,
       "data file damaged, BAD.DBF: header: record count 4294967295 beyond the file's end"},
      {"field width 0", 48, {0x00}, 0, dbase::kDataFileDamaged,
       "data file damaged, BAD.DBF: header: field 1 descriptor"},
      {"no end of the descriptors", 64, {0x20}, 0, dbase::kDataFileDamaged,
       "data file damaged, BAD.DBF: header: field 2 descriptor"},
      {"file cut inside the header", 0, {}, 20, dbase::kNotDbase,
       "not a dBASE III data file, BAD.DBF: shorter than a header"},
      {"file cut inside the record", 0, {}, 68, dbase::kDataFileDamaged,
       "data file damaged, BAD.DBF: header: record count 1 beyond the file's end"},
  };
  for (const Patch& p : cases) {
    Bytes bytes = kSmallDbf;
    // The copy overwrites and does not grow the vector, so offset plus patch length must stay
    // within the 72 bytes.
    std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + static_cast<long>(p.offset));
    // Cut only after the patch, whose offset counts in the full file. A cut to 68 leaves the
    // header whole and 3 of the record's 6 bytes.
    if (p.cutTo) bytes.resize(p.cutTo);
    Write(Path("BAD.DBF"), bytes);
    // The status starts at -1, so an open that sets no status fails the sound case as well.
    int16_t h = 0, st = -1;
    dbase::OpenDBF(h, st, Path("BAD.DBF"), 3, 0);
    EXPECT_EQ(st, p.expected) << p.name;
    std::string text;
    // Only the number is passed in, yet the text names file and place. Those come from the failure
    // the library met last, so ask before making another call.
    dbase::ErrorMSG(st, text);
    EXPECT_EQ(text, p.text) << p.name;
    if (st == 0) dbase::CloseDBF(h, st, 0);
  }
}

TEST_F(DbaseTest, MoreThan128FieldsAreRefused) {
  // The header is 32 + 129 * 32 + 1 = 4161 bytes, plus one byte after it. The record count stays
  // 0, so no record data is needed.
  Bytes bytes(32 + 129 * 32 + 1 + 1, 0);
  bytes[0] = 0x03;
  const size_t header = 32 + 129 * 32 + 1;
  // The header length is stored low byte first: 4161 is 0x1041, so 0x41 goes here and 0x10 in the
  // next byte.
  bytes[8] = header & 0xFF;
  bytes[9] = static_cast<uint8_t>(header >> 8);
  bytes[10] = 130;  // 1 + 129 fields of width 1
  for (size_t i = 0; i < 129; ++i) {
    bytes[32 + i * 32] = 'F';
    // Names run from FA to FZ and repeat from the 27th field on; the status expected is still the
    // one for the number of fields.
    bytes[32 + i * 32 + 1] = static_cast<uint8_t>('A' + i % 26);
    bytes[32 + i * 32 + 11] = 'C';
    bytes[32 + i * 32 + 16] = 1;
  }
  bytes[header - 1] = 0x0D;
  Write(Path("WIDE.DBF"), bytes);
  int16_t h = 0, st = -1;
  dbase::OpenDBF(h, st, Path("WIDE.DBF"), 3, 0);
  EXPECT_EQ(st, dbase::kTooManyFields);
}

// The status that ends a walk over the whole index: kEndOfIndex for a sound one.
int16_t WalkStatus(int16_t h, size_t& entries) {
  std::string key;
  double rec = 0;
  int16_t st = -1;
  entries = 0;
  // Mode 3 with an empty key starts at the first entry, since it finds the first key not below the
  // one given; mode 1 then steps to the next.
  dbase::GetKEY(h, st, key, rec, 3);
  // The limit ends the loop should a cycle in the tree go unnoticed. The function then returns 0,
  // which is neither end of index nor corrupt, so the caller's check fails instead of hanging. It
  // must stay above the 60000 keys of the large index below.
  while (st == 0 && entries < 100000) {
    ++entries;
    dbase::GetKEY(h, st, key, rec, 1);
  }
  return st;
}

TEST_F(DbaseTest, DamagedIndexesGiveAStatus) {
  // A two-level index of 15-character keys: the root (block 3) over leaves 1 and 2.
  ASSERT_EQ(dbase::CreateNDX(Path("GOOD.NDX"), "VEHICLE", 15), 0);
  {
    int16_t h = 0, st = -1;
    dbase::OpenNDX(h, st, Path("GOOD.NDX"), 3, 0, "VEHICLE", 15, 0, 0);
    // Entries take 24 bytes (two 4-byte numbers and the key, padded), so a 512-byte block holds at
    // most 21. Thirty keys therefore need two leaves and a root.
    for (int i = 1; i <= 30; ++i) dbase::AddKEY(h, st, "K" + std::to_string(100 + i), i);
    dbase::CloseNDX(h, st);
  }
  const Bytes good = Read(Path("GOOD.NDX"));
  // Header, two leaves and root make four blocks. The offsets in the table below count on this
  // layout, so a change in how blocks split must stop the test here.
  ASSERT_EQ(good.size(), 4u * 512);
  ASSERT_EQ(good[0], 3) << "root block";
  // A case is told either by the open or, when the open succeeds, by the first walk; `text`
  // belongs to whichever of the two fails. `cutTo` 0 keeps the length.
  struct IndexCase {
    const char* name;
    size_t offset;
    Bytes bytes;
    size_t cutTo;
    bool openFails;  // else the walk ends with a status other than end of index
    const char* text;  // ErrorMSG of the status
  };
  // In a block, the key count is at byte 0 and the first entry at byte 4: child number, record
  // number at 8, key at 12. So 3 * 512 + 4 is the root's first child, and 24 bytes further is the
  // child after its only key. A key count of 0xC8 is 200, where 21 fit.
  const IndexCase cases[] = {
      {"root block 0", 0, {0x00}, 0, true,
       "index file corrupt, BAD.NDX block 0: root block out of range"},
      {"root beyond the next free block", 0, {0x09}, 0, true,
       "index file corrupt, BAD.NDX block 0: root block out of range"},
      {"next free block beyond the file", 4, {0x40}, 0, true,
       "index file corrupt, BAD.NDX block 0: next free block beyond the file"},
      {"key length 0", 12, {0x00}, 0, true,
       "not a dBASE III index file, BAD.NDX block 0: key length, entry size or keys per block"},
      {"entry size not the key length's", 18, {0x30}, 0, true,
       "not a dBASE III index file, BAD.NDX block 0: key length, entry size or keys per block"},
      {"numeric keys", 16, {0x01}, 0, true,
       "index key expression or length differs"},
      {"key count beyond a block", 512, {0xC8}, 0, false,
       "index file corrupt, BAD.NDX block 1: key count 200 beyond a block"},
      {"child beyond the file", 3 * 512 + 4, {0x63}, 0, false,
       "index file corrupt, BAD.NDX block 3: child block 99 out of range"},
      {"child number 0 in the inner block's last slot", 3 * 512 + 4 + 24, {0x00, 0x00, 0x00, 0x00}, 0, false,
       "index file corrupt, BAD.NDX block 3: last child block 0 out of range"},
      {"a block that names itself", 3 * 512 + 4, {0x03}, 0, false,
       "index file corrupt, BAD.NDX block 3: child block 3 out of range"},
      // Leaf 1 turned into an inner block of no keys whose child is the root: a cycle.
      {"cycle through the root", 512, {0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}, 0, false,
       "index file corrupt, BAD.NDX block 3: tree deeper than it can be (a cycle)"},
      {"leaf entry with record number 0", 512 + 8, {0x00, 0x00, 0x00, 0x00}, 0, false,
       "index file corrupt, BAD.NDX block 1: leaf entry with record number 0"},
      {"keys out of order in a leaf", 512 + 4 + 8, {'Z'}, 0, false,
       "index file corrupt, BAD.NDX block 1: keys out of order"},
      {"file cut inside the tree", 0, {}, 3 * 512, true,
       "index file corrupt, BAD.NDX block 0: next free block beyond the file"},
      {"file cut to the header", 0, {}, 100, true,
       "not a dBASE III index file, BAD.NDX: shorter than two blocks"},
  };
  for (const IndexCase& c : cases) {
    // Start from the sound bytes again, so that damage does not add up from case to case.
    Bytes bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
    if (c.cutTo) bytes.resize(c.cutTo);
    Write(Path("BAD.NDX"), bytes);
    int16_t h = 0, st = -1;
    dbase::OpenNDX(h, st, Path("BAD.NDX"), 3, 0, "VEHICLE", 15, 0, 0);
    if (c.openFails) {
      EXPECT_NE(st, 0) << c.name;
      std::string text;
      dbase::ErrorMSG(st, text);
      EXPECT_EQ(text, c.text) << c.name << ": the place and the check that fired";
      // The open failed, so there is no index to walk, add to or close.
      continue;
    }
    // This open is made without the full check, so damage below the header gets past it and is
    // left for the walk to find.
    ASSERT_EQ(st, 0) << c.name;
    size_t entries = 0;
    EXPECT_EQ(WalkStatus(h, entries), dbase::kIndexCorrupt) << c.name;
    std::string text;
    // Ask for the text before the add below, which may fail at another place and replace it.
    dbase::ErrorMSG(dbase::kIndexCorrupt, text);
    EXPECT_EQ(text, c.text) << c.name << ": the place and the check that fired";
    // K000 sorts before K101, so the add goes down the leftmost path, through the root to the leaf
    // that most of the cases damage.
    dbase::AddKEY(h, st, "K000", 99);  // goes to leaf 1
    EXPECT_NE(st, 0) << c.name << ": add into a damaged tree";
    dbase::CloseNDX(h, st);
    dbase::OpenNDX(h, st, Path("BAD.NDX"), 3, 1, "VEHICLE", 15, 0, 0);
    EXPECT_EQ(st, dbase::kIndexCorrupt) << c.name << ": open with the full check";
  }
}

// An index larger than the open walks whole: the open reads its header and root only, and
// damage further down is told by the operation that reads it; damage in the root still
// at the open.
TEST_F(DbaseTest, ALargeIndexIsCheckedAsItIsRead) {
  dbase::NdxBulk keys(15);
  constexpr uint32_t kKeys = 60000;  // some 2,900 blocks
  // The keys K100001 to K160000 all have the same length, so their text order is their number
  // order and they are added already sorted.
  for (uint32_t i = 1; i <= kKeys; ++i) ASSERT_EQ(keys.Add("K" + std::to_string(100000 + i), i), 0);
  ASSERT_EQ(keys.Write(Path("BIG.NDX"), "VEHICLE", true), 0);
  const Bytes good = Read(Path("BIG.NDX"));
  // The header plus more than 2048 blocks: the test only means something for an index too large
  // for the open to walk whole.
  ASSERT_GT(good.size() / 512, 2048u + 1);
  const auto get32 = [](const Bytes& b, size_t at) {
    // Low byte first. The top byte is made unsigned before the shift, because a byte of 0x80 or
    // more shifted by 24 would not fit a signed int.
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
  };
  const size_t root = get32(good, 0) * size_t{512};
  // Follow the first child from the root down until a child number of 0, which marks a leaf. This
  // is the leaf that the walk reads first.
  size_t leaf = root;
  while (get32(good, leaf + 4) != 0) leaf = get32(good, leaf + 4) * size_t{512};
  // One changed byte a case. Offset root + 7 is the top byte of the root's first child number, so
  // 0x7F there makes it at least 0x7F000000, far beyond the file. `walk` is not looked at when the
  // open fails.
  struct Case {
    const char* name;
    size_t offset;  // 0: sound
    uint8_t byte;
    int16_t open, walk;
  } cases[] = {
      {"sound", 0, 0, 0, dbase::kEndOfIndex},
      {"key count beyond a block in the first leaf", leaf, 0xC8, 0, dbase::kIndexCorrupt},
      {"child beyond the file in the root", root + 7, 0x7F, dbase::kIndexCorrupt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    if (c.offset) bytes[c.offset] = c.byte;
    Write(Path("BIG.NDX"), bytes);
    int16_t h = 0, st = -1;
    // The counter runs on across the whole program, so only the difference belongs to this open.
    const uint64_t reads = dbase::BlockFile::ReadCount();
    dbase::OpenNDX(h, st, Path("BIG.NDX"), 3, 1, "VEHICLE", 15, 0, 0);
    // The open asks for the full check, yet may read no more than this; walking the whole tree
    // would take thousands of reads.
    EXPECT_LE(dbase::BlockFile::ReadCount() - reads, 3u) << "the header and the root";
    EXPECT_EQ(st, c.open);
    if (st != 0) continue;
    size_t entries = 0;
    EXPECT_EQ(WalkStatus(h, entries), c.walk);
    if (c.walk == dbase::kEndOfIndex) {
      EXPECT_EQ(entries, kKeys);
    }
    dbase::CloseNDX(h, st);
  }
}

// A read that fails (EIO from the disk) is an I/O error that names where, never damage;
// the file is sound again once the disk reads.
TEST_F(DbaseTest, ReadErrorsAreToldAsSuchWithThePlace) {
  ASSERT_EQ(dbase::CreateNDX(Path("EIO.NDX"), "VEHICLE", 15), 0);
  MakeHistory();
  int16_t dbf = 0, ndx = 0, h = 0, st = -1;
  OpenHistory(dbf, ndx);
  AddHistory(dbf, ndx, "VAN", "OIL", "20240101");
  CloseHistory(dbf, ndx);
  dbase::OpenNDX(h, st, Path("EIO.NDX"), 3, 0, "VEHICLE", 15, 0, 0);
  // The same 30 keys as in the damaged index test give the same tree: root in block 3, K101 in
  // leaf 1. The texts below name these blocks.
  for (int i = 1; i <= 30; ++i) dbase::AddKEY(h, st, "K" + std::to_string(100 + i), i);
  dbase::CloseNDX(h, st);
  struct ReadCase {
    const char* name;
    int failRead;  // the read, counted from the operation's first, that fails
    const char* text;
  };
  const ReadCase cases[] = {
      {"index root", 1, "disk read or write error, EIO.NDX block 3: read failed"},
      {"index leaf", 2, "disk read or write error, EIO.NDX block 1: read failed"},
  };
  for (const ReadCase& c : cases) {
    dbase::OpenNDX(h, st, Path("EIO.NDX"), 3, 0, "VEHICLE", 15, 0, 0);
    ASSERT_EQ(st, 0);
    // Set only after the open, so that the count starts with the lookup's own reads: the root
    // first, then the leaf.
    dbase::BlockFile::FailReadsFrom(c.failRead, EIO);
    std::string key = "K101";
    double rec = 0;
    dbase::GetKEY(h, st, key, rec, 0);
    // Reads work again from here; the second lookup below needs that.
    dbase::BlockFile::FailReadsFrom(0, 0);
    EXPECT_EQ(st, dbase::kIoError) << c.name;
    std::string text;
    dbase::ErrorMSG(st, text);
    EXPECT_EQ(text, c.text) << c.name;
    // The same handle is used again on purpose: a failed read must not leave a bad block or state
    // behind in it.
    dbase::GetKEY(h, st, key, rec, 0);
    EXPECT_EQ(st, 0) << c.name << ": read again once the disk reads";
    dbase::CloseNDX(h, st);
  }
  OpenHistory(dbf, ndx);
  std::string buffer;
  // The open above has read what it needs, so the first read to fail is that of the record, and
  // the place is told as a record number instead of a block.
  dbase::BlockFile::FailReadsFrom(1, EIO);
  dbase::GetREC(dbf, st, 1, buffer);
  dbase::BlockFile::FailReadsFrom(0, 0);
  EXPECT_EQ(st, dbase::kIoError);
  std::string text;
  dbase::ErrorMSG(st, text);
  EXPECT_EQ(text, "disk read or write error, HISTFILE.DBF record 1: read failed");
  CloseHistory(dbf, ndx);
}

TEST_F(DbaseTest, DiskFullOnTheThirdWriteLosesNothingSaved) {
  MakeHistory();
  int16_t dbf = 0, ndx = 0, st = -1;
  OpenHistory(dbf, ndx);
  for (int i = 0; i < 3; ++i) AddHistory(dbf, ndx, "V" + std::to_string(i), "OIL", "20240101");
  // The append takes writes 1 (record and end mark) and 2 (count); the key's first write fails.
  dbase::BlockFile::FailWritesFrom(3, ENOSPC);
  // All blanks, so the key made from this record's own fields is 38 spaces, not the V3 handed to
  // AddKEY below.
  std::string buffer(233, ' ');
  double rec = 0;
  // Record number 0 asks for an append; the new number, 4, comes back in `rec`.
  dbase::PutREC(dbf, st, rec, buffer);
  EXPECT_EQ(st, 0);
  dbase::AddKEY(ndx, st, Fit("V3", 38), rec);
  EXPECT_EQ(st, dbase::kDiskFull);
  double again = 0;
  dbase::PutREC(dbf, st, again, buffer);
  EXPECT_EQ(st, dbase::kDiskFull);
  std::string text;
  dbase::ErrorMSG(st, text);
  EXPECT_EQ(text, "disk full");
  // Writes must work again before the close, since CloseHistory expects status 0 from both files.
  dbase::BlockFile::FailWritesFrom(0, 0);
  CloseHistory(dbf, ndx);

  OpenHistory(dbf, ndx);
  int16_t i1, i2, fields, length;
  double count = 0;
  dbase::StatusDBF(dbf, st, i1, i2, count, fields, length, text);
  // Three records saved with their keys, and the one whose key add failed.
  EXPECT_EQ(count, 4) << "the second append left no count behind";
  // The record whose key could not be added got it when the pair was opened again.
  auto entries = Walk(ndx);
  ASSERT_EQ(entries.size(), 4u);
  // The key was rebuilt from the blank record, and spaces sort before V, so record 4 comes first.
  EXPECT_EQ(entries[0], (std::pair<std::string, double>(std::string(38, ' '), 4)));
  CloseHistory(dbf, ndx);
}

}  // namespace
