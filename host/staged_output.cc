#include "host/staged_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zu {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kStagingMark = ".zel-";
constexpr std::size_t kRandomLength = 6;  // mkdtemp's XXXXXX

std::string Reason() { return std::strerror(errno); }

std::string Absolute(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

std::string ParentOf(const std::string& path) {
  const std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

void RemoveTree(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
}

StagingRecorder g_recorder = nullptr;
void* g_recorder_owner = nullptr;

// Six unpredictable characters of mkdtemp's alphabet.
std::string RandomSuffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomLength];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return "";
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

// Makes a fresh folder named prefix and six random characters, mode 0700, as
// mkdtemp does, but names it to the recorder before it exists. "" with errno
// when none could be made.
std::string MakeStagingFolder(const std::string& prefix) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string suffix = RandomSuffix();
    if (suffix.empty()) return "";
    const std::string folder = prefix + suffix;
    if (g_recorder != nullptr && !g_recorder(g_recorder_owner, folder)) return "";
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

}  // namespace

std::string StagingPrefix(const std::string& target) {
  const fs::path path(Absolute(target));
  std::string hidden_name = ".";
  hidden_name += path.filename().string();
  return (path.parent_path() / hidden_name).string() + std::string(kStagingMark);
}

StagedOutput::~StagedOutput() {
  Close();
  if (!folder_.empty()) RemoveTree(folder_);
}

void StagedOutput::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void StagedOutput::Release() {
  Close();
  folder_.clear();
  staged_.clear();
}

Status StagedOutput::Prepare(const std::string& target, bool open_file,
                             const std::string& staged_name) {
  target_ = Absolute(target);
  struct stat at {};
  if (::stat(target_.c_str(), &at) == 0 && !S_ISREG(at.st_mode)) {
    return Status::Failure(StatusCode::kFailed,
                           what_ + " " + target_ + " cannot be written: it is " +
                               (S_ISDIR(at.st_mode) ? "a directory" : "not a regular file"));
  }
  const std::string made = MakeStagingFolder(StagingPrefix(target_));
  if (made.empty()) {
    return Status::Failure(StatusCode::kFailed, what_ + " " + target_ +
                                                    " cannot be written: no file can be made in " +
                                                    ParentOf(target_) + " (" + Reason() + ")");
  }
  folder_ = made;
  staged_ =
      folder_ + "/" + (staged_name.empty() ? fs::path(target_).filename().string() : staged_name);
  if (!open_file) return Status::Ok();
  fd_ = ::open(staged_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    return Status::Failure(StatusCode::kFailed, what_ + " " + target_ + " cannot be written: " +
                                                    staged_ + " cannot be made (" + Reason() + ")");
  }
  return Status::Ok();
}

Status StagedOutput::Write(std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      return Status::Failure(StatusCode::kFailed,
                             what_ + " " + staged_ + " could not be written (" + Reason() + ")");
    }
    written += static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

Status StagedOutput::Sync() {
  if (::fsync(fd_) == 0) return Status::Ok();
  return Status::Failure(
      StatusCode::kFailed,
      what_ + " " + staged_ + " could not be written to disk (" + Reason() + ")");
}

void StagedOutput::StartWriting() const {
  const int fd = ::open(staged_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
#ifdef __linux__
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  ::close(fd);
}

Status StagedOutput::Place() {
  const int fd = fd_ >= 0 ? fd_ : ::open(staged_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    Status failed =
        Status::Failure(StatusCode::kFailed,
                        what_ + " " + staged_ + " could not be written to disk (" + Reason() + ")");
    if (fd >= 0 && fd != fd_) ::close(fd);
    return failed;
  }
  if (fd != fd_) ::close(fd);
  Close();
  if (::rename(staged_.c_str(), target_.c_str()) != 0) {
    return Status::Failure(StatusCode::kFailed, what_ + " could not be moved into place at " +
                                                    target_ + " (" + Reason() + ")");
  }
  placed_ = true;
  // What else the folder held (a store's emptied journal) goes with it.
  RemoveTree(folder_);
  folder_.clear();
  SyncDirectory(ParentOf(target_));
  return Status::Ok();
}

void RemoveStaleStaging(const std::string& target) {
  const std::string prefix = StagingPrefix(target);
  const std::string dir = ParentOf(prefix);
  const std::string name_prefix = fs::path(prefix).filename().string();
  DIR* folder = ::opendir(dir.c_str());
  if (!folder) return;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.size() != name_prefix.size() + kRandomLength || name.rfind(name_prefix, 0) != 0)
      continue;
    const std::string path = dir + "/" + name;
    struct stat at {};
    // Only folders this user made: a link or a file of that name is not ours.
    if (::lstat(path.c_str(), &at) != 0 || !S_ISDIR(at.st_mode) || at.st_uid != ::geteuid())
      continue;
    RemoveTree(path);
  }
  ::closedir(folder);
}

void SetStagingRecorder(StagingRecorder recorder, void* owner) {
  g_recorder = recorder;
  g_recorder_owner = owner;
}

bool SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace zu
