#include "host/cache_dir_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

#include "host/interrupt.h"
#include "host/lock_table.h"
#include "host/staged_output.h"
#include "host/store_file.h"

namespace zu {
namespace {

// How often a waiting edit tries the lock again.
constexpr auto kRetryInterval = std::chrono::milliseconds(5);

std::string Seconds(double seconds) {
  // A wait under a second is shown as it was given, not as "0 seconds".
  char text[32];
  if (seconds < 1 && seconds > 0) {
    std::snprintf(text, sizeof text, "%.1f seconds", seconds);
  } else {
    const long whole = std::lround(seconds);
    std::snprintf(text, sizeof text, "%ld second%s", whole, whole == 1 ? "" : "s");
  }
  return text;
}

void SayWaiting(const std::string& what, long pid) {
  if (pid > 0)
    std::fprintf(stderr, "zel: %s is in use by another edit (pid %ld); waiting...\n", what.c_str(),
                 pid);
  else
    std::fprintf(stderr, "zel: %s is in use by another edit; waiting...\n", what.c_str());
  std::fflush(stderr);
}

bool ProcessIsGone(long pid) {
  if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

CacheDirLock::CacheDirLock(const std::string& dir, const std::string& what, double wait_seconds) {
  if (wait_seconds < 0 || !std::isfinite(wait_seconds)) wait_seconds = RunWaitSeconds();
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    status_ =
        Status::Failure(StatusCode::kFailed, what + " cannot be locked: " + dir + " (" +
                                                 std::strerror(errno) + "); nothing was changed");
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(wait_seconds * 1000));
  bool said = false;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      status_ = Status::Failure(StatusCode::kFailed, what + " cannot be locked (" +
                                                         std::string(std::strerror(errno)) +
                                                         "); nothing was changed");
      ::close(fd);
      return;
    }
    if (!said) {
      SayWaiting(what, FlockHolder(dir));
      said = true;
    }
    // A command told to stop does not wait out another edit first.
    if (Interrupted()) {
      status_ = Status::Failure(StatusCode::kFailed, what + ": interrupted; nothing was changed");
      ::close(fd);
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      status_ = Status::Failure(StatusCode::kBusy, what + " is in use by another process; waited " +
                                                       Seconds(wait_seconds) +
                                                       " for it, nothing was changed");
      ::close(fd);
      return;
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
  fd_ = fd;
}

CacheDirLock::~CacheDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

long FlockHolder(const std::string& path) {
  return WriteLockHolder(path, [](const HeldLock& lock) { return lock.kind == "FLOCK"; });
}

void RemoveEditLeftovers(const std::string& store_path) {
  RemoveStaleStaging(store_path);
  const std::filesystem::path path(store_path);
  const std::string dir = path.has_parent_path() ? path.parent_path().string() : ".";
  const std::string name = path.filename().string();
  // The names edits of this and earlier versions staged under: "ZEL.edit-PID",
  // "ZEL.import-PID", "CURRENCY.DAT.tmpPID", each with a journal SQLite may
  // have left.
  static const std::regex kLeftover("\\.(edit-|import-|tmp)([0-9]+)(-journal)?");
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string entry_name = entry->d_name;
    if (entry_name.size() <= name.size() || entry_name.compare(0, name.size(), name) != 0) continue;
    std::smatch match;
    const std::string rest = entry_name.substr(name.size());
    if (!std::regex_match(rest, match, kLeftover)) continue;
    if (!ProcessIsGone(std::strtol(match[2].str().c_str(), nullptr, 10))) continue;
    const std::string leftover = dir + "/" + entry_name;
    struct stat at {};
    // Only files this user made; a directory of that name is not a leftover.
    if (::lstat(leftover.c_str(), &at) != 0 || S_ISDIR(at.st_mode) || at.st_uid != ::geteuid())
      continue;
    ::unlink(leftover.c_str());
  }
  ::closedir(listing);
}

}  // namespace zu
