// Test support for the form engine tests: a scratch working directory, form files built
// byte by byte from readable field lists, and a headless PC with a loaded form.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "forms/form_file.h"
#include "platform/host/headless_host.h"
#include "primitives/dosfile.h"
#include "primitives/mouse.h"
#include "primitives/rect.h"

#include "tests/support/scratch_dir.h"

namespace form_test {

using testsupport::ScratchDir;

// One field as a designer would describe it: Field(type, row, first, last, storage) and
// the rest by name.
struct Field {
  int16_t type = forms::TextField;
  int16_t row = 1, first = 1, last = 1;
  int16_t storage = 1;
  int16_t protect = 0;
  double lower = -1e9, upper = 1e9;
  int16_t decimals = 0;
  std::string parameter;     // TypeParameter
  int16_t lastRow = 0;       // notes area's last row, or a calculated field's type
  std::string currency;      // CurrencyPicture

  Field(int16_t t, int16_t r, int16_t f, int16_t l, int16_t s)
      : type(t), row(r), first(f), last(l), storage(s) {}
  Field& Protect(int16_t p) { protect = p; return *this; }
  Field& Limits(double lo, double hi) { lower = lo; upper = hi; return *this; }
  Field& Decimals(int16_t d) { decimals = d; return *this; }
  Field& Param(std::string p) { parameter = std::move(p); return *this; }
  Field& Rows(int16_t lastRowOrType) { lastRow = lastRowOrType; return *this; }
  Field& Currency(std::string c) { currency = std::move(c); return *this; }
};

inline forms::FieldRecord Record(const Field& f) {
  forms::FieldRecord r;
  r.FieldRow = f.row;
  r.FirstColumn = f.first;
  r.LastColumn = f.last;
  r.StorageLength = f.storage;
  r.FieldType = f.type;
  std::memcpy(r.TypeParameter, f.parameter.data(), std::min<size_t>(f.parameter.size(), 8));
  r.DecimalPlaces = f.decimals;
  r.Protected = f.protect;
  r.LastRow = f.lastRow;
  r.LowerLimit = f.lower;
  r.UpperLimit = f.upper;
  std::memset(r.CurrencyPicture, ' ', 8);
  std::memcpy(r.CurrencyPicture, f.currency.data(), std::min<size_t>(f.currency.size(), 8));
  return r;
}

// A text section: its marker and its lines (each ended by CR LF).
struct Section {
  char marker;
  std::vector<std::string> lines;
};

inline void Append(std::vector<uint8_t>& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Header (field count n), the records, then the sections.
inline std::vector<uint8_t> FormBytes(const std::vector<Field>& fields,
                                      const std::vector<Section>& sections = {},
                                      std::optional<int16_t> count = std::nullopt) {
  forms::FieldRecord header;
  header.BufferPosition = count.value_or(static_cast<int16_t>(fields.size()));
  std::vector<uint8_t> bytes;
  auto h = forms::FieldRecordBytes(header);
  bytes.insert(bytes.end(), h.begin(), h.end());
  for (const Field& f : fields) {
    auto b = forms::FieldRecordBytes(Record(f));
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  for (const Section& s : sections) {
    bytes.push_back(static_cast<uint8_t>(s.marker));
    for (const std::string& line : s.lines) Append(bytes, line + "\r\n");
  }
  return bytes;
}

// A loaded form: the caller's arrays as the programs dimension them.
struct LoadedForm {
  forms::FieldTable table;
  forms::FormText text;
  int16_t ioError = 0;
};

inline LoadedForm Load(const std::string& name, int columns = 2) {
  LoadedForm form;
  int16_t n = forms::CountFormFields(name);
  form.table.assign(static_cast<size_t>(n) + 1, forms::FieldRecord{});
  form.text = forms::FormText(n, columns);
  forms::LoadFormFile(name, 0, form.table, form.text);
  form.ioError = prim::GetIoErrorNumber();
  return form;
}

// The background every form screen test starts from.
constexpr uint8_t kScreenAttribute = 0x17;

inline void FillScreen(int rows) {
  std::vector<uint16_t> cells(static_cast<size_t>(rows) * 80,
                              static_cast<uint16_t>('.' | kScreenAttribute << 8));
  prim::RestoreRect(1, 1, static_cast<int16_t>(rows), 80, cells);
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace form_test
