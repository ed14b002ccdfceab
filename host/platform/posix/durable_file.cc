/*
 * Works on files through raw POSIX descriptors: reading, writing, flushing, renaming into place
 * and copying between two open files. Open looks up the open(2) flags for a FileMode and keeps the
 * descriptor in native_, which the other File methods use until Close sets it back to -1. Failed
 * system calls are reported by the result, not by an exception.
 */
#include "host/platform/durable_file.h"

#include <fcntl.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/platform/posix/stat_status.h"

namespace zu::platform {

namespace {

struct OpenFlags {
  FileMode mode;
  int flags;
  mode_t permissions;
};
// O_NONBLOCK keeps the opening of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
// from becoming the controlling one. O_EXCL makes creation fail when the name is already taken.
constexpr OpenFlags kOpenFlags[] = {
    {FileMode::kRead, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0},
    {FileMode::kReadNoFollow, O_RDONLY | O_NOFOLLOW, 0},
    {FileMode::kFlush, O_RDONLY | O_NOFOLLOW, 0},
    {FileMode::kCreate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644},
    {FileMode::kCreatePrivateLog, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND, 0600},
};

int Fd(std::intptr_t native) { return static_cast<int>(native); }

}  // namespace

bool File::Open(const std::string& path, FileMode mode) {
  // Closed first, so a failed open leaves no earlier file behind.
  Close();
  for (const OpenFlags& entry : kOpenFlags) {
    if (entry.mode != mode) continue;
    const int fd = ::open(path.c_str(), entry.flags | O_CLOEXEC, entry.permissions);
    if (fd < 0) return false;
    native_ = fd;
    return true;
  }
  errno = EINVAL;
  return false;
}

bool File::is_open() const { return native_ >= 0; }

void File::Close() {
  if (native_ >= 0) ::close(Fd(native_));
  native_ = -1;
}

long long File::ReadAt(void* buffer, std::size_t size, unsigned long long offset) {
  while (true) {
    const ssize_t n = ::pread(Fd(native_), buffer, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool File::ReadAll(std::string& text) {
  text.clear();
  char buffer[1 << 16];
  while (true) {
    // The text's size is the next offset: after 65536 bytes the next read starts at 65536. A short
    // read just continues; only 0 means the end.
    const long long n = ReadAt(buffer, sizeof buffer, text.size());
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

bool File::WriteAll(std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    // write may take only part: of 10 bytes with 4 written, the next round offers the 6 from
    // offset 4.
    const ssize_t n = ::write(Fd(native_), text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool File::Flush() { return ::fsync(Fd(native_)) == 0; }
bool File::FlushData() { return ::fdatasync(Fd(native_)) == 0; }

// Starts writing the dirty pages without waiting, and leaves metadata out, so Flush or FlushData
// is still needed for durability.
void File::StartFlush() {
#ifdef __linux__
  ::sync_file_range(Fd(native_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool File::Status(FileStatus& status) {
  struct stat info {};
  if (::fstat(Fd(native_), &info) != 0) return false;
  status = StatusOf(info);
  return true;
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool ReplacesFilesHeldOpen(const std::string&) { return true; }

void RemoveProbesOfEndedProcesses(const std::string&) {}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// Syncing a file does not cover its name; a new or renamed entry lasts through a crash once its
// folder is synced.
bool SyncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// kExists says only that the name is taken, possibly by something other than a folder.
MadeFolder MakePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return MadeFolder::kMade;
  return errno == EEXIST ? MadeFolder::kExists : MadeFolder::kFailed;
}

bool CopyInSystem(File& from, File& to) {
#if defined(__linux__)
  const int in = Fd(from.native()), out = Fd(to.native());
#if defined(FICLONE)
  // A clone shares the source's blocks; where the file system refuses, the bytes are copied below.
  if (::ioctl(out, FICLONE, in) == 0) return true;
#endif
  struct stat info {};
  if (::fstat(in, &info) != 0) return false;
  off_t left = info.st_size;
  while (left > 0) {
    // Null offsets use and advance both descriptors' own positions.
    const ssize_t copied =
        ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
    if (copied < 0 && errno == EINTR) continue;
    // Zero with bytes still left means the source ended before the size fstat gave.
    if (copied <= 0) return false;
    left -= copied;
  }
  return true;
#else
  (void)from;
  (void)to;
  return false;
#endif
}

bool CopyPermissions(File& from, File& to) {
  struct stat info {};
  return ::fstat(Fd(from.native()), &info) == 0 &&
         ::fchmod(Fd(to.native()), info.st_mode & 07777) == 0;
}

bool RandomBytes(unsigned char* bytes, std::size_t size) {
  // A short count is a failure too, so true means every byte was filled.
  return ::getrandom(bytes, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace zu::platform
