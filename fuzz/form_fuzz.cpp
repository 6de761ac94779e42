// Form definition files from arbitrary bytes, loaded and edited on a headless machine.
// Input: byte 0 the number k of scripted events (low four bits) and the modes (bits 4 to 7),
// bytes 1 to k the events (each picks a key, or a mouse press on a cell), the rest the form
// file; in the patch mode (bit 7) the rest is laid with exclusive-or over a built-in form of
// one field of each type instead, so that most inputs still give a form that loads. With
// bit 4 the file is loaded twice, as two chained pages, the second from the slot after the
// first page's last field. A form that loads is set up with a text in every field and a list
// for one of them, then polled once per event and a few times more; its texts are then made
// again from the PackedRecord the editing stored, and from one of the file's own bytes
// (bit 5), and each is laid out as the record programs lay out a number.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "forms/form_boxes.h"
#include "forms/form_edit.h"
#include "forms/field_values.h"
#include "forms/form_file.h"
#include "frame/form_numbers.h"
#include "platform/console/console.h"
#include "platform/host/headless_host.h"
#include "primitives/dosfile.h"
#include "primitives/mouse.h"

namespace {

// A count the file cannot hold is only given arrays that big while they stay small; beyond
// that the arrays are sized by the records the file has, which the loader must refuse.
constexpr int kSmallCount = 4096;
constexpr int kIdlePolls = 3;

constexpr const char* kFileName = "FUZZ.Frm";

forms::FieldRecord FieldOf(int16_t type, int16_t row, int16_t first, int16_t last, int16_t storage) {
  forms::FieldRecord r;
  r.FieldType = type;
  r.FieldRow = row;
  r.FirstColumn = first;
  r.LastColumn = last;
  r.StorageLength = storage;
  r.LowerLimit = -1e9;
  r.UpperLimit = 1e9;
  return r;
}

// One field of each type, with a help and a formula section.
std::vector<uint8_t> BuiltInForm() {
  using namespace forms;
  std::vector<FieldRecord> f = {
      FieldOf(TextField, 2, 10, 19, 10),         FieldOf(UpperCaseField, 3, 10, 19, 10),
      FieldOf(IntegerField, 4, 10, 15, 2),       FieldOf(SingleRealField, 5, 10, 19, 4),
      FieldOf(DoubleRealField, 6, 10, 19, 8),    FieldOf(DateField, 7, 10, 19, 2),
      FieldOf(PhoneField, 8, 10, 23, 10),        FieldOf(SocialSecurityField, 9, 10, 20, 9),
      FieldOf(ZipCodeField, 10, 10, 19, 9),      FieldOf(CurrencyField, 11, 10, 21, 8),
      FieldOf(CalculatedField, 12, 10, 15, 4),   FieldOf(LetterChoiceField, 13, 10, 10, 1),
      FieldOf(DigitTextField, 14, 10, 14, 5),    FieldOf(NotesField, 15, 40, 60, 0),
      FieldOf(LongIntegerField, 18, 10, 19, 4),  FieldOf(DayFirstDateField, 19, 10, 19, 2),
      FieldOf(ListChoiceField, 20, 10, 17, 8),   FieldOf(CapitalizedField, 21, 70, 79, 10)};
  f[2].LowerLimit = 1;
  f[2].UpperLimit = 99;
  f[5].LowerLimit = f[15].LowerLimit = -29219;
  f[5].UpperLimit = f[15].UpperLimit = 31368;
  f[9].DecimalPlaces = 2;
  f[10].LastRow = LongIntegerField;
  f[11].TypeParameter[0] = 'Y';
  f[11].TypeParameter[2] = 'N';
  f[13].LastRow = 17;
  f[1].Protected = 1;
  FieldRecord header;
  header.BufferPosition = static_cast<int16_t>(f.size());
  std::vector<uint8_t> bytes;
  auto put = [&](const FieldRecord& r) {
    auto b = FieldRecordBytes(r);
    bytes.insert(bytes.end(), b.begin(), b.end());
  };
  put(header);
  for (const FieldRecord& r : f) put(r);
  for (char marker : {'H', 'F'}) {
    bytes.push_back(static_cast<uint8_t>(marker));
    for (size_t i = 0; i < f.size(); ++i) {
      std::string line = i % 3 == 0 ? std::string() : "text " + std::to_string(i);
      bytes.insert(bytes.end(), line.begin(), line.end());
      bytes.push_back(13);
      bytes.push_back(10);
    }
  }
  return bytes;
}

void Script(host::HeadlessHost& in, uint8_t event) {
  static constexpr uint8_t kScans[] = {15, 59, 60, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 117, 119};
  static constexpr uint8_t kChars[] = {8, 9, 13, 27, ' ', '0', '5', '-', '.', ',', 'A', 'g', 'Y', 'N', 'E'};
  const uint8_t kind = event >> 6;
  const uint8_t pick = event & 0x3F;
  if (kind == 0) {
    in.Extended(kScans[pick % sizeof kScans]);
  } else if (kind == 1) {
    in.Key(kChars[pick % sizeof kChars]);
  } else if (kind == 2) {
    in.Key(static_cast<uint8_t>(32 + pick * 3));
  } else {
    const int row = 1 + pick % 25, column = 1 + (pick * 7) % 80;
    in.Mouse(row, column, 1).Mouse(row, column, 0);
  }
}

void Edit(host::HeadlessHost& in, forms::FieldTable& table, forms::FormText& text,
          const uint8_t* events, size_t count) {
  forms::ChoiceListTable lists(3, 0);
  lists(0, 0) = std::to_string(table.size() > 2 ? 2 : 1) + ",1";
  lists(1, 0) = "GREEN";
  lists(2, 0) = "RED";
  forms::ProgramChoiceLists() = lists;
  for (int i = 1; i <= text.UpperRow(); ++i) text(i, 0) = "12-05-89 (1,234.5)";
  forms::FormState state;
  state.CurrentField = 1;
  widgets::ScreenSettings settings;
  int16_t callMode = 1;
  for (size_t i = 0; i < count; ++i) Script(in, events[i]);
  try {
    for (size_t poll = 0; poll < count * 2 + kIdlePolls; ++poll)
      forms::FormEdit(text, table, state, settings, callMode);
  } catch (const host::ScriptExhausted&) {
  }
  while (!console::Inkey().empty()) {
  }
  forms::FormMessageBox("");
}

// The texts made again from the PackedRecord, and laid out as a record program's number.
void Unpack(forms::FieldTable& table, forms::FormText& text) {
  int16_t first = 0, last = 0;
  forms::UnpackFormBuffer(first, last, text, table);
  if (first < 1 || last > static_cast<int16_t>(table.size()) - 1) std::abort();
  std::string laidOut;
  for (int i = 1; i <= last && i <= text.UpperRow(); ++i)
    frame::LayOutFormNumber(text(i, forms::kTextColumn), "#######.##", table[static_cast<size_t>(i)], laidOut);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static host::HeadlessPc pc(7);
  static const fuzzsupport::FuzzScratch scratch("form_fuzz");
  static bool mouseReady = false;
  if (!mouseReady) {
    int16_t status = 0;
    prim::MouseReset(status);
    mouseReady = true;
  }
  static const std::vector<uint8_t> builtIn = BuiltInForm();
  if (size < 1) return 0;
  const size_t events = std::min<size_t>(data[0] & 0x0F, size - 1);
  std::vector<uint8_t> file(data + 1 + events, data + size);
  if (data[0] & 0x80) {
    std::vector<uint8_t> patched = builtIn;
    for (size_t i = 0; i < file.size(); ++i) patched[i % patched.size()] ^= file[i];
    file = patched;
  }
  {
    std::ofstream out(scratch.path() + "/" + kFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  scratch.Enter();
  const int16_t n = forms::CountFormFields("FUZZ");
  const bool chained = (data[0] & 0x10) != 0;
  if (n > 0) {
    const int held = static_cast<int>(file.size() / forms::kFieldRecordSize);
    const int page = n <= kSmallCount || n < held ? n : held;
    const int slots = chained ? 2 * page + 2 : page + 1;
    forms::FieldTable table(static_cast<size_t>(slots));
    forms::FormText text(slots - 1, 2);
    forms::LoadFormFile("FUZZ", 0, table, text);
    if (chained && prim::IsIoError() == 0) forms::LoadFormFile("FUZZ", static_cast<int16_t>(n + 1), table, text);
    if (prim::IsIoError() == 0) {
      Edit(pc.host(), table, text, data + 1, events);
      Unpack(table, text);
      if (data[0] & 0x20) {
        text(0, forms::kTextColumn).assign(file.begin(), file.end());
        text(0, forms::kTextColumn).resize(static_cast<size_t>(std::max<int16_t>(forms::BufferLength(table), 0)));
        Unpack(table, text);
      }
    }
  }
  scratch.Leave();
  return 0;
}
