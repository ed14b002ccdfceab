#include "host/project_run.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "host/interrupt.h"
#include "host/path_text.h"
#include "host/platform/durable_file.h"
#include "host/project_dir.h"
#include "host/run_change_log.h"
#include "host/run_marker.h"
#include "host/store_copy.h"
#include "host/store_file.h"
#include "host/system_constants.h"

namespace zu {
namespace {

// How often a run opens the project again when an import replaced its files
// while the run opened them or waited for them.
constexpr int kOpenAttempts = 5;

std::string Seconds(double seconds) {
  const long whole = std::lround(seconds);
  return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
}

}  // namespace

void SayWaitingForRun(const std::string& dir, long pid) {
  if (pid > 0)
    std::fprintf(stderr, "zel: %s is in use by another run (pid %ld); waiting...\n", dir.c_str(),
                 pid);
  else
    std::fprintf(stderr, "zel: %s is in use by another run; waiting...\n", dir.c_str());
  std::fflush(stderr);
}

ProjectRun::ProjectRun(const std::string& dir, double wait_seconds)
    : dir_(dir), wait_seconds_(wait_seconds < 0 ? RunWaitSeconds() : wait_seconds) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    Open();
    if (replaced_) {
      // The files were swapped out while this run waited for their lock.
      replaced_ = false;
      error_.clear();
      busy_ = false;
    } else if (!started_ || !std_store_) {
      return;
    }
    // The run holds the files that are the project only if no import or run
    // renamed new ones into place (or is about to) while it waited for the
    // lock. The marker first: while it is there a swap may be between its
    // renames; once it is gone, a file replaced since the open no longer is
    // at its path.
    if (started_ && !PendingImport(dir_) && std_store_->IsStillAtPath() &&
        (!flat_file_ || flat_file_->IsStillAtPath())) {
      if (owns_batch_ && flat_file_) MoveToCopies();
      return;
    }
    if (owns_batch_) std_store_->RollbackBatch();
    started_ = false;
    StoreFile::Forget(std_store_->path());
    if (flat_file_) StoreFile::Forget(flat_file_->path());
    std_store_.reset();
    flat_file_.reset();
  }
  error_ = dir + ": the project was replaced while this run waited for it; nothing was changed";
}

void ProjectRun::Open() {
  namespace fs = std::filesystem;
  const std::string& dir = dir_;
  std::error_code error;
  const fs::path std_path = PathOf(dir) / kStandardBasisStore;
  const fs::path flat_path = PathOf(dir) / kFlatFileName;
  const std::string in_use = dir + ": the project is in use by another process; waited " +
                             Seconds(wait_seconds_) + " for it, nothing was changed";
  {
    // What a killed import left is cleared first. The files are opened after
    // the lock is let go (their checks may wait for another process); the
    // constructor opens them again should an import have swapped them in
    // meanwhile.
    {
      ProjectDirLock lock(dir);
      if (!lock.held() && fs::is_directory(PathOf(dir), error)) {
        busy_ = true;
        error_ = in_use;
        return;
      }
      if (lock.held()) TidyProjectDir(dir);
    }
    // The files' checks wait for another process as long as the run would.
    ScopedRunWait wait(wait_seconds_);
    OpenStatus status;
    std_store_ = StoreFile::Open(TextOf(std_path), false, &status);
    if (!std_store_) {
      if (status.problem == OpenProblem::kMissing) {
        started_ = true;  // no project: the library answers for it
        return;
      }
      busy_ = status.problem == OpenProblem::kBusy;
      damaged_ = !busy_;
      error_ = busy_ ? in_use : status.message + "; nothing was changed";
      return;
    }
    // A flat file made here holds only the store's tables: the project reads
    // the same with it as without it.
    if (!fs::exists(flat_path, error) && !fs::is_symlink(flat_path, error) &&
        !StoreFile::Open(TextOf(flat_path), true, &status)) {
      error_ = status.message + "; nothing was changed";
      return;
    }
    flat_file_ = StoreFile::AttachTo(std_store_, TextOf(flat_path));
    if (!flat_file_) {
      const std::string& why = std_store_->last_error();
      busy_ = std_store_->LastFailureWasBusy();
      // A flat file that is damaged or of the wrong type is named first.
      damaged_ =
          !busy_ && why.rfind(TextOf(fs::absolute(flat_path, error).lexically_normal()), 0) == 0;
      error_ = busy_      ? in_use
               : damaged_ ? why + "; nothing was changed"
                          : dir + ": " + kFlatFileName + " cannot be opened with the project (" +
                                why + ")";
      return;
    }
  }
  // A run opened inside another run of this process (same connection) leaves
  // the batch to the outer one.
  owns_batch_ = !std_store_->InBatch();
  if (!std_store_->BeginBatch(wait_seconds_, [&dir](long pid) { SayWaitingForRun(dir, pid); })) {
    // SQLite may refuse a file renamed over while it waited for its lock.
    if (PendingImport(dir) || !std_store_->IsStillAtPath() || !flat_file_->IsStillAtPath()) {
      replaced_ = true;
      return;
    }
    busy_ = std_store_->LastFailureWasBusy();
    error_ =
        busy_ ? in_use : dir + ": the project cannot be written (" + std_store_->last_error() + ")";
    return;
  }
  if (owns_batch_) {
    // With the lock held no one else commits: a run that committed and died
    // before placing its outputs is settled now, while its token is still
    // the store's, and super-journals of killed commits can go.
    WaitForRunsToSettle(dir, wait_seconds_);
    RemoveStaleJournals(TextOf(std_path), TextOf(flat_path), true);
  }
  started_ = true;
}

