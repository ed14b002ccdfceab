/*
 * Wins an exclusive lock on a folder by trying it over and over, and clears away files that dead
 * processes left beside a store. The constructor does all the waiting: it leaves either held_
 * true, or held_ false with the reason in status_, so a caller must check before it edits.
 * RemoveEditLeftovers relies on that lock, and decides by the process number in a file's name
 * whether its maker is still running.
 */
#include "host/cache_dir_lock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "host/interrupt.h"
#include "host/path_text.h"
#include "host/platform/durable_file.h"
#include "host/platform/file_identity.h"
#include "host/platform/file_lock.h"
#include "host/platform/process_id.h"
#include "host/platform/system_error.h"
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
    // Rounds to the nearest whole: 1.4 gives "1 second", 2.6 gives "3 seconds", and a wait of zero
    // gives "0 seconds".
    const long whole = std::lround(seconds);
    std::snprintf(text, sizeof text, "%ld second%s", whole, whole == 1 ? "" : "s");
  }
  return text;
}

void SayWaiting(const std::string& what, long pid) {
  // A pid of 0 means the holder is unknown, so the message leaves it out.
  if (pid > 0)
    std::fprintf(stderr, "zel: %s is in use by another edit (pid %ld); waiting...\n", what.c_str(),
                 pid);
  else
    std::fprintf(stderr, "zel: %s is in use by another edit; waiting...\n", what.c_str());
  std::fflush(stderr);
}

bool ProcessIsGone(long pid) {
  // A name with number 0 tells nothing, and this process's own files may still be in use, so
  // neither counts as gone.
  if (pid <= 0 || pid == platform::OwnProcessId()) return false;
  return platform::ProcessIsGone(pid);
}

}  // namespace

CacheDirLock::CacheDirLock(const std::string& dir, const std::string& what, double wait_seconds) {
  // NaN passes the test for below zero, and infinity has no millisecond count to cast to, so both
  // take the default wait too.
  if (wait_seconds < 0 || !std::isfinite(wait_seconds)) wait_seconds = RunWaitSeconds();
  if (!lock_.Open(dir)) {
    status_ = Status::Failure(StatusCode::kFailed, what + " cannot be locked: " + dir + " (" +
                                                       platform::LastErrorText() +
                                                       "); nothing was changed");
    return;
  }
  // The steady clock keeps the wait the same length when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(wait_seconds * 1000));
  bool said = false;
  platform::LockOutcome outcome;
  // The first try comes before any look at the deadline, so a free lock is taken even with a wait
  // of zero.
  while ((outcome = lock_.TryLock()) != platform::LockOutcome::kLocked) {
    if (outcome == platform::LockOutcome::kFailed) {
      // The error text is read before Close, which could replace the system's last error.
      status_ = Status::Failure(
          StatusCode::kFailed,
          what + " cannot be locked (" + platform::LastErrorText() + "); nothing was changed");
      lock_.Close();
      return;
    }
    if (!said) {
      SayWaiting(what, FlockHolder(dir));
      said = true;
    }
    // A command told to stop does not wait out another edit first.
    if (Interrupted()) {
      status_ = Status::Failure(StatusCode::kFailed, what + ": interrupted; nothing was changed");
      lock_.Close();
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      status_ = Status::Failure(StatusCode::kBusy, what + " is in use by another process; waited " +
                                                       Seconds(wait_seconds) +
                                                       " for it, nothing was changed");
      lock_.Close();
      return;
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
  held_ = true;
}

CacheDirLock::~CacheDirLock() = default;  // closing releases the lock

long FlockHolder(const std::string& path) { return platform::FolderLockHolder(path); }

void RemoveEditLeftovers(const std::string& store_path) {
  RemoveStaleStaging(store_path);
  const std::filesystem::path path = PathOf(store_path);
  // A bare name such as "ZEL" has no parent path, so the current folder is searched.
  const std::string dir = path.has_parent_path() ? TextOf(path.parent_path()) : ".";
  const std::string name = TextOf(path.filename());
  // The names edits of this and earlier versions staged under: "ZEL.edit-PID",
  // "ZEL.import-PID", "CURRENCY.DAT.tmpPID", each with a journal SQLite may
  // have left.
  static const std::regex kLeftover("\\.(edit-|import-|tmp)([0-9]+)(-journal)?");
  for (const std::string& entry_name : FolderEntryNames(dir)) {
    // The entry must be longer than the store's name, which keeps the store itself out.
    if (entry_name.size() <= name.size() || entry_name.compare(0, name.size(), name) != 0) continue;
    std::smatch match;
    const std::string rest = entry_name.substr(name.size());
    // The whole rest must match: for store "ZEL", "ZEL.import-41-journal" leaves
    // ".import-41-journal" and pid 41, while "ZEL.edit-41.bak" is kept.
    if (!std::regex_match(rest, match, kLeftover)) continue;
    if (!ProcessIsGone(std::strtol(match[2].str().c_str(), nullptr, 10))) continue;
    const std::string leftover = dir + "/" + entry_name;
    platform::FileStatus at;
    // Only files this user made; a directory of that name is not a leftover.
    if (!platform::LookAt(leftover, platform::Links::kNoFollow, at) ||
        at.kind == platform::FileKind::kDirectory || !at.owned)
      continue;
    platform::RemoveFile(leftover);
  }
}

}  // namespace zu
