// The terminal host.
#include "platform/host/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <curses.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/dos/chain.h"
#include "platform/dos/end_files.h"
#include "platform/dos/files.h"
#include "platform/pc/bios_data.h"

namespace host {
namespace {

constexpr double kBellGapSeconds = 0.5;  // one bell for a whole tune
constexpr size_t kMaxQueued = 4096;      // typed ahead beyond the keyboard buffer
constexpr uint16_t kInsKey = pc::KeyWord(0, 82);
constexpr uint8_t kCtrlC = 3;

// What a signal handler needs to put the terminal back: plain storage, written before the
// handlers are installed and only read by them.
struct RestoreState {
  char bytes[512];
  size_t length = 0;
  termios modes;
  bool haveModes = false;
  int wakeRead = -1, wakeWrite = -1;  // a resize wakes the poll through this pipe
  bool installed = false;
  // The terminal is the shell's (stopped, or being put back for good): no frame goes out.
  std::atomic<bool> away{false};
};
RestoreState restore;
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");

// The host is the one owner of these: nothing else installs a handler for them. The first
// four end the program from outside, and take the program's files to delete with them
// (dos::DeleteIfEndedHere).
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void RestoreTerminalNow() {
  restore.away = true;
  if (restore.length > 0) {
    ssize_t ignored = write(STDOUT_FILENO, restore.bytes, restore.length);
    (void)ignored;
  }
  if (restore.haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &restore.modes);
}

void OnFatalSignal(int sig) {
  RestoreTerminalNow();
  for (int end : kEndSignals)
    if (sig == end) dos::DeleteEndFiles();
  signal(sig, SIG_DFL);
  raise(sig);
}

constexpr char kWakeResize = 'w';
constexpr char kWakeContinued = 'c';

void Wake(char why) {
  int saved = errno;
  if (restore.wakeWrite >= 0) {
    ssize_t ignored = write(restore.wakeWrite, &why, 1);
    (void)ignored;
  }
  errno = saved;
}

void OnResize(int) { Wake(kWakeResize); }

// Stopped from outside (the terminal's own Ctrl-Z is a key here): the terminal goes back
// to the shell while we are stopped and is taken over again when we go on.
void OnStop(int) {
  RestoreTerminalNow();  // and no frame goes out until the continue is taken in
  raise(SIGSTOP);  // stops here until SIGCONT, whatever the process group
  Wake(kWakeContinued);
}

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SetRawModes() {
  termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);  // a line feed moves down only, as the display expects
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
}

}  // namespace

TerminalHost::TerminalHost() = default;

TerminalHost::~TerminalHost() { Close(); }

bool TerminalHost::Open(const termios* shellModes, bool continued, bool colours) {
  if (shellModes) {
    shellModes_ = *shellModes;
    hasShellModes_ = true;
  } else {
    hasShellModes_ = tcgetattr(STDIN_FILENO, &shellModes_) == 0;
  }
  InstallSignals();  // before ncurses, which then leaves them to us
  restore.away = false;
  if (!display_.Open(continued, colours)) {
    RemoveSignals();
    return false;
  }
  SetRawModes();
  def_prog_mode();
  restore.modes = shellModes_;
  restore.haveModes = hasShellModes_;
  SetRestoreSequence();
  // Terminals that can report key releases say so in answer; the Linux console would
  // read the question as a cursor request.
  const char* term = std::getenv("TERM");
  if (!term || std::strncmp(term, "linux", 5) != 0) display_.Send(kKeyReportsQuery);
  lastByte_ = Now();
  return true;
}

void TerminalHost::SetRestoreSequence() {
  std::string seq = (decoder_.keyReports() ? std::string(kKeyReportsOff) : "") + display_.RestoreSequence();
  restore.length = 0;
  std::memcpy(restore.bytes, seq.data(), std::min(seq.size(), sizeof restore.bytes));
  restore.length = std::min(seq.size(), sizeof restore.bytes);
}

