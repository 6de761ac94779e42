// The console's files: text files with CR LF lines, block reads, delete, and the program's
// two ways out. Names are DOS names resolved in the current directory. The run-time has no
// error returns for its files: a file that cannot be opened, or a write that fails, ends
// the program with the run-time's message.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/console/console.h"
#include "platform/dos/chain.h"
#include "platform/dos/fd_io.h"
#include "platform/dos/names.h"

namespace console {
namespace {

constexpr int kEndOfFileMark = 26;  // Ctrl-Z ends a text file for reading
constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kAccessDenied = 5;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string OpenFailureMessage(int error) {
  switch (error) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS: return "Permission denied";
    case EMFILE:
    case ENFILE: return "Too many files";
    case ENOSPC: return "Disk full";
    default: return "Device I/O error";
  }
}

// Opens a DOS name for reading, or for appending (made when missing), or ends the program
// with the run-time's message. Only a plain file is opened: a FIFO or device in its place is
// refused, never waited for.
FilePtr OpenOrEnd(const std::string& name, bool append) {
  std::string path;
  int code = dos::ResolveName(name, path);
  if (code == dos::kFileNotFound) dos::FatalRuntimeError("Bad file name");
  if (code != dos::kOk) dos::FatalRuntimeError("Path not found");
  const int fd = dos::OpenPlainFile(path.c_str(), append ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY, 0666);
  std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, append ? "ab" : "rb");
  if (!f) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    dos::FatalRuntimeError(OpenFailureMessage(error));
  }
  return FilePtr(f);
}

// A file made anew for writing: whatever has the name is removed first (a file, or a link
// someone put there) and the file is made with O_EXCL and O_NOFOLLOW, so nothing put there
// before can redirect the writes; it gets mode 0666 less the umask. A name that is taken
// again between the two (another program making the same file) is tried a few times more.
FilePtr CreateOrEnd(const std::string& name) {
  std::string path;
  int code = dos::ResolveName(name, path);
  if (code == dos::kFileNotFound) dos::FatalRuntimeError("Bad file name");
  if (code != dos::kOk) dos::FatalRuntimeError("Path not found");
  // A file nobody may write stands for DOS's read-only attribute: it is not made anew. One
  // that another user of the directory made is (the directory's users may replace it).
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    dos::FatalRuntimeError(OpenFailureMessage(EACCES));
  constexpr int kTries = 8;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) dos::FatalRuntimeError(OpenFailureMessage(errno));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (std::FILE* f = ::fdopen(fd, "wb")) return FilePtr(f);
      ::close(fd);
      dos::FatalRuntimeError(OpenFailureMessage(errno));
    }
    if (errno != EEXIST) dos::FatalRuntimeError(OpenFailureMessage(errno));
  }
  dos::FatalRuntimeError(OpenFailureMessage(EEXIST));
}

// A file is used by one thread only: its writes need not take the stream's lock.
void WriteOrEnd(std::FILE* f, const std::string& bytes) {
  if (!bytes.empty() && ::fwrite_unlocked(bytes.data(), 1, bytes.size(), f) != bytes.size())
    dos::FatalRuntimeError(errno == ENOSPC ? "Disk full" : "Device I/O error");
}

}  // namespace

constexpr size_t kWriteBuffer = 64 * 1024;

struct TextFile::Impl {
  std::unique_ptr<char[]> buffer;  // the stream's buffer while it writes; outlives the stream
  FilePtr file;
  FileMode mode = FileMode::kInput;

  int Get() {
    int c = std::fgetc(file.get());
    if (c == kEndOfFileMark) {
      std::ungetc(c, file.get());
      return EOF;
    }
    return c;
  }
  int PeekChar() {
    int c = std::fgetc(file.get());
    if (c != EOF) std::ungetc(c, file.get());
    return c == kEndOfFileMark ? EOF : c;
  }
  // After a CR, a following LF belongs to the same line end.
  void SkipLineFeedAfter(int c) {
    if (c == kCarriageReturn && PeekChar() == kLineFeed) Get();
  }
  bool Reading() const { return file && mode == FileMode::kInput; }
  bool Writing() const { return file && mode != FileMode::kInput; }
};

TextFile::TextFile() : impl_(std::make_unique<Impl>()) {}
TextFile::~TextFile() = default;
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;

