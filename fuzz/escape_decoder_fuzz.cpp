// Terminal input of any bytes, split anywhere: the decoder must never crash, never keep
// more than one sequence pending, and give only well-formed events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/host/escape_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::EscapeDecoder decoder;
  std::vector<host::TerminalEvent> out;
  if (size > 0) decoder.SetKeyReports(data[0] & 1);
  size_t at = 0;
  while (at < size) {
    size_t piece = 1 + (data[at] % 7);  // split reads of varying length
    if (at + piece > size) piece = size - at;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), piece), out);
    if (data[at] == 0xFF) decoder.Expire(out);
    at += piece;
  }
  decoder.Expire(out);
  if (decoder.PendingTimeoutMs() != -1) std::abort();
  for (const auto& e : out)
    if (e.kind == host::TerminalEvent::kMouse && (e.column < 0 || e.row < 0 || e.buttons < 0 || e.buttons > 7))
      std::abort();
  return 0;
}
