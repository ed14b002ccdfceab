// The project directory: how its two store files, "STD" and "INDEXING.DAT",
// are replaced together, and how what a killed import left is cleared away.
//
// An import builds both new files beside the old ones ("STD.import-PID",
// "INDEXING.DAT.import-PID") and then swaps them in (ReplaceProjectFiles)
// while it holds the directory lock and the old store's run lock. The swap's
// commit point is the marker "STD.import-PID.ready", made durable before the
// first rename: a process killed before it leaves the old project (and staging
// files that the next command removes); one killed after it leaves a marker
// from which the next command finishes the swap (TidyProjectDir). Either way a
// reader never sees the new "STD" with the old "INDEXING.DAT".
//
// Every command that opens a project takes the directory lock only to tidy
// (never for a run, never while it waits for a store). A run or an export
// then opens both files and checks that no marker is there (PendingImport)
// and that both files are still those at their paths, opening them again if
// an import swapped them meanwhile: it never works on the two files halfway
// through a swap.
#pragma once

#include <functional>
#include <string>

#include "host/platform/file_lock.h"
#include "host/status.h"

namespace zu {

// How long a command waits for the directory lock. Its holders keep it only
// to tidy, open and check the files or to swap them in, never for a run, so
// this wait does not follow a run's (shorter) wait.
inline constexpr double kDirLockWaitSeconds = 60;

// An exclusive flock on the directory itself (no file is made for it; on
// Windows a lock on ".zel-lock" in it: host/platform/file_lock.h). Waits
// up to wait_seconds for another holder; held() false when it is still held
// then, or when dir cannot be opened.
class ProjectDirLock {
 public:
  explicit ProjectDirLock(const std::string& dir, double wait_seconds = kDirLockWaitSeconds);
  ~ProjectDirLock();
  ProjectDirLock(const ProjectDirLock&) = delete;
  ProjectDirLock& operator=(const ProjectDirLock&) = delete;
  bool held() const { return held_; }

 private:
  platform::FolderLock lock_;
  bool held_ = false;
};

// REQUIRES: the directory lock is held.
// Finishes the swap of an import that was killed after its commit point and
// removes the staging files (and their journals) of imports whose process is
// gone; settles the markers of runs whose process is gone (host/run_marker.h)
// and removes super-journals that no journal names. Quiet but for outputs of
// a committed run that cannot be placed: what cannot be removed stays for the
// next command.
void TidyProjectDir(const std::string& dir);

// True when a swap marker is in dir: an import passed its commit point and
// did not finish. A run that finds one after taking the lock must not write:
// the files it holds are about to be replaced.
bool PendingImport(const std::string& dir);

// "" when the file at path may be replaced by an import (missing, or a regular
// file or a symbolic link), else what it is ("a directory", "a FIFO", ...).
std::string ReplaceableFileProblem(const std::string& path);

// REQUIRES: the directory lock is held, and no run holds the old project
// (the caller holds its run lock, or the old "STD" is no store).
// Swaps the staging files std_stage and flat_stage (both complete and synced)
// in as dir/STD and dir/INDEXING.DAT. ok when done and durable; kFailed when
// nothing was replaced; kAfterCommit when the swap passed its commit point but
// a later step failed: the new files are in place, or will be put in place by
// the next command, and the error says what may not be durable.
// let_go_of_old runs once the commit point is durable and before the first
// rename: the caller closes its own handles on the old files there, since
// Windows without POSIX renames (Wine) cannot replace a file its own process
// holds open. A run that takes the old store's lock after that sees the
// marker and writes nothing.
Status ReplaceProjectFiles(const std::string& dir, const std::string& std_stage,
                           const std::string& flat_stage,
                           const std::function<void()>& let_go_of_old);

// The staging path of target for this process.
std::string ImportStagingPath(const std::string& target);

}  // namespace zu
