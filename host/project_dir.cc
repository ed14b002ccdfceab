#include "host/project_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <thread>
#include <vector>

#include "host/fault_switch.h"
#include "host/interrupt.h"
#include "host/run_marker.h"
#include "host/store_file.h"
#include "host/system_constants.h"

namespace zu {
namespace {

constexpr const char* kStagingInfix = ".import-";
constexpr const char* kMarkerSuffix = ".ready";

std::string Join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

// The names in dir (none when it cannot be read).
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
  closedir(listing);
  return names;
}

bool SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

bool ProcessIsAlive(long pid) {
  if (pid <= 0) return false;
  if (pid == static_cast<long>(getpid())) return true;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool RemoveIfPresent(const std::string& path) {
  fault::NoteSwapStep();
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

// The journals of the old files: once the swap has passed its commit point
// they belong to files that are being discarded, and left in place they would
// be played back into the new ones. SQLite names a super-journal after the
// main file ("STD-mj", six hex digits, a 9 and two more).
bool RemoveOldJournals(const std::string& dir) {
  bool ok = RemoveIfPresent(Join(dir, std::string(kStandardBasisStore) + "-journal")) &&
            RemoveIfPresent(Join(dir, std::string(kFlatFileName) + "-journal"));
  static const std::regex kSuperJournal("STD-mj[0-9A-F]{6}9[0-9A-F]{2}");
  for (const std::string& name : Names(dir))
    if (std::regex_match(name, kSuperJournal)) ok = RemoveIfPresent(Join(dir, name)) && ok;
  return ok;
}

// Renames from to to; a source already gone counts as done (another process
// finished this step of the swap).
bool RenameStep(const std::string& from, const std::string& to) {
  fault::NoteSwapStep();
  return rename(from.c_str(), to.c_str()) == 0 || errno == ENOENT;
}

// The steps of a swap after its commit point; the same for the import and for
// the command that finishes a killed one.
bool FinishSwap(const std::string& dir, const std::string& std_stage, const std::string& flat_stage,
                const std::string& marker) {
  bool ok = RemoveOldJournals(dir);
  ok = RenameStep(std_stage, Join(dir, kStandardBasisStore)) && ok;
  ok = RenameStep(flat_stage, Join(dir, kFlatFileName)) && ok;
  fault::NoteSwapStep();
  ok = SyncDirectory(dir) && ok;
  // The marker goes only once the renames are durable.
  ok = ok && RemoveIfPresent(marker);
  fault::NoteSwapStep();
  return SyncDirectory(dir) && ok;
}

}  // namespace

ProjectDirLock::ProjectDirLock(const std::string& dir, double wait_seconds) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(wait_seconds * 1000));
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      close(fd);
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline || Interrupted()) {
      close(fd);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  fd_ = fd;
}

ProjectDirLock::~ProjectDirLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the flock
}

std::string ImportStagingPath(const std::string& target) {
  return target + kStagingInfix + std::to_string(getpid());
}

bool PendingImport(const std::string& dir) {
  static const std::regex kMarker("STD\\.import-[0-9]+\\.ready");
  for (const std::string& name : Names(dir))
    if (std::regex_match(name, kMarker)) return true;
  return false;
}

void TidyProjectDir(const std::string& dir) {
  static const std::regex kLeftover(
      "(STD|INDEXING\\.DAT)\\.import-([0-9]+)(-journal|\\.ready|\\.ready\\.new)?");
  std::vector<std::pair<std::string, long>> staging;
  std::vector<long> markers;
  for (const std::string& name : Names(dir)) {
    std::smatch match;
    if (!std::regex_match(name, match, kLeftover)) continue;
    const long pid = std::strtol(match[2].str().c_str(), nullptr, 10);
    if (match[3] == kMarkerSuffix) {
      if (match[1] == kStandardBasisStore) markers.push_back(pid);
    } else {
      staging.emplace_back(name, pid);
    }
  }
  // A marker under the lock is a swap whose process died after its commit
  // point (a live importer holds the lock for its whole swap): finish it.
  for (const long pid : markers) {
    const std::string suffix = kStagingInfix + std::to_string(pid);
    FinishSwap(dir, Join(dir, kStandardBasisStore + suffix), Join(dir, kFlatFileName + suffix),
               Join(dir, kStandardBasisStore + suffix + kMarkerSuffix));
  }
  // Staging files of a process that is gone never become the project.
  for (const auto& [name, pid] : staging) {
    if (ProcessIsAlive(pid)) continue;
    const std::string path = Join(dir, name);
    if (access(path.c_str(), F_OK) == 0) RemoveIfPresent(path);
  }
  // Runs that were killed: their outputs placed or removed, their markers
  // gone; then the super-journals of commits killed as they began.
  SettleEndedRuns(dir);
  RemoveStaleJournals(Join(dir, kStandardBasisStore), Join(dir, kFlatFileName), false);
}

std::string ReplaceableFileProblem(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "";
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return "";
  if (S_ISDIR(info.st_mode)) return "a directory";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  return "not a regular file";
}

Status ReplaceProjectFiles(const std::string& dir, const std::string& std_stage,
                           const std::string& flat_stage) {
  const std::string names[] = {kStandardBasisStore, kFlatFileName,
                               std::string(kStandardBasisStore) + "-journal",
                               std::string(kFlatFileName) + "-journal"};
  for (const std::string& name : names) {
    std::string problem = ReplaceableFileProblem(Join(dir, name));
    // A journal of another type is only removed; a directory cannot be.
    if (name.find("-journal") != std::string::npos && problem != "a directory") problem.clear();
    if (!problem.empty()) {
      return Status::Failure(StatusCode::kFailed, Join(dir, name) + " is " + problem +
                                                      " and cannot be replaced; nothing was "
                                                      "changed");
    }
  }
  // The commit point: a durable marker. Made under a temporary name and
  // renamed, so that a marker that exists is always complete.
  const std::string marker = std_stage + kMarkerSuffix;
  const std::string marker_temporary = marker + ".new";
  // One left by a killed process of the same number, or planted, is removed,
  // never written through.
  unlink(marker_temporary.c_str());
  fault::NoteSwapStep();
  const int fd =
      open(marker_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool made = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  made = made && RenameStep(marker_temporary, marker);
  fault::NoteSwapStep();
  if (!made || !SyncDirectory(dir)) {
    Status failed =
        Status::Failure(StatusCode::kFailed, "cannot replace the store in " + dir + ": " +
                                                 std::strerror(errno) + "; nothing was changed");
    unlink(marker_temporary.c_str());
    unlink(marker.c_str());
    return failed;
  }
  if (!FinishSwap(dir, std_stage, flat_stage, marker)) {
    return Status::Failure(
        StatusCode::kAfterCommit,
        "the new project is in " + dir + ", but a step after the swap failed (" +
            std::strerror(errno) +
            "): the replacement may not survive a system crash until the directory is synced");
  }
  return Status::Ok();
}

}  // namespace zu
