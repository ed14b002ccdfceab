#include "host/run_marker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "host/interrupt.h"
#include "host/staged_output.h"
#include "host/store_file.h"
#include "host/system_constants.h"

namespace zu {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kMarkerPrefix = ".zel-run-";
constexpr std::string_view kHeader = "zel-run 1";
constexpr int kSuffixLength = 6;

std::string Reason() { return std::strerror(errno); }

// The marker names this process made: its own live markers are never
// waited for or settled.
std::mutex g_own_mutex;
std::set<std::string>& OwnMarkers() {
  static std::set<std::string> names;
  return names;
}
bool IsOwn(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_own_mutex);
  return OwnMarkers().count(name) != 0;
}

std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kSuffixLength];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return "";
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

// A field of a line: tabs, line feeds and backslashes escaped, so that any
// path fits on its line.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

struct Output {
  std::string staged, target;
  unsigned long long device = 0, inode = 0;  // of the staged file, as it was staged
};

struct Recorded {
  bool whole = false;  // began with the header
  std::string pid, token;
  std::vector<std::string> folders;
  std::vector<Output> outputs;
  bool committing = false;  // the run reached its commit
};

// The lines of a marker; a last line without its line feed was cut short by
// the kill and is not read.
Recorded Parse(const std::string& text) {
  Recorded recorded;
  std::size_t start = 0;
  bool first = true;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    const std::vector<std::string> fields = SplitFields(text.substr(start, end - start));
    start = end + 1;
    if (first) {
      recorded.whole = fields.size() == 1 && fields[0] == kHeader;
      first = false;
      if (!recorded.whole) break;
      continue;
    }
    const std::string& kind = fields[0];
    if (kind == "pid" && fields.size() == 2) {
      recorded.pid = fields[1];
    } else if (kind == "token" && fields.size() == 2) {
      recorded.token = fields[1];
    } else if (kind == "folder" && fields.size() == 2) {
      recorded.folders.push_back(fields[1]);
    } else if (kind == "commit" && fields.size() == 1) {
      recorded.committing = true;
    } else if (kind == "output" && fields.size() == 5) {
      Output output{fields[1], fields[2]};
      output.device = std::strtoull(fields[3].c_str(), nullptr, 10);
      output.inode = std::strtoull(fields[4].c_str(), nullptr, 10);
      recorded.outputs.push_back(output);
    }
  }
  return recorded;
}

bool ReadAll(int fd, std::string& text) {
  text.clear();
  char buffer[4096];
  off_t offset = 0;
  while (true) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

bool SameFile(int fd, const std::string& path) {
  struct stat open_file {
  }, at_path{};
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &at_path) == 0 &&
         open_file.st_dev == at_path.st_dev && open_file.st_ino == at_path.st_ino;
}

std::string ParentOf(const std::string& path) {
  const std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// A staging folder this user made: never a link, never another's.
void RemoveFolder(const std::string& folder) {
  struct stat at {};
  if (::lstat(folder.c_str(), &at) != 0 || !S_ISDIR(at.st_mode) || at.st_uid != ::geteuid()) return;
  std::error_code error;
  fs::remove_all(folder, error);
  SyncDirectory(ParentOf(folder));
}

// Puts a committed run's output in place; false (said on standard error)
// when it is not where it was staged and not already placed, or cannot be
// placed.
bool PlaceOutput(const std::string& dir, const Recorded& run, const Output& output) {
  struct stat staged {};
  if (::lstat(output.staged.c_str(), &staged) != 0) {
    struct stat target {};
    // Gone because the run placed it itself before it died.
    if (::lstat(output.target.c_str(), &target) == 0 && target.st_dev == output.device &&
        target.st_ino == output.inode)
      return true;
    std::fprintf(stderr,
                 "zel: %s: the interrupted run of process %s changed the project, but its output "
                 "for %s is no longer at %s\n",
                 dir.c_str(), run.pid.c_str(), output.target.c_str(), output.staged.c_str());
    return false;
  }
  if (!S_ISREG(staged.st_mode) || ::rename(output.staged.c_str(), output.target.c_str()) != 0) {
    const std::string why = S_ISREG(staged.st_mode) ? Reason() : "it is not a regular file";
    std::fprintf(stderr,
                 "zel: %s: the interrupted run of process %s changed the project, but its output "
                 "could not be put in place at %s (%s); it is at %s\n",
                 dir.c_str(), run.pid.c_str(), output.target.c_str(), why.c_str(),
                 output.staged.c_str());
    return false;
  }
  SyncDirectory(ParentOf(output.target));
  return true;
}

enum class Settled { kDone, kLive, kCommitting, kLater };

Settled SettleMarker(const std::string& dir, const std::string& name) {
  const std::string path = dir + "/" + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Settled::kDone;  // gone: settled by another process
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A live run that has reached its commit is placing its outputs (or
    // clearing them after a failed commit) and will be done in moments.
    // One that has not cannot have committed while another holds the lock.
    std::string text;
    const bool committing = ReadAll(fd, text) && Parse(text).committing;
    ::close(fd);
    return committing ? Settled::kCommitting : Settled::kLive;
  }
  // The lock is ours: the run that made the marker is over. Another process
  // may have settled it just before; then the path names another file, or none.
  std::string text;
  if (!SameFile(fd, path) || !ReadAll(fd, text)) {
    ::close(fd);
    return Settled::kDone;
  }
  const Recorded run = Parse(text);
  bool committed = false;
  if (!run.token.empty()) {
    std::string found;
    if (!ReadCommittedRunToken(dir + "/" + kStandardBasisStore, found)) {
      ::close(fd);
      return Settled::kLater;
    }
    committed = found == run.token;
  }
  std::set<std::string> keep;
  if (committed) {
    for (const Output& output : run.outputs)
      if (!PlaceOutput(dir, run, output)) keep.insert(ParentOf(output.staged));
  }
  for (const std::string& folder : run.folders)
    if (keep.count(folder) == 0) RemoveFolder(folder);
  ::unlink(path.c_str());
  SyncDirectory(dir);
  ::close(fd);
  return Settled::kDone;
}

bool IsMarkerName(const std::string& name) {
  return name.size() > kMarkerPrefix.size() &&
         name.compare(0, kMarkerPrefix.size(), kMarkerPrefix) == 0;
}

}  // namespace

