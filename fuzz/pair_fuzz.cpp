// A data file and its index worked on as the programs work on them, step by step as the
// input says, against a model of what they must hold: appends with their key (the pending
// mark around each), appends whose program stops before the key (a child that ends at that
// point), rewrites with a new key, deletes, purge marks, reopens, a pack through a journal
// as the reorganiser makes it, read-ahead passes and write-behind rewrites, record locks and
// key look-ups, and growths of many records at once. After every reopen, and at the end with the whole tree walked at the open,
// the index's entries and the records must be exactly what the model says, and the program
// must not gather descriptors from input to input.
// Input: two bytes a step, the step (its value modulo 13) and its argument; at most two
// stopped programs and three growths an input.
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/dbase/dbase.h"

namespace {

using dbase::kHoldIndex;
using dbase::kStartEmpty;
constexpr int16_t kShared = dbase::kSharedAccess;
constexpr int16_t kPack = dbase::kPackOption;
constexpr int16_t kWalkTree = 1;  // OpenNDX check: the whole tree walked at the open
constexpr int kKeyLength = 8;
constexpr size_t kMaxSteps = 48;
constexpr int kSpareDescriptors = 6;
constexpr int kMaxStops = 2;  // a stopped program is a child process: slow
constexpr int kMaxGrows = 3;
constexpr int kGrowth = 120;  // records a growth appends
const char* const kExpression = "KEY";

struct Record {
  std::string key;  // padded to the key length
  int value = 0;
  bool deleted = false;  // "*" in DELETE
  bool keyed = false;    // the index holds (key, number)
};

const fuzzsupport::FuzzScratch& Scratch() {
  static const fuzzsupport::FuzzScratch scratch("pair_fuzz", true);
  return scratch;
}
std::string In(const char* name) { return Scratch().path() + "/" + name; }
std::string Work() { return dbase::DataWorkName(In("P.DBF")); }
std::string WorkIndex() { return dbase::IndexWorkName(In("P.NDX")); }

[[noreturn]] void Fail(const char* what, int16_t status) {
  std::fprintf(stderr, "pair_fuzz: %s (status %d)\n", what, status);
  std::error_code ec;
  std::filesystem::remove_all(Scratch().path(), ec);
  std::abort();
}
void Ok(const char* what, int16_t status) {
  if (status != 0) Fail(what, status);
}

// KEY, DELETE and VALUE, then blanks enough to make a record of about a kilobyte, so that
// a few hundred records fill more than one block of a read-ahead.
std::vector<dbase::FieldSpec> Fields() {
  std::vector<dbase::FieldSpec> f = {{"KEY", 'C', kKeyLength, 0}, {"DELETE", 'C', 1, 0}, {"VALUE", 'N', 5, 0}};
  for (const char* name : {"FILL1", "FILL2", "FILL3", "FILL4"}) f.push_back({name, 'C', 250, 0});
  return f;
}

std::string KeyOf(uint8_t arg) {
  std::string k = "K" + std::to_string(arg % 29);
  k.resize(kKeyLength, ' ');
  return k;
}

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

class Pair {
 public:
  void Create() {
    Scratch().Clear();
    Ok("CreateDBF", dbase::CreateDBF(In("P.DBF"), Fields()));
    Ok("CreateNDX", dbase::CreateNDX(In("P.NDX"), kExpression, kKeyLength));
    records_.clear();
  }

  void Open(int16_t check = 0) {
    int16_t status = 0;
    dbase::OpenDBF(dbf_, status, In("P.DBF"), kShared, 0);
    Ok("OpenDBF", status);
    dbase::OpenNDX(ndx_, status, In("P.NDX"), kShared, check, kExpression, kKeyLength, 0, 0);
    Ok("OpenNDX", status);
    open_ = true;
  }
  void Close() {
    if (!open_) return;
    int16_t status = 0;
    dbase::CloseNDX(ndx_, status);
    Ok("CloseNDX", status);
    dbase::CloseDBF(dbf_, status, 0);
    Ok("CloseDBF", status);
    open_ = false;
  }
  void Reopen() {
    Close();
    Open();
    Check();
  }

  void Step(uint8_t op, uint8_t arg) {
    switch (op % 13) {
      case 0: Append(arg, true); break;
      case 1: Append(arg, false); break;
      case 2: StoppedAppend(arg); break;
      case 3: Rewrite(arg); break;
      case 4: Delete(arg, true); break;
      case 5: Delete(arg, false); break;
      case 6: Reopen(); break;
      case 7: Pack(); break;
      case 8: ReadAhead(arg); break;
      case 9: WriteBehind(arg); break;
      case 10: Lock(arg); break;
      case 11: LookUp(arg); break;
      default: Grow(arg); break;
    }
  }