void ProjectRun::MoveToCopies() {
  // Where a rename cannot replace a file that a reader (or a run waiting for
  // the project) holds open, the swap would fail behind every such holder:
  // the run stays on the files themselves there.
  if (!platform::ReplacesFilesHeldOpen(dir_)) return;
  std_copy_ = ImportStagingPath(TextOf(PathOf(dir_) / kStandardBasisStore));
  flat_copy_ = ImportStagingPath(TextOf(PathOf(dir_) / kFlatFileName));
  std::string error;
  std::shared_ptr<StoreFile> flat_stand_in;
  std::shared_ptr<StoreFile> std_stand_in;
  std_source_.Open(std_store_->path(), platform::FileMode::kRead);
  flat_source_.Open(flat_file_->path(), platform::FileMode::kRead);
  if (CopyStoreFile(std_source_, std_store_->path(), std_copy_, error) &&
      CopyStoreFile(flat_source_, flat_file_->path(), flat_copy_, error))
    std_stand_in = StoreFile::OpenStandIns(*std_store_, std_copy_, *flat_file_, flat_copy_,
                                           &flat_stand_in, error);
  if (std_stand_in) {
    own_std_ = std::move(std_store_);
    own_flat_ = std::move(flat_file_);
    std_store_ = std::move(std_stand_in);
    flat_file_ = std::move(flat_stand_in);
    return;
  }
  // No room for the copies (a full disk, a limit on a file's size): the run
  // goes on in place, in one transaction over both files that holds what it
  // changes in memory until its commit, and fails where a write finds no
  // room.
  platform::RemoveFile(std_copy_);
  platform::RemoveFile(flat_copy_);
}

void ProjectRun::LetGoOfCopies() {
  // The copies' handles close once no one holds them (on Windows a file held
  // open may not be renamed), and the next open of the project's paths opens
  // whatever is there.
  StoreFile::Forget(own_std_->path());
  StoreFile::Forget(own_flat_->path());
  std_store_.reset();
  flat_file_.reset();
}

void ProjectRun::DropCopies() {
  if (!own_std_) return;
  LetGoOfCopies();
  platform::RemoveFile(std_copy_);
  platform::RemoveFile(flat_copy_);
  own_std_->RollbackBatch();
  std_store_ = std::move(own_std_);
  flat_file_ = std::move(own_flat_);
  StoreFile::Forget(std_store_->path());
  StoreFile::Forget(flat_file_->path());
}

