// The sharing of the data-file library's files between handles and programs (see
// file_sharing.h and PROTOCOL.md): joining a file and taking its marks, taking a file over
// when alone on it and giving it back, the watcher that gives back idle files, the kInUse
// marks a program keeps on files it closed, and what a forked child drops of its parent's.
#include "platform/dbase/file_sharing.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace dbase {
namespace {

constexpr uint64_t kSoleCheckNs = 2'000'000;  // a sole user looks for newcomers this often
constexpr unsigned kTakeOverEvery = 32;         // shared operations between take-over tries
constexpr std::chrono::microseconds kWatcherPauseMax{10'000};  // see WatcherLock

// The open files of this program, so that a second handle on a file can ask the first
// to give it back (it would otherwise wait for itself).
std::vector<BlockFile*>& OpenFiles() {
  static auto* files = new std::vector<BlockFile*>;
  return *files;
}

std::mutex& Mutex() {
  static auto* m = new std::mutex;
  return *m;
}

bool gWatcherRunning = false;
int gNotifyFd = -1;  // the watcher's inotify instance

// The program's kInUse marks on files it has closed: one descriptor a file, kept open with
// that shared lock only, for as long as the program runs.
struct KeptMark {
  uint64_t device, inode;
  int fd;
};
std::vector<KeptMark>& KeptMarks() {
  static auto* marks = new std::vector<KeptMark>;
  return *marks;
}

bool HasKeptMark(uint64_t device, uint64_t inode) {
  for (const KeptMark& m : KeptMarks())
    if (m.device == device && m.inode == inode) return true;
  return false;
}

// Marks on files since deleted or replaced (renamed over) guard nothing: their descriptors go.
void DropMarksOfGoneFiles() {
  auto& marks = KeptMarks();
  for (auto it = marks.begin(); it != marks.end();) {
    struct stat st {};
    if (::fstat(it->fd, &st) != 0 || st.st_nlink == 0) {
      ::close(it->fd);
      it = marks.erase(it);
    } else {
      ++it;
    }
  }
}

void DropKeptMark(uint64_t device, uint64_t inode) {
  auto& marks = KeptMarks();
  for (auto it = marks.begin(); it != marks.end();) {
    if (it->device == device && it->inode == inode) {
      ::close(it->fd);
      it = marks.erase(it);
    } else {
      ++it;
    }
  }
}

// A forked child is a program of its own: the marks it inherited are its parent's, and the
// watcher thread did not come along.
void RegisterForkHandlers() {
  static const bool registered = [] {
    pthread_atfork([] { Mutex().lock(); }, [] { Mutex().unlock(); },
                   [] {
                     gWatcherRunning = false;
                     if (gNotifyFd >= 0) ::close(gNotifyFd);
                     gNotifyFd = -1;
                     for (const KeptMark& m : KeptMarks()) ::close(m.fd);
                     KeptMarks().clear();
                     Mutex().unlock();
                   });
    return true;
  }();
  (void)registered;
}

// Whether the events read are all of watches removed (this program's own, at a give-back or
// a close): no one knocked.
bool OnlyWatchesRemoved(const char* events, ssize_t n) {
  for (ssize_t at = 0; at < n;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    if ((event->mask & IN_IGNORED) == 0) return false;
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  return true;
}

// The library lock for the watcher. It never queues for it: a program in the middle of its
// operations looks for newcomers itself while it works, and a watcher queued behind it would
// have each of its operations wake the watcher at its end. So the watcher tries again after a
// pause, from 0.1 ms growing to 10 ms, until the program leaves the library.
std::unique_lock<std::mutex> WatcherLock() {
  std::unique_lock<std::mutex> lock(Mutex(), std::try_to_lock);
  for (auto pause = std::chrono::microseconds(100); !lock.owns_lock(); pause = std::min(2 * pause, kWatcherPauseMax)) {
    std::this_thread::sleep_for(pause);
    lock.try_lock();
  }
  return lock;
}

// Sleeps until a file taken over is opened or closed by anyone (a newcomer knocks by
// opening and closing it once its presence mark is set), then gives back each taken-over
// file that another handle waits for.
void Watch(int notifyFd) {
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t n = ::read(notifyFd, events, sizeof events);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if (OnlyWatchesRemoved(events, n)) continue;
    const auto guard = WatcherLock();
    const int pid = static_cast<int>(::getpid());
    for (BlockFile* f : OpenFiles()) {
      if (f->Sole() && f->Pid() == pid) f->GiveBackIfWanted();
    }
  }
}

// The watcher's inotify instance, made with its thread on first use; -1 when there is none.
int Notifier() {
  RegisterForkHandlers();
  if (gWatcherRunning) return gNotifyFd;
  if (gNotifyFd < 0) gNotifyFd = ::inotify_init1(IN_CLOEXEC);
  if (gNotifyFd < 0) return -1;
  gWatcherRunning = true;
  std::thread(Watch, gNotifyFd).detach();
  return gNotifyFd;
}

// A coarse clock (a few milliseconds' resolution) is enough to space the checks.
uint64_t NowNs() {
  timespec t {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}


}  // namespace

void GiveBackWhatOthersWaitFor() {
  for (BlockFile* f : OpenFiles()) {
    if (f->Sole() && f->Pid() == static_cast<int>(::getpid())) f->GiveBackIfWanted();
  }
}

std::unique_lock<std::mutex> LibraryLock() { return std::unique_lock<std::mutex>(Mutex()); }

// Announces this handle, has any handle of this program that holds the file give it
// back, and waits until a sole user of another program does.
Status BlockFile::Join(Sharing sharing) {
  pid_ = static_cast<int>(::getpid());
  sharing_ = sharing;
  RegisterForkHandlers();
  if (sharing == Sharing::kPlain) return kOk;
  DropMarksOfGoneFiles();
  bool heldHere = false;
  for (BlockFile* other : OpenFiles()) {
    if (other->pid_ == pid_ && other->device_ == device_ && other->inode_ == inode_) {
      if (sharing == Sharing::kExclusive) {
        Release(false);
        return kFileInUse;
      }
      heldHere = heldHere || other->sharing_ == Sharing::kExclusive;
      if (Status s = other->GiveBack(); s != kOk) {
        Release(false);
        return s;
      }
    }
  }
  if (!heldHere) {
    if (Status s = TakeInUse(sharing); s != kOk) {
      Release(false);
      return s;
    }
  }
  joined_ = true;
  if (sharing == Sharing::kExclusive) {
    OpenFiles().push_back(this);
    return kOk;
  }
  struct flock presence = Range(F_RDLCK, kPresence, 1);
  if (::fcntl(fd_, F_OFD_SETLK, &presence) != 0) {
    Status s = StatusFromErrno(errno);
    Release(false);
    return s;
  }
  // The knock: an open and close that wakes a sole user's watcher, now that the presence
  // mark is there for it to see.
  if (int knock = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC); knock >= 0) ::close(knock);
  if (Status s = Lock(kSoleMark, 1, LockKind::kShared, WaitFor::kOpen); s != kOk) {
    Release(false);
    return s;
  }
  sole_ = false;
  sharedOps_ = 0;
  OpenFiles().push_back(this);
  return kOk;
}

// The kInUse mark: shared, waiting for an exclusive holder to let go; or exclusive, at
// once or not at all. The program's own mark kept from an earlier open gives way to it.
Status BlockFile::TakeInUse(Sharing sharing) {
  if (sharing == Sharing::kExclusive) {
    DropKeptMark(device_, inode_);
    struct flock fl = Range(F_WRLCK, kInUseMark, 1);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return kOk;
    return errno == EAGAIN || errno == EACCES ? kFileInUse : StatusFromErrno(errno);
  }
  return Lock(kInUseMark, 1, LockKind::kShared, WaitFor::kOpen);
}

bool BlockFile::OthersPresent() const {
  struct flock probe = Range(F_WRLCK, kPresence, 1);
  if (::fcntl(fd_, F_OFD_GETLK, &probe) != 0) return true;
  return probe.l_type != F_UNLCK;
}

Status BlockFile::GiveBack() {
  if (!sole_) return kOk;
  Status s = beforeSharing_ ? beforeSharing_(beforeSharingContext_) : kOk;
  struct flock shared = Range(F_RDLCK, kSoleMark, 1);
  while (::fcntl(fd_, F_OFD_SETLK, &shared) != 0) {
    if (errno != EINTR) return StatusFromErrno(errno);
  }
  sole_ = false;
  sharedOps_ = 1;
  Unwatch();
  return s;
}

// Takes the file over when no other handle is present. The watch goes on before the look
// for others, so a newcomer who comes after the look is seen knocking.
void BlockFile::TryTakeOver(OpMode& mode) {
  if (!writable_ || shareOnly_ || sharedOps_++ % kTakeOverEvery != 0) return;
  struct flock sole = Range(F_WRLCK, kSoleMark, 1);
  if (::fcntl(fd_, F_OFD_SETLK, &sole) != 0) return;
  const int notifier = Notifier();
  watch_ = notifier < 0 ? -1 : ::inotify_add_watch(notifier, path_.c_str(), IN_OPEN | IN_CLOSE);
  if (watch_ < 0 || OthersPresent()) {  // without a watch an idle holder could not be told
    Unwatch();
    struct flock shared = Range(F_RDLCK, kSoleMark, 1);
    ::fcntl(fd_, F_OFD_SETLK, &shared);
    return;
  }
  sole_ = true;
  lastCheckNs_ = NowNs();
  mode = OpMode::kSoleFresh;
}

void BlockFile::Unwatch() {
  if (watch_ >= 0 && gNotifyFd >= 0) ::inotify_rm_watch(gNotifyFd, watch_);
  watch_ = -1;
}

void BlockFile::GiveBackIfWanted() {
  if (sole_ && OthersPresent()) GiveBack();
}

Status BlockFile::BeginOp(uint64_t offset, uint64_t length, LockKind kind, OpMode& mode) {
  if (fd_ < 0) return kBadHandle;
  if (sole_) {
    const uint64_t now = NowNs();
    if (now - lastCheckNs_ < kSoleCheckNs) {
      mode = OpMode::kSole;
      return kOk;
    }
    lastCheckNs_ = now;
    if (!OthersPresent()) {
      mode = OpMode::kSole;
      return kOk;
    }
    if (Status s = GiveBack(); s != kOk) return s;
  }
  mode = OpMode::kShared;
  TryTakeOver(mode);
  if (mode != OpMode::kShared) return kOk;
  return Lock(offset, length, kind);
}

void BlockFile::EndOp(uint64_t offset, uint64_t length, OpMode mode) {
  if (mode == OpMode::kShared) Unlock(offset, length);
}

size_t BlockFile::KeptMarkCount() { return KeptMarks().size(); }

void BlockFile::DropKeptMarks() {
  for (const KeptMark& m : KeptMarks()) ::close(m.fd);
  KeptMarks().clear();
}

// The handle leaves the program's table; with `keepMark` a shared handle's kInUse mark
// stays with the program (the file's first such mark only, and not for a file since
// deleted or replaced), every other lock of the handle given up. True when the descriptor
// went to the kept marks.
bool BlockFile::LeaveSharing(bool keepMark) {
  auto& files = OpenFiles();
  files.erase(std::remove(files.begin(), files.end(), this), files.end());
  if (!keepMark || !joined_ || sharing_ != Sharing::kShared || HasKeptMark(device_, inode_)) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_nlink == 0) return false;
  struct flock below = Range(F_UNLCK, 0, kInUseMark);
  struct flock above = Range(F_UNLCK, kInUseMark + 1, 0);
  if (::fcntl(fd_, F_OFD_SETLK, &below) != 0 || ::fcntl(fd_, F_OFD_SETLK, &above) != 0) return false;
  KeptMarks().push_back({device_, inode_, fd_});
  return true;
}

}  // namespace dbase
