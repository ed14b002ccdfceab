#include "host/project_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

#include "host/fault_switch.h"
#include "host/interrupt.h"
#include "host/platform/durable_file.h"
#include "host/platform/file_identity.h"
#include "host/platform/process_id.h"
#include "host/platform/system_error.h"
#include "host/run_marker.h"
#include "host/staged_output.h"
#include "host/store_file.h"
#include "host/system_constants.h"

namespace zu {
namespace {

constexpr const char* kStagingInfix = ".import-";
constexpr const char* kMarkerSuffix = ".ready";

std::string Join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

// The names in dir (none when it cannot be read).
std::vector<std::string> Names(const std::string& dir) { return FolderEntryNames(dir); }

bool ProcessIsAlive(long pid) {
  if (pid <= 0) return false;
  if (pid == platform::OwnProcessId()) return true;
  return !platform::ProcessIsGone(pid);
}

bool RemoveIfPresent(const std::string& path) {
  fault::NoteSwapStep();
  return platform::RemoveFile(path) || platform::LastErrorWasNotFound();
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
  return platform::MoveIntoPlace(from, to) || platform::LastErrorWasNotFound();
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
  if (!lock_.Open(dir)) return;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(wait_seconds * 1000));
  platform::LockOutcome outcome;
  while ((outcome = lock_.TryLock()) != platform::LockOutcome::kLocked) {
    if (outcome == platform::LockOutcome::kFailed || std::chrono::steady_clock::now() >= deadline ||
        Interrupted()) {
      lock_.Close();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  held_ = true;
}

ProjectDirLock::~ProjectDirLock() = default;  // closing releases the lock

std::string ImportStagingPath(const std::string& target) {
  return target + kStagingInfix + std::to_string(platform::OwnProcessId());
}

bool PendingImport(const std::string& dir) {
  static const std::regex kMarker("STD\\.import-[0-9]+\\.ready");
  for (const std::string& name : Names(dir))
    if (std::regex_match(name, kMarker)) return true;
  return false;
}

void TidyProjectDir(const std::string& dir) {
  static const std::regex kLeftover(
      "(STD|INDEXING\\.DAT)\\.import-([0-9]+)(-journal|-mj[0-9A-F]{6}9[0-9A-F]{2}|\\.ready|\\."
      "ready\\.new)?");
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
    platform::FileStatus at;
    if (platform::LookAt(path, platform::Links::kFollow, at)) RemoveIfPresent(path);
  }
  // Runs that were killed: their outputs placed or removed, their markers
  // gone; then the super-journals of commits killed as they began.
  SettleEndedRuns(dir);
  RemoveStaleJournals(Join(dir, kStandardBasisStore), Join(dir, kFlatFileName), false);
  platform::RemoveProbesOfEndedProcesses(dir);
}

std::string ReplaceableFileProblem(const std::string& path) {
  using platform::FileKind;
  platform::FileStatus info;
  if (!platform::LookAt(path, platform::Links::kNoFollow, info)) return "";
  switch (info.kind) {
    case FileKind::kRegular:
    case FileKind::kLink:
      return "";
    case FileKind::kDirectory:
      return "a directory";
    case FileKind::kFifo:
      return "a FIFO";
    case FileKind::kCharDevice:
    case FileKind::kBlockDevice:
      return "a device";
    default:
      return "not a regular file";
  }
}

Status ReplaceProjectFiles(const std::string& dir, const std::string& std_stage,
                           const std::string& flat_stage,
                           const std::function<void()>& let_go_of_old) {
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
  platform::RemoveFile(marker_temporary);
  fault::NoteSwapStep();
  platform::File marker_file;
  bool made =
      marker_file.Open(marker_temporary, platform::FileMode::kCreate) && marker_file.Flush();
  marker_file.Close();
  made = made && RenameStep(marker_temporary, marker);
  fault::NoteSwapStep();
  if (!made || !SyncDirectory(dir)) {
    Status failed = Status::Failure(StatusCode::kFailed, "cannot replace the store in " + dir +
                                                             ": " + platform::LastErrorText() +
                                                             "; nothing was changed");
    platform::RemoveFile(marker_temporary);
    platform::RemoveFile(marker);
    return failed;
  }
  if (let_go_of_old) let_go_of_old();
  if (!FinishSwap(dir, std_stage, flat_stage, marker)) {
    return Status::Failure(
        StatusCode::kAfterCommit,
        "the new project is in " + dir + ", but a step after the swap failed (" +
            platform::LastErrorText() +
            "): the replacement may not survive a system crash until the directory is synced");
  }
  return Status::Ok();
}

}  // namespace zu