bool ProjectRun::CommitCopies() {
  changed_ = false;
  // A failure the system reported after the copies' own commit: the copies
  // are complete all the same and are swapped in, and the run says so.
  std::string after_commit;
  if (!std_store_->CommitBatch()) {
    if (std_store_->CommitOutcome() != StoreFile::Outcome::kCommitted) {
      busy_ = std_store_->LastFailureWasBusy();
      error_ = dir_ + ": the project could not be written; nothing was changed (" +
               std_store_->last_error() + ")";
      DropCopies();
      return false;
    }
    after_commit = std_store_->last_error();
  }
  ProjectDirLock lock(dir_);
  InterruptShield shield;
  if (!lock.held() || shield.arrived_before()) {
    busy_ = !lock.held();
    error_ = dir_ + (busy_ ? ": the project is in use by another process; nothing was changed"
                           : ": the run was interrupted; nothing was changed");
    DropCopies();
    return false;
  }
  const std::string std_path = own_std_->path(), flat_path = own_flat_->path();
  LetGoOfCopies();
  // Windows without POSIX renames cannot replace a file this process holds
  // open: the project's files are let go of before the renames.
  const Status swapped = ReplaceProjectFiles(dir_, std_copy_, flat_copy_, [this] {
    own_std_->RollbackBatch();
    own_std_.reset();
    own_flat_.reset();
    std_source_.Close();
    flat_source_.Close();
  });
  if (!swapped.ok && swapped.code != StatusCode::kAfterCommit) {
    error_ =
        dir_ + ": the project could not be written; nothing was changed (" + swapped.error + ")";
    DropCopies();
    return false;
  }
  changed_ = true;
  if (swapped.ok && after_commit.empty()) {
    StoreFile::SealPlaced(std_path, flat_path);
    return true;
  }
  error_ = dir_ +
           ": the project was changed: the run is complete in both files, but the "
           "system reported a failure after the commit (" +
           (after_commit.empty() ? swapped.error : after_commit) +
           "); the change may not survive a system crash or power cut until the disk has "
           "written the directory";
  return false;
}

std::string ProjectRun::token() const {
  return started_ && std_store_ ? std_store_->BatchToken() : std::string();
}

ProjectRun::~ProjectRun() { Rollback(); }

RunChangeLog* ProjectRun::RecordChanges() {
  if (!started_ || !std_store_) return nullptr;
  if (!change_log_) {
    change_log_ = std::make_unique<RunChangeLog>(std_store_.get(), flat_file_.get(), owns_batch_);
    std_store_->SetChangeLog(change_log_.get());
    if (flat_file_) flat_file_->SetChangeLog(change_log_.get());
  }
  return change_log_.get();
}

bool ProjectRun::WriteFailed() const { return started_ && std_store_ && std_store_->BatchBroken(); }

void ProjectRun::StopRecording() {
  if (!change_log_) return;
  if (std_store_) std_store_->SetChangeLog(nullptr);
  if (flat_file_) flat_file_->SetChangeLog(nullptr);
  change_log_.reset();
}

Status ProjectRun::status() const {
  if (error_.empty()) return Status::Ok();
  const StatusCode code = busy_      ? StatusCode::kBusy
                          : damaged_ ? StatusCode::kDamaged
                          : changed_ ? StatusCode::kAfterCommit
                                     : StatusCode::kFailed;
  return Status::Failure(code, error_);
}

Status ProjectRun::Commit() {
  if (CommitBatch()) return Status::Ok();
  Status failed = status();
  failed.ok = false;
  if (failed.code == StatusCode::kOk) failed.code = StatusCode::kFailed;
  return failed;
}

bool ProjectRun::CommitBatch() {
  StopRecording();
  if (!started_) return false;
  started_ = false;
  changed_ = true;
  if (!std_store_ || !owns_batch_) return true;
  if (own_std_) return CommitCopies();
  if (std_store_->CommitBatch()) return true;
  busy_ = std_store_->LastFailureWasBusy();
  switch (std_store_->CommitOutcome()) {
    case StoreFile::Outcome::kCommitted:
      error_ = dir_ +
               ": the project was changed: the run is complete in both files, but the "
               "system reported a failure after the commit (" +
               std_store_->last_error() +
               "); the change may not survive a system crash or power cut until the disk has "
               "written the directory";
      return false;
    case StoreFile::Outcome::kUnknown:
      error_ = dir_ + ": the commit failed (" + std_store_->last_error() +
               ") and whether the project was changed cannot be told; export it to see";
      return false;
    case StoreFile::Outcome::kNotChanged:
      break;
  }
  changed_ = false;
  error_ = dir_ + ": the project could not be written; nothing was changed (" +
           std_store_->last_error() + ")";
  return false;
}

void ProjectRun::Rollback() {
  StopRecording();
  if (started_ && std_store_ && owns_batch_) std_store_->RollbackBatch();
  started_ = false;
  DropCopies();
}

}  // namespace zu