void TerminalHost::KeyReportsOff() {
  if (!decoder_.keyReports()) return;
  display_.Send(kKeyReportsOff);
  decoder_.SetKeyReports(false);
  SetRestoreSequence();
}

void TerminalHost::Close() {
  StopPresenter();
  if (!display_.open()) return;
  KeyReportsOff();
  display_.Close();
  if (hasShellModes_) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes_);
  RemoveSignals();
}

void TerminalHost::Attach(pc::Machine& machine, bool continued) {
  machine_ = &machine;
  if (continued) {
    std::lock_guard<std::mutex> lock(terminal_);
    DrawNow(machine);
    lastDraw_ = -1;  // the screen handed over is no frame of this program's
  }
  StartPresenter();
}

void TerminalHost::Flush(pc::Machine& machine) {
  StopPresenter();
  std::lock_guard<std::mutex> lock(terminal_);
  DrawNow(machine);
}

void TerminalHost::HandOver(pc::Machine& machine) {
  // The presenter finishes the frame it is writing, if any, and writes no other: from here
  // this thread is the terminal's only user, and draws without the lock.
  StopPresenter();
  if (!display_.open()) return;
  DrawNow(machine);
  KeyReportsOff();  // the next program asks again
  fflush(stdout);
  RemoveSignals();
}

bool TerminalHost::DrawNow(pc::Machine& machine) {
  deferred_ = false;
  if (restore.away) return false;
  CaptureFrame(machine, frame_);
  if (!display_.Draw(frame_)) return false;
  lastDraw_ = Now();
  return true;
}

void TerminalHost::StartPresenter() {
  if (presenter_.joinable() || !display_.open()) return;
  tickFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (tickFd_ < 0 || stopFd_ < 0) {
    StopPresenter();
    return;
  }
  // Signals are the program thread's: the presenter starts with every one blocked.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  presenter_ = std::thread([this] { PresenterLoop(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  Working(true);
}

void TerminalHost::StopPresenter() {
  if (presenter_.joinable()) {
    uint64_t one = 1;
    ssize_t ignored = write(stopFd_, &one, sizeof one);
    (void)ignored;
    presenter_.join();
  }
  if (tickFd_ >= 0) close(tickFd_);
  if (stopFd_ >= 0) close(stopFd_);
  tickFd_ = stopFd_ = -1;
}

void TerminalHost::Working(bool working) {
  if (tickFd_ < 0) return;
  itimerspec spec{};
  if (working) {
    const long frameNs = static_cast<long>(kMinFrameSeconds * 1e9);
    spec.it_interval.tv_nsec = frameNs;
    spec.it_value.tv_nsec = frameNs;
  }
  timerfd_settime(tickFd_, 0, &spec, nullptr);
}

void TerminalHost::PresenterLoop() {
  pollfd fds[2] = {{tickFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) continue;
    uint64_t expired = 0;
    if (read(tickFd_, &expired, sizeof expired) != static_cast<ssize_t>(sizeof expired)) continue;
    std::lock_guard<std::mutex> lock(terminal_);
    if (TakeWakes()) deferred_ = true;
    // A frame the program's thread sent meanwhile counts: the rate stays within the limit.
    if (deferred_ || lastDraw_ < 0 || Now() - lastDraw_ >= kMinFrameSeconds * 0.9) DrawNow(*machine_);
  }
}

void TerminalHost::InstallSignals() {
  if (restore.installed) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    restore.wakeRead = fds[0];
    restore.wakeWrite = fds[1];
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = 0;
  for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnResize;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnStop;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
  restore.installed = true;
}

