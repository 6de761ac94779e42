// Speaker tunes through timer channel 2, and the printer readiness probe.
#include "primitives/sound.h"

#include <span>

#include "platform/pc/machine.h"
#include "platform/pc/printer_bios.h"
#include "primitives/dates.h"
#include "primitives/tune_table.h"

namespace prim {
namespace {

constexpr uint16_t kPortTimer2 = 0x42;
constexpr uint16_t kPortTimerControl = 0x43;
constexpr uint16_t kPortB = 0x61;
// Channel 2, low byte then high byte, mode 3 (square wave), binary.
constexpr uint8_t kChannel2SquareWave = 0xB6;
constexpr uint8_t kSpeakerBits = 0x03;  // timer 2 gate and speaker data
// The divisor base of the tunes (not the timer's 1193182 Hz).
constexpr int32_t kTuneClock = 1190000;

constexpr uint8_t kPrinterBlank = 32;
constexpr uint8_t kPrinterBackspace = 8;
// Status after forcing not-busy on and acknowledge off: selected and nothing else.
constexpr uint8_t kPrinterReadyStatus = pc::PrinterBios::kNotBusy | pc::PrinterBios::kSelected;

// The notes of a tune as (frequency, ticks) words, empty when the table has none.
std::span<const int16_t> FindTune(int16_t tune) {
  size_t at = 0;
  while (at + 1 < TuneTable.size()) {
    int16_t count = TuneTable[at + 1];
    size_t words = 2 * static_cast<size_t>(count);
    if (TuneTable[at] == -tune && at + 2 + words <= TuneTable.size())
      return std::span<const int16_t>(TuneTable).subspan(at + 2, words);
    at += 2 + words;
  }
  return {};
}

bool StatusReady(uint8_t status) {
  status = static_cast<uint8_t>((status | pc::PrinterBios::kNotBusy) & ~pc::PrinterBios::kAcknowledge);
  return status == kPrinterReadyStatus;
}

}  // namespace

void PlayTune(int16_t tune) {
  WaitTicks(1);
  if (tune < 1 || tune > 10) return;
  std::span<const int16_t> notes = FindTune(tune);
  if (notes.empty()) return;
  pc::Machine& m = pc::M();
  m.Out(kPortTimerControl, kChannel2SquareWave);
  for (size_t i = 0; i + 1 < notes.size(); i += 2) {
    auto divisor = static_cast<uint16_t>(kTuneClock / notes[i]);
    m.Out(kPortTimer2, static_cast<uint8_t>(divisor & 0xFF));
    m.Out(kPortTimer2, static_cast<uint8_t>(divisor >> 8));
    m.Out(kPortB, static_cast<uint8_t>(m.In(kPortB) | kSpeakerBits));
    WaitTicks(notes[i + 1]);
  }
  m.Out(kPortB, static_cast<uint8_t>(m.In(kPortB) & ~kSpeakerBits));
}

int16_t ProbePrinter(int16_t printer) {
  pc::PrinterBios& bios = pc::M().printer();
  if (!StatusReady(bios.PrintCharacter(printer - 1, kPrinterBlank))) return 0;
  if (!StatusReady(bios.PrintCharacter(printer - 1, kPrinterBackspace))) return 0;
  return -1;
}

}  // namespace prim
