#include "host/project_run.h"

#include <filesystem>

#include "host/store_file.h"

namespace zu {
namespace {

constexpr const char* kStandardBasisStore = "STD";
constexpr const char* kFlatFileName = "INDEXING.DAT";
// How long the store waits for another writer (its busy timeout), for messages.
constexpr const char* kBusyWait = "10 seconds";
// How often a run opens the project again when an import replaced its files
// while the run waited for them.
constexpr int kOpenAttempts = 3;

}  // namespace

ProjectRun::ProjectRun(const std::string& dir) : dir_(dir) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    Open();
    if (!started_ || !std_store_) return;
    // The run holds the files that are the project only if no import renamed
    // new ones into place while it waited for the lock.
    if (std_store_->IsStillAtPath() && (!flat_file_ || flat_file_->IsStillAtPath())) return;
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
  const fs::path std_path = fs::path(dir) / kStandardBasisStore;
  const fs::path flat_path = fs::path(dir) / kFlatFileName;
  if (!fs::is_regular_file(std_path, error)) {
    started_ = true;
    return;
  }
  // A file that is not a store is no project: nothing to guard, and the
  // library answers for it with its own message.
  std_store_ = StoreFile::Open(std_path.string(), false);
  if (!std_store_) {
    started_ = true;
    return;
  }
  // A flat file made here holds only the store's tables: the project reads
  // the same with it as without it.
  if (!fs::exists(flat_path, error) && !StoreFile::Open(flat_path.string(), true)) {
    error_ = dir + ": cannot create " + kFlatFileName;
    return;
  }
  flat_file_ = StoreFile::AttachTo(std_store_, flat_path.string());
  // A flat file that is not a store cannot be written by anyone: the run
  // guards "STD" alone, and the location-index card reports the file.
  const bool flat_file_unusable = !flat_file_ && !StoreFile::Open(flat_path.string(), false);
  if (!flat_file_ && !flat_file_unusable) {
    error_ = dir + ": " + kFlatFileName + " cannot be opened with the project (" +
             std_store_->last_error() + ")";
    return;
  }
  // A run opened inside another run of this process (same connection) leaves
  // the batch to the outer one.
  owns_batch_ = !std_store_->InBatch();
  if (!std_store_->BeginBatch()) {
    busy_ = std_store_->LastFailureWasBusy();
    error_ = busy_ ? dir + ": the project is in use by another process; waited " + kBusyWait +
                         " for it, nothing was changed"
                   : dir + ": the project cannot be written (" + std_store_->last_error() + ")";
    return;
  }
  started_ = true;
}

ProjectRun::~ProjectRun() { Rollback(); }

bool ProjectRun::Commit() {
  if (!started_) return false;
  started_ = false;
  if (!std_store_ || !owns_batch_ || std_store_->CommitBatch()) return true;
  busy_ = std_store_->LastFailureWasBusy();
  error_ = dir_ + ": the project could not be written; nothing was changed (" +
           std_store_->last_error() + ")";
  return false;
}

void ProjectRun::Rollback() {
  if (started_ && std_store_ && owns_batch_) std_store_->RollbackBatch();
  started_ = false;
}

}  // namespace zu