void TerminalHost::RemoveSignals() {
  if (!restore.installed) return;
  for (int sig : kFatalSignals) signal(sig, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  restore.length = 0;
  restore.haveModes = false;
  if (restore.wakeRead >= 0) close(restore.wakeRead);
  if (restore.wakeWrite >= 0) close(restore.wakeWrite);
  restore.wakeRead = restore.wakeWrite = -1;
  restore.installed = false;
}

double TerminalHost::Now() { return SteadySeconds(); }

void TerminalHost::Present(pc::Machine& machine) {
  std::lock_guard<std::mutex> lock(terminal_);
  if (lastDraw_ >= 0 && Now() - lastDraw_ < kMinFrameSeconds) {
    deferred_ = true;
    return;
  }
  DrawNow(machine);
}

void TerminalHost::Bell() {
  double now = Now();
  if (lastBell_ >= 0 && now - lastBell_ < kBellGapSeconds) return;
  lastBell_ = now;
  std::lock_guard<std::mutex> lock(terminal_);
  display_.Bell();
}

void TerminalHost::Pump(pc::Machine& machine, int waitMs) { Wait(machine, Now() + waitMs / 1000.0); }

void TerminalHost::AwaitInput(pc::Machine& machine, int, double untilSeconds) {
  // A program that read or wrote a file since its last key read does work between its key
  // reads (a viewer indexing its file, say): its key read takes in what came and does not
  // wait, as a key read that finds no key returns at once; once it has nothing left to do
  // it sleeps until input.
  const uint64_t operations = dos::FileOperations();
  if (operations != fileOperations_) untilSeconds = std::min(untilSeconds, Now());
  fileOperations_ = operations;
  Wait(machine, untilSeconds);
}

bool TerminalHost::TakeWakes() {
  if (restore.wakeRead < 0) return false;
  char drain[64];
  bool woken = false, continued = false;
  for (ssize_t got; (got = read(restore.wakeRead, drain, sizeof drain)) > 0;) {
    woken = true;
    for (ssize_t k = 0; k < got; ++k) continued = continued || drain[k] == kWakeContinued;
  }
  if (!woken) return false;
  if (continued) {
    SetRawModes();
    display_.Resume();
    if (decoder_.keyReports()) display_.Send(kKeyReportsOn);
    restore.away = false;
  }
  display_.Resized();
  return true;
}

void TerminalHost::Wait(pc::Machine& machine, double untilSeconds) {
  Working(false);
  ++pumps_;
  bool delivered = Deliver(machine);
  const double start = Now();
  double waitUntil = untilSeconds;
  {
    std::lock_guard<std::mutex> lock(terminal_);
    if (deferred_) waitUntil = std::min(waitUntil, lastDraw_ + kMinFrameSeconds);
  }
  int pendingMs = decoder_.PendingTimeoutMs();
  if (pendingMs >= 0) waitUntil = std::min(waitUntil, lastByte_ + pendingMs / 1000.0);
  // What came in is acted on before the program sleeps: the wait that gave it, and the one
  // after (a poll that looked at the shift state or the mouse before its key read sees
  // the change only at the next poll), take no time. Events held back for a poll of their
  // own come in with those waits; keys waiting for room in a full buffer, or for the
  // program to read its Alt key, change nothing until the program reads.
  if (delivered || deliveredBefore_) waitUntil = start;
  int timeout = -1;
  if (std::isfinite(waitUntil)) timeout = waitUntil <= start ? 0 : static_cast<int>(std::min((waitUntil - start) * 1000 + 0.999, 3.6e6));
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {restore.wakeRead, POLLIN, 0}};
  int n = poll(fds, restore.wakeRead >= 0 ? 2 : 1, timeout);
  if (n > 0 && (fds[1].revents & POLLIN)) {
    std::lock_guard<std::mutex> lock(terminal_);
    if (TakeWakes()) deferred_ = true;
  }
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadInput(machine);
  pendingMs = decoder_.PendingTimeoutMs();
  if (pendingMs >= 0 && Now() - lastByte_ >= pendingMs / 1000.0) {
    std::vector<TerminalEvent> events;
    decoder_.Expire(events);
    Take(machine, events);
  }
  delivered = Deliver(machine) || delivered;
  deliveredBefore_ = delivered;
  {
    std::lock_guard<std::mutex> lock(terminal_);
    if (deferred_ && Now() - lastDraw_ >= kMinFrameSeconds) DrawNow(machine);
  }
  Working(true);
}