  // The index's entries and every record as the model says, read through the library.
  void Check() {
    int16_t status = 0, i1, i2, fields, length;
    double count = 0;
    std::string date, buffer, value;
    dbase::StatusDBF(dbf_, status, i1, i2, count, fields, length, date);
    Ok("StatusDBF", status);
    if (count != static_cast<double>(records_.size())) Fail("the record count is not the model's", 0);
    std::vector<std::pair<std::string, uint32_t>> expected, found;
    for (size_t r = 0; r < records_.size(); ++r) {
      const Record& m = records_[r];
      if (m.keyed) expected.emplace_back(m.key, static_cast<uint32_t>(r + 1));
      dbase::GetREC(dbf_, status, static_cast<double>(r + 1), buffer);
      Ok("GetREC", status);
      dbase::GetFLD(dbf_, status, 1, "", value, buffer);
      if (status != 0 || value != m.key) Fail("a record's key is not the model's", status);
      dbase::GetFLD(dbf_, status, 2, "", value, buffer);
      if (status != 0 || (value == "*") != m.deleted) Fail("a record's DELETE is not the model's", status);
      dbase::GetFLD(dbf_, status, 3, "", value, buffer);
      if (status != 0 || std::atoi(value.c_str()) != m.value) Fail("a record's VALUE is not the model's", status);
    }
    std::sort(expected.begin(), expected.end());
    std::string key;
    double rec = 0;
    dbase::GetKEY(ndx_, status, key, rec, 3);
    for (size_t n = 0; status == 0; ++n) {
      if (n > records_.size() + 1) Fail("the index holds more entries than records", 0);
      found.emplace_back(key, static_cast<uint32_t>(rec));
      dbase::GetKEY(ndx_, status, key, rec, 1);
    }
    if (found != expected) Fail("the index's entries are not the model's", 0);
    std::string text;
    dbase::ErrorMSG(status, text);  // the end of the index
    if (text.empty()) Fail("a status without a text", status);
  }

 private:
  std::string Buffer(const Record& m) {
    int16_t status = 0, i1, i2, fields, length;
    double count = 0;
    std::string date;
    dbase::StatusDBF(dbf_, status, i1, i2, count, fields, length, date);
    Ok("StatusDBF", status);
    std::string buffer(static_cast<size_t>(length), ' ');
    dbase::PutFLD(dbf_, status, 1, "", m.key, buffer);
    Ok("PutFLD KEY", status);
    dbase::PutFLD(dbf_, status, 2, "", m.deleted ? "*" : " ", buffer);
    Ok("PutFLD DELETE", status);
    dbase::PutFLD(dbf_, status, 3, "", std::to_string(m.value), buffer);
    Ok("PutFLD VALUE", status);
    return buffer;
  }

  void Append(uint8_t arg, bool withKey) {
    Record m{KeyOf(arg), arg, false, withKey};
    int16_t status = 0;
    double rec = 0;
    dbase::PutREC(dbf_, status, rec, Buffer(m));
    Ok("PutREC append", status);
    if (rec != static_cast<double>(records_.size() + 1)) Fail("an append's record number", 0);
    if (withKey) {
      dbase::AddKEY(ndx_, status, m.key, rec);
      Ok("AddKEY", status);
    }
    records_.push_back(m);
  }

  // Many appends with their keys at once.
  void Grow(uint8_t arg) {
    if (++grows_ > kMaxGrows) return;
    for (int i = 0; i < kGrowth; ++i) Append(static_cast<uint8_t>(arg + i * 13), true);
  }

  // A program that appends and stops before it adds the key: the next opening of the pair
  // gives the record its key, unless the record is marked deleted.
  void StoppedAppend(uint8_t arg) {
    if (++stops_ > kMaxStops) return;
    Close();
    Record m{KeyOf(arg), arg, (arg & 0x80) != 0, (arg & 0x80) == 0};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) Fail("fork", 0);
    if (child == 0) {
      Open();
      int16_t status = 0;
      double rec = 0;
      dbase::PutREC(dbf_, status, rec, Buffer(m));
      _exit(status == 0 ? 0 : 1);
    }
    int wstatus = 0;
    if (waitpid(child, &wstatus, 0) != child || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0)
      Fail("the stopped append's child", 0);
    records_.push_back(m);
    Open();
    Check();
  }

