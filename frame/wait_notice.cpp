// The notice of a wait for another program (see wait_notice.h).
#include "frame/wait_notice.h"

#include <cctype>

#include "platform/console/console.h"
#include "primitives/keyboard.h"
#include "primitives/keys.h"
#include "primitives/rect.h"
#include "primitives/video.h"

namespace frame {
namespace {

// Watches the data-file library's waits through one observer object. The library calls Waiting
// repeatedly with the time waited so far, and a false answer asks it to give up. The first call
// past the threshold saves the screen and draws the box, and later calls redraw the countdown when
// its number changes. WaitOver restores the screen and queues the collected keys again.
constexpr int16_t kTop = 19, kLeft = 4, kBottom = 23, kRight = 77;
constexpr int16_t kWhiteOnBlue = 31;
constexpr size_t kKeptKeys = 15;  // the keyboard buffer's room

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void Centred(int16_t row, const std::string& text) {
  const int width = kRight - kLeft - 1;
  const std::string line = text.size() >= static_cast<size_t>(width) ? text.substr(0, static_cast<size_t>(width))
                                                                      : text;
  // Padding to the full inner width of 72 wipes the row's earlier text: 21 characters get 25
  // blanks before and 26 after.
  const std::string padded = std::string((static_cast<size_t>(width) - line.size()) / 2, ' ') + line;
  console::Locate(row, kLeft + 1);
  prim::PrintAtCursor(padded + std::string(static_cast<size_t>(width) - padded.size(), ' '), kWhiteOnBlue);
}

class WaitNotice final : public dbase::WaitObserver {
 public:
  bool Waiting(const dbase::Wait& wait, int waitedMs) override {
    if (waitedMs < kWaitNoticeAfterMs) return true;  // keys are read from the notice on
    const bool stop = TakeKeys();
    if (!shown_) Show(wait);
    // Rounds up, so the count reads 1 until the limit is reached: 999 ms left gives 1998 / 1000 =
    // 1.
    const int secondsLeft = (wait.limitMs - waitedMs + 999) / 1000;
    if (secondsLeft != secondsShown_) {
      Centred(kTop + 3, WaitStopLine(secondsLeft));
      secondsShown_ = secondsLeft;
      // Centred moved the cursor, so it goes back to where the program had it.
      console::Locate(row_, column_);
    }
    return !stop;
  }

  void WaitOver(const dbase::Wait&) override {
    if (!shown_) return;
    prim::RestoreRect(kTop, kLeft, kBottom, kRight, under_);
    shown_ = false;
    // Drains the keys typed since the last poll before requeuing, so that they follow the older
    // ones. An Esc found here is dropped, the wait being over.
    TakeKeys();
    if (!kept_.empty()) prim::QueueKeystrokes(kept_);
    kept_.clear();
  }

 private:
  void Show(const dbase::Wait& wait) {
    prim::SaveRect(kTop, kLeft, kBottom, kRight, under_);
    row_ = console::CursorRow();
    column_ = console::CursorColumn();
    prim::DrawBoxOnPage(kTop, kLeft, kBottom, kRight, prim::kBoxDouble, kWhiteOnBlue, prim::kActivePage);
    const auto lines = WaitLines(wait);
    Centred(kTop + 1, lines[0]);
    Centred(kTop + 2, lines[1]);
    shown_ = true;
    // No real count matches -1, so each new box gets its countdown line drawn.
    secondsShown_ = -1;
  }

  // Reads the keys typed meanwhile, keeping all but Esc; true when Esc was among them.
  bool TakeKeys() {
    bool esc = false;
    for (std::string key = console::KeyWithin(0); !key.empty(); key = console::KeyWithin(0)) {
      if (key == prim::keys::kEsc.text()) esc = true;
      else if (kept_.size() + key.size() <= 2 * kKeptKeys) kept_ += key;
    }
    return esc;
  }

  // Both edges are inclusive: 5 rows of 74 columns.
  std::array<prim::SavedCell, (kBottom - kTop + 1) * (kRight - kLeft + 1)> under_{};
  bool shown_ = false;
  int secondsShown_ = -1;
  int row_ = 1, column_ = 1;
  std::string kept_;
};

}  // namespace

std::array<std::string, 2> WaitLines(const dbase::Wait& wait) {
  const std::string file = Upper(wait.file);
  switch (wait.what) {
    case dbase::WaitFor::kOpen: return {"WAITING FOR " + file, "ANOTHER PROGRAM HAS IT IN USE."};
    case dbase::WaitFor::kAppend: return {"WAITING FOR " + file, "ANOTHER PROGRAM IS ADDING A RECORD TO IT."};
    case dbase::WaitFor::kOperation: return {"WAITING FOR " + file, "ANOTHER PROGRAM IS WRITING IT."};
    case dbase::WaitFor::kReplacement: return {"WAITING FOR THE DATA FILES", "ANOTHER PROGRAM IS REPLACING THEM."};
    case dbase::WaitFor::kRecordLock:
      return {"WAITING FOR RECORD " + std::to_string(wait.record) + " OF " + file, "ANOTHER PROGRAM HAS IT LOCKED."};
  }
  return {"WAITING FOR " + file, ""};
}

std::string WaitStopLine(int secondsLeft) {
  return "PRESS ESC TO STOP WAITING (IT STOPS BY ITSELF IN " + std::to_string(secondsLeft) +
         (secondsLeft == 1 ? " SECOND)." : " SECONDS).");
}

void TellWaits() {
  // Static because the library is handed its address and calls it during later waits.
  static WaitNotice notice;
  dbase::SetWaitObserver(&notice);
}

}  // namespace frame