std::vector<std::string> RunMarkerNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing))
    if (IsMarkerName(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  return names;
}

RunMarker::RunMarker(const std::string& dir) : dir_(dir) {
  struct stat at {};
  if (::stat(dir.c_str(), &at) != 0 || !S_ISDIR(at.st_mode)) return;
  const std::string prefix =
      dir + "/" + std::string(kMarkerPrefix) + std::to_string(::getpid()) + "-";
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts && fd_ < 0; ++attempt) {
    const std::string suffix = RandomSuffix();
    if (suffix.empty()) break;
    const std::string path = prefix + suffix;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // Locked at once; a process that settled the empty file in the moment
    // between removed it, and this one starts again.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !SameFile(fd, path)) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    path_ = path;
  }
  if (fd_ < 0) {
    status_ = Status::Failure(StatusCode::kFailed,
                              dir + ": the run cannot be recorded in the project's directory (" +
                                  Reason() + "); nothing was changed");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(g_own_mutex);
    OwnMarkers().insert(fs::path(path_).filename().string());
  }
  status_ = Append({std::string(kHeader)});
  if (status_.ok) status_ = Append({"pid", std::to_string(::getpid())});
  if (status_.ok) SetStagingRecorder(&RunMarker::RecordFolder, this);
}

RunMarker::~RunMarker() {
  if (fd_ < 0) return;
  SetStagingRecorder(nullptr, nullptr);
  ::unlink(path_.c_str());
  ::close(fd_);
  std::lock_guard<std::mutex> lock(g_own_mutex);
  OwnMarkers().erase(fs::path(path_).filename().string());
}

bool RunMarker::RecordFolder(void* marker, const std::string& folder) {
  return static_cast<RunMarker*>(marker)->Append({"folder", folder}).ok;
}

Status RunMarker::Append(const std::vector<std::string>& fields) {
  if (fd_ < 0) return status_;
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += '\t';
    line += Escape(field);
  }
  line += '\n';
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      return Status::Failure(StatusCode::kFailed, dir_ + ": the run cannot be recorded in " +
                                                      path_ + " (" + Reason() +
                                                      "); nothing was changed");
    }
    written += static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

Status RunMarker::SetToken(const std::string& token) { return Append({"token", token}); }

Status RunMarker::AddOutput(const std::string& staged_path, const std::string& target) {
  struct stat staged {};
  if (fd_ >= 0 && ::lstat(staged_path.c_str(), &staged) != 0) {
    return Status::Failure(StatusCode::kFailed, staged_path + " cannot be recorded (" + Reason() +
                                                    "); nothing was changed");
  }
  return Append({"output", staged_path, target, std::to_string(staged.st_dev),
                 std::to_string(staged.st_ino)});
}

Status RunMarker::MakeDurable() {
  if (fd_ < 0) return status_;
  if (const Status marked = Append({"commit"}); !marked.ok) return marked;
  if (::fdatasync(fd_) != 0 || !SyncDirectory(dir_)) {
    return Status::Failure(StatusCode::kFailed, dir_ + ": the run's record " + path_ +
                                                    " cannot be written to disk (" + Reason() +
                                                    "); nothing was changed");
  }
  return Status::Ok();
}

void SettleEndedRuns(const std::string& dir) {
  for (const std::string& name : RunMarkerNames(dir))
    if (!IsOwn(name)) SettleMarker(dir, name);
}

void WaitForRunsToSettle(const std::string& dir, double wait_seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(wait_seconds * 1000));
  for (const std::string& name : RunMarkerNames(dir)) {
    if (IsOwn(name)) continue;
    while (SettleMarker(dir, name) == Settled::kCommitting && !Interrupted() &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace zu