void TerminalHost::ReadInput(pc::Machine& machine) {
  char buffer[4096];
  ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
    // The terminal went away: end the program as a hang-up would.
    throw dos::ProgramEnd{1, "", ""};
  }
  if (got < 0) return;
  std::vector<TerminalEvent> events;
  decoder_.Feed(std::string_view(buffer, static_cast<size_t>(got)), events);
  lastByte_ = Now();
  Take(machine, events);
}

void TerminalHost::Take(pc::Machine& machine, const std::vector<TerminalEvent>& events) {
  // Keys and clicks made while the too-small notice hides the screen are dropped: they
  // would act on a screen the user cannot see. Ctrl-C there ends the program as an
  // interrupt does.
  bool hidden;
  {
    std::lock_guard<std::mutex> lock(terminal_);
    hidden = !display_.Fits(machine.ShownRows());
  }
  for (const auto& e : events) {
    if (hidden && e.kind == TerminalEvent::kKey && (e.key & 0xFF) == kCtrlC) raise(SIGINT);
    if (hidden && (e.kind == TerminalEvent::kKey || e.kind == TerminalEvent::kMouse)) continue;
    if (queue_.size() < kMaxQueued) queue_.push_back(e);
  }
}

bool TerminalHost::Deliver(pc::Machine& machine) {
  bool delivered = false;
  // A change the program must see in a poll of its own ends this wait's delivery: the
  // rest comes in at the next wait.
  auto holdRest = [&] {
    heldAt_ = pumps_;
    delivered = true;
  };
  while (heldAt_ != pumps_) {
    if (alt_ == Alt::kDown) {
      // Alt goes up once its key has been read: a menu that acts on the release sees it,
      // and the keys after it come without Alt. A terminal that reports releases says
      // when Alt really goes up.
      if (decoder_.keyReports()) {
        alt_ = Alt::kUp;
      } else {
        if (!machine.keyboard().Empty()) break;
        machine.keyboard().SetFlag(pc::bda::kAlt, false);
        alt_ = Alt::kUp;
        holdRest();
        break;
      }
    }
    if (queue_.empty()) break;
    const TerminalEvent& e = queue_.front();
    if (e.kind == TerminalEvent::kMouse) {
      machine.mouse().HostMove(e.column * 8, e.row * 8);
      delivered = true;
      if (e.buttons != machine.mouse().Buttons()) {
        // A press and its release read together still make a click: the program polls
        // the button down before it goes up.
        machine.mouse().HostButtons(e.buttons);
        queue_.pop_front();
        holdRest();
        break;
      }
    } else if (e.kind == TerminalEvent::kShift) {
      uint8_t flags = machine.keyboard().Flags();
      machine.keyboard().SetFlags(static_cast<uint8_t>((flags & ~e.known) | (e.flags & e.known)));
      delivered = true;
    } else if (e.kind == TerminalEvent::kProtocol) {
      std::lock_guard<std::mutex> lock(terminal_);
      if (!decoder_.keyReports()) {
        display_.Send(kKeyReportsOn);
        decoder_.SetKeyReports(true);
        SetRestoreSequence();
      }
    } else {
      // Alt from a terminal that sends only "Esc letter": the Alt bit goes down a poll
      // before the key arrives, so a program that looks at the bit and then reads sees
      // Alt held with its key.
      const bool guessAlt = e.alt && !decoder_.keyReports();
      if (guessAlt && alt_ == Alt::kUp) {
        machine.keyboard().SetFlag(pc::bda::kAlt, true);
        alt_ = Alt::kAnnounced;
        holdRest();
        break;
      }
      if (!machine.keyboard().Push(e.key)) break;  // full: the rest waits for room
      if (e.key == kInsKey) {  // the BIOS keeps the Insert state as the key toggles it
        machine.keyboard().SetFlag(pc::bda::kInsert, (machine.keyboard().Flags() & pc::bda::kInsert) == 0);
      }
      delivered = true;
      if (alt_ == Alt::kAnnounced) {
        alt_ = Alt::kDown;
        queue_.pop_front();
        holdRest();
        break;
      }
    }
    queue_.pop_front();
  }
  return delivered;
}

}  // namespace host