  Record* Pick(uint8_t arg) {
    if (records_.empty()) return nullptr;
    Record& m = records_[arg % records_.size()];
    return m.deleted ? nullptr : &m;
  }
  double NumberOf(const Record* m) const { return static_cast<double>(m - records_.data() + 1); }

  void Rewrite(uint8_t arg) {
    Record* m = Pick(arg);
    if (m == nullptr) return;
    int16_t status = 0;
    double rec = NumberOf(m);
    if (m->keyed) {
      dbase::DeleteKEY(ndx_, status, m->key, rec);
      Ok("DeleteKEY before a rewrite", status);
    }
    m->key = KeyOf(static_cast<uint8_t>(arg * 7 + 3));
    m->value = (m->value + arg) % 100000;
    dbase::PutREC(dbf_, status, rec, Buffer(*m));
    Ok("PutREC rewrite", status);
    dbase::AddKEY(ndx_, status, m->key, rec);
    Ok("AddKEY after a rewrite", status);
    m->keyed = true;
  }

  // A delete: "*" into DELETE and the key removed; the purge's mark leaves the key.
  void Delete(uint8_t arg, bool removeKey) {
    Record* m = Pick(arg);
    if (m == nullptr) return;
    int16_t status = 0;
    double rec = NumberOf(m);
    m->deleted = true;
    dbase::PutREC(dbf_, status, rec, Buffer(*m));
    Ok("PutREC delete", status);
    if (removeKey && m->keyed) {
      dbase::DeleteKEY(ndx_, status, m->key, rec);
      Ok("DeleteKEY", status);
      m->keyed = false;
    }
  }

  // What the reorganiser does: the records kept copied into a work file, its index built
  // whole, both held, and put in place of the pair through a journal.
  void Pack() {
    std::vector<Record> kept;
    for (const Record& m : records_)
      if (!m.deleted) kept.push_back({m.key, m.value, false, true});
    Close();
    int16_t status = 0, old = 0, oldIndex = 0, work = 0, workIndex = 0;
    dbase::OpenDBF(old, status, In("P.DBF"), kShared, kPack);
    Ok("OpenDBF to pack", status);
    dbase::OpenNDX(oldIndex, status, In("P.NDX"), kShared, 0, kExpression, kKeyLength, 0, kHoldIndex);
    Ok("OpenNDX held", status);
    Ok("CreateDBF work", dbase::CreateDBF(Work(), Fields()));
    dbase::OpenDBF(dbf_, status, Work(), kShared, 0);
    Ok("OpenDBF work", status);
    dbase::NdxBulk keys(kKeyLength);
    for (size_t r = 0; r < kept.size(); ++r) {
      double rec = 0;
      dbase::PutREC(dbf_, status, rec, Buffer(kept[r]));
      Ok("PutREC work", status);
      Ok("NdxBulk Add", keys.Add(kept[r].key, static_cast<uint32_t>(r + 1)));
    }
    dbase::CloseDBF(dbf_, status, 0);
    Ok("CloseDBF work", status);
    dbase::OpenNDX(workIndex, status, WorkIndex(), kShared, 0, kExpression, kKeyLength, 0, kStartEmpty);
    Ok("OpenNDX started empty", status);
    dbase::CloseNDX(workIndex, status);
    Ok("CloseNDX started empty", status);
    Ok("NdxBulk Write", keys.Write(WorkIndex(), kExpression));
    dbase::OpenDBF(work, status, Work(), kShared, kPack);
    Ok("OpenDBF work held", status);
    dbase::OpenNDX(workIndex, status, WorkIndex(), kShared, 0, kExpression, kKeyLength, 0, kHoldIndex);
    Ok("OpenNDX work held", status);
    std::string step;
    bool committed = false;
    Ok("ReplaceFiles", dbase::ReplaceFiles({{Work(), In("P.DBF")}, {WorkIndex(), In("P.NDX")}}, step,
                                           committed));
    for (int16_t h : {workIndex, oldIndex}) {
      dbase::CloseNDX(h, status);
      Ok("CloseNDX held", status);
    }
    for (int16_t h : {work, old}) {
      dbase::CloseDBF(h, status, 0);
      Ok("CloseDBF held", status);
    }
    records_ = kept;
    Open();
    Check();
  }