void TextFile::Open(const std::string& name, FileMode mode) {
  Close();
  impl_->file = mode == FileMode::kOutput ? CreateOrEnd(name) : OpenOrEnd(name, mode == FileMode::kAppend);
  impl_->mode = mode;
  // Written files (report work files of many megabytes) reach the file in large blocks.
  if (mode != FileMode::kInput) {
    impl_->buffer = std::make_unique<char[]>(kWriteBuffer);
    std::setvbuf(impl_->file.get(), impl_->buffer.get(), _IOFBF, kWriteBuffer);
  }
}

bool TextFile::IsOpen() const { return impl_ && impl_->file != nullptr; }

void TextFile::Close() {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->file && impl_->Writing() && std::fflush(impl_->file.get()) != 0)
    dos::FatalRuntimeError(errno == ENOSPC ? "Disk full" : "Device I/O error");
  impl_->file.reset();
}

void TextFile::WriteLine(const std::string& text) { Write(text + "\r\n"); }

void TextFile::Write(const std::string& text) {
  if (!IsOpen()) dos::FatalRuntimeError("Bad file name or number");
  if (!impl_->Writing()) dos::FatalRuntimeError("Bad file mode");
  WriteOrEnd(impl_->file.get(), text);
}

std::string TextFile::ReadLine() {
  std::string line;
  if (!impl_ || !impl_->Reading()) return line;
  for (int c = impl_->Get(); c != EOF; c = impl_->Get()) {
    if (c == kCarriageReturn || c == kLineFeed) {
      impl_->SkipLineFeedAfter(c);
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  return line;
}

std::string TextFile::ReadItem() {
  std::string item;
  if (!impl_ || !impl_->Reading()) return item;
  int c = impl_->Get();
  while (c == ' ' || c == kCarriageReturn || c == kLineFeed) c = impl_->Get();
  if (c == '"') {
    for (c = impl_->Get(); c != EOF && c != '"'; c = impl_->Get()) item.push_back(static_cast<char>(c));
    if (c == '"') c = impl_->Get();
    while (c == ' ') c = impl_->Get();
  } else {
    for (; c != EOF && c != ',' && c != kCarriageReturn && c != kLineFeed; c = impl_->Get())
      item.push_back(static_cast<char>(c));
    while (!item.empty() && item.back() == ' ') item.pop_back();
  }
  // The separator goes with the item: a comma, or a line end (CR LF as one).
  if (c == kCarriageReturn || c == kLineFeed) impl_->SkipLineFeedAfter(c);
  return item;
}

bool TextFile::Eof() { return !impl_ || !impl_->Reading() || impl_->PeekChar() == EOF; }

struct BlockFile::Impl {
  FilePtr file;
  int64_t length = 0;
};

BlockFile::BlockFile() : impl_(std::make_unique<Impl>()) {}
BlockFile::~BlockFile() = default;
BlockFile::BlockFile(BlockFile&&) noexcept = default;
BlockFile& BlockFile::operator=(BlockFile&&) noexcept = default;

void BlockFile::Open(const std::string& name) {
  Close();
  impl_->file = OpenOrEnd(name, false);
  struct stat st {};
  impl_->length = ::fstat(fileno(impl_->file.get()), &st) == 0 ? st.st_size : 0;
}

bool BlockFile::IsOpen() const { return impl_ && impl_->file != nullptr; }

void BlockFile::Close() {
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->file.reset();
  impl_->length = 0;
}

int64_t BlockFile::Length() const { return IsOpen() ? impl_->length : 0; }

std::string BlockFile::Read(size_t count) {
  std::string bytes;
  if (!IsOpen()) return bytes;
  bytes.resize(count);
  size_t got = std::fread(bytes.data(), 1, count, impl_->file.get());
  bytes.resize(got);
  return bytes;
}

void BlockFile::Seek(int64_t position) {
  if (IsOpen()) ::fseeko(impl_->file.get(), position < 0 ? 0 : position, SEEK_SET);
}

int64_t BlockFile::Position() const { return IsOpen() ? ::ftello(impl_->file.get()) : 0; }

bool BlockFile::Eof() const { return !IsOpen() || Position() >= impl_->length; }

int DeleteFile(const std::string& name) {
  std::string path;
  int code = dos::ResolveName(name, path);
  if (code != dos::kOk) return code == dos::kFileNotFound ? dos::kFileNotFound : dos::kPathNotFound;
  if (!dos::NameExists(name)) return dos::kFileNotFound;
  if (::unlink(path.c_str()) == 0) return 0;
  return errno == ENOENT ? dos::kFileNotFound : kAccessDenied;
}

bool FileExists(const std::string& name) { return dos::NameExists(name); }

void Chain(const std::string& program) { dos::ChainTo(program); }

void End(int exitCode) { dos::EndProgram(exitCode); }

}  // namespace console