  // A pass through a second handle that reads ahead: the records the pair's handle wrote,
  // in record order, or in the index's order (odd `arg`), which keeps every block it reads.
  void ReadAhead(uint8_t arg) {
    int16_t h = 0, status = 0;
    dbase::OpenDBF(h, status, In("P.DBF"), 0, 0);
    Ok("OpenDBF to read ahead", status);
    dbase::ReadAheadDBF(h, status);
    Ok("ReadAheadDBF", status);
    std::vector<size_t> order;
    if (arg & 1) {
      std::string key;
      double rec = 0;
      dbase::GetKEY(ndx_, status, key, rec, 3);
      for (; status == 0 && order.size() <= records_.size(); dbase::GetKEY(ndx_, status, key, rec, 1))
        order.push_back(static_cast<size_t>(rec) - 1);
      for (size_t r = 0; r < records_.size(); r += 7) order.push_back(r);
    } else {
      for (size_t r = 0; r < records_.size(); ++r) order.push_back(r);
    }
    std::string buffer, value;
    for (size_t r : order) {
      if (r >= records_.size()) Fail("an entry names no record", 0);
      dbase::GetREC(h, status, static_cast<double>(r + 1), buffer);
      Ok("GetREC read ahead", status);
      dbase::GetFLD(h, status, 1, "", value, buffer);
      if (status != 0 || value != records_[r].key) Fail("a record read ahead is not the model's", status);
    }
    dbase::GetREC(h, status, static_cast<double>(records_.size() + 1), buffer);
    if (status == 0) Fail("a record read ahead past the end", 0);
    dbase::CloseDBF(h, status, 0);
    Ok("CloseDBF read ahead", status);
  }

  // Rewrites of the values alone through a handle that writes behind, the pair closed.
  void WriteBehind(uint8_t arg) {
    Close();
    int16_t status = 0;
    dbase::OpenDBF(dbf_, status, In("P.DBF"), kShared, 0);
    Ok("OpenDBF to write behind", status);
    dbase::WriteBehindDBF(dbf_, status);
    Ok("WriteBehindDBF", status);
    for (size_t r = arg % 3; r < records_.size(); r += 1 + arg % 4) {
      records_[r].value = (records_[r].value * 3 + 1) % 100000;
      double rec = static_cast<double>(r + 1);
      dbase::PutREC(dbf_, status, rec, Buffer(records_[r]));
      Ok("PutREC write behind", status);
    }
    dbase::CloseDBF(dbf_, status, 0);
    Ok("CloseDBF write behind", status);
    Open();
    Check();
  }

  void Lock(uint8_t arg) {
    if (records_.empty()) return;
    const double rec = static_cast<double>(1 + arg % records_.size());
    const double count = 1 + arg % 3;
    int16_t status = 0;
    dbase::LockREC(dbf_, status, rec, count);
    Ok("LockREC", status);
    dbase::UnlockREC(dbf_, status, rec, count);
    Ok("UnlockREC", status);
  }

  // A look-up of a model record's key finds the first entry of that key.
  void LookUp(uint8_t arg) {
    std::string key = KeyOf(arg);
    double first = 0;
    for (size_t r = 0; r < records_.size() && first == 0; ++r)
      if (records_[r].keyed && records_[r].key == key) first = static_cast<double>(r + 1);
    int16_t status = 0;
    double rec = 0;
    dbase::GetKEY(ndx_, status, key, rec, 0);
    if ((status == 0) != (first != 0) || (status == 0 && rec != first)) Fail("a look-up is not the model's", status);
  }

  int16_t dbf_ = 0, ndx_ = 0;
  bool open_ = false;
  int stops_ = 0;
  int grows_ = 0;
  std::vector<Record> records_;
};

}  // namespace

// A small pool (in kilobytes), so that the steps' blocks come and go.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("DBPOOL", "8", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size / 2 > kMaxSteps) return 0;
  {
    Pair pair;
    pair.Create();
    pair.Open();
    for (size_t i = 0; i + 1 < size; i += 2) pair.Step(data[i], data[i + 1]);
    pair.Close();
    pair.Open(kWalkTree);
    pair.Check();
    pair.Close();
  }
  // The library keeps a mark on each file it used while the program runs; the files of the
  // scratch folder are few, so the descriptors must stay few however often they are
  // replaced.
  static const int settled = OpenDescriptors();
  if (OpenDescriptors() > settled + kSpareDescriptors) Fail("descriptors kept for files long gone", 0);
  return 0;
}
