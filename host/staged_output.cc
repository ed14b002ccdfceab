/*
 * Stages an output file in a private folder beside its target and renames it into place once it is
 * flushed. StagedOutput carries the paths: Prepare fills target_, folder_ and staged_, the writing
 * calls work on the file behind them, and Place moves it. A non-empty folder_ means the object
 * still owns something on disk, which the destructor removes. RemoveStaleStaging finds folders
 * left by dead processes through the same StagingPrefix that names new ones, so both must agree on
 * the name's form. Failures come back as a Status holding the system's reason.
 */
#include "host/staged_output.h"

#include <filesystem>
#include <system_error>

#include "host/path_text.h"
#include "host/platform/durable_file.h"
#include "host/platform/file_identity.h"
#include "host/platform/system_error.h"
#include "host/remove_tree.h"

namespace zu {
namespace fs = std::filesystem;
using platform::FileKind;
namespace {

constexpr std::string_view kStagingMark = ".zel-";
// RemoveStaleStaging accepts only names with exactly this many characters after the prefix, so
// folders made under another length would no longer be cleared.
constexpr std::size_t kRandomLength = 6;  // mkdtemp's XXXXXX

// Reads the most recent system error, so call it before any further system call can replace that
// error.
std::string Reason() { return platform::LastErrorText(); }

// Folds "." and ".." by text alone, without resolving links: "/a/./b/../c" becomes "/a/c". If the
// path cannot be made absolute it is returned unchanged.
std::string Absolute(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(PathOf(path), error);
  return error ? path : TextOf(absolute.lexically_normal());
}

std::string ParentOf(const std::string& path) {
  const std::string parent = TextOf(PathOf(path).parent_path());
  return parent.empty() ? "." : parent;
}

StagingRecorder g_recorder = nullptr;
void* g_recorder_owner = nullptr;

// Six unpredictable characters of mkdtemp's alphabet.
std::string RandomSuffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomLength];
  if (!platform::RandomBytes(bytes, sizeof bytes)) return "";
  std::string suffix;
  // The modulus is 62, leaving out the array's closing NUL: byte 200 gives index 14, the letter O.
  for (const unsigned char byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

// Makes a fresh folder named prefix and six random characters, mode 0700, as
// mkdtemp does, but names it to the recorder before it exists. "" (the reason
// in platform::LastErrorText) when none could be made.
std::string MakeStagingFolder(const std::string& prefix) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string suffix = RandomSuffix();
    if (suffix.empty()) return "";
    const std::string folder = prefix + suffix;
    // Runs on every attempt, so the recorder may also hold names for which no folder was made
    // here.
    if (g_recorder != nullptr && !g_recorder(g_recorder_owner, folder)) return "";
    const platform::MadeFolder made = platform::MakePrivateFolder(folder);
    if (made == platform::MadeFolder::kMade) return folder;
    if (made == platform::MadeFolder::kFailed) return "";
  }
  return "";
}

}  // namespace

// Target "/p/out.csv" gives "/p/.out.csv.zel-". Staying in the target's own directory lets Place
// finish with a plain rename.
std::string StagingPrefix(const std::string& target) {
  const fs::path path = PathOf(Absolute(target));
  std::string hidden_name = ".";
  hidden_name += TextOf(path.filename());
  return TextOf(path.parent_path() / PathOf(hidden_name)) + std::string(kStagingMark);
}

StagedOutput::~StagedOutput() {
  Close();
  if (!folder_.empty()) RemoveTree(folder_);
}

void StagedOutput::Close() { file_.Close(); }

// Emptying folder_ is what stops the destructor from removing the tree; target_ and placed_ keep
// their values.
void StagedOutput::Release() {
  Close();
  folder_.clear();
  staged_.clear();
}

Status StagedOutput::Prepare(const std::string& target, bool open_file,
                             const std::string& staged_name) {
  target_ = Absolute(target);
  platform::FileStatus at;
  // A target that is not there yet passes, since LookAt then returns false.
  if (platform::LookAt(target_, platform::Links::kFollow, at) && at.kind != FileKind::kRegular) {
    return Status::Failure(
        StatusCode::kFailed,
        what_ + " " + target_ + " cannot be written: it is " +
            (at.kind == FileKind::kDirectory ? "a directory" : "not a regular file"));
  }
  const std::string made = MakeStagingFolder(StagingPrefix(target_));
  if (made.empty()) {
    return Status::Failure(StatusCode::kFailed, what_ + " " + target_ +
                                                    " cannot be written: no file can be made in " +
                                                    ParentOf(target_) + " (" + Reason() + ")");
  }
  // Set before the staged file is opened, so that a failed open still leaves the destructor a
  // folder to remove.
  folder_ = made;
  // Joined as the system writes paths: messages name the staged file.
  staged_ = folder_ + static_cast<char>(std::filesystem::path::preferred_separator) +
            (staged_name.empty() ? TextOf(PathOf(target_).filename()) : staged_name);
  if (!open_file) return Status::Ok();
  if (!file_.Open(staged_, platform::FileMode::kCreate)) {
    return Status::Failure(StatusCode::kFailed, what_ + " " + target_ + " cannot be written: " +
                                                    staged_ + " cannot be made (" + Reason() + ")");
  }
  return Status::Ok();
}

Status StagedOutput::Write(std::string_view text) {
  if (file_.WriteAll(text)) return Status::Ok();
  return Status::Failure(StatusCode::kFailed,
                         what_ + " " + staged_ + " could not be written (" + Reason() + ")");
}

Status StagedOutput::Sync() {
  if (file_.Flush()) return Status::Ok();
  return Status::Failure(
      StatusCode::kFailed,
      what_ + " " + staged_ + " could not be written to disk (" + Reason() + ")");
}

// Opens a handle of its own, so it works whether or not file_ is open. Failure is silent because
// Place flushes again and reports.
void StagedOutput::StartWriting() const {
  platform::File file;
  if (file.Open(staged_, platform::FileMode::kFlush)) file.StartFlush();
}

Status StagedOutput::Place() {
  // A store SQLite built at staged_path() is opened here to be flushed.
  if (!file_.is_open() && !file_.Open(staged_, platform::FileMode::kFlush)) {
    return Status::Failure(
        StatusCode::kFailed,
        what_ + " " + staged_ + " could not be written to disk (" + Reason() + ")");
  }
  if (!file_.Flush()) {
    // The message is built before Close, which could otherwise replace the flush's error.
    Status failed =
        Status::Failure(StatusCode::kFailed,
                        what_ + " " + staged_ + " could not be written to disk (" + Reason() + ")");
    Close();
    return failed;
  }
  Close();
  if (!platform::MoveIntoPlace(staged_, target_)) {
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
  const std::string name_prefix = TextOf(PathOf(prefix).filename());
  // The names are collected before anything is removed, so the removals cannot disturb the
  // directory walk.
  for (const std::string& name : FolderEntryNames(dir)) {
    // For "out.csv" the prefix ".out.csv.zel-" has 13 characters, so only 19-character names
    // starting with it go on to the next check.
    if (name.size() != name_prefix.size() + kRandomLength || name.rfind(name_prefix, 0) != 0)
      continue;
    const std::string path = dir + "/" + name;
    platform::FileStatus at;
    // Only folders this user made: a link or a file of that name is not ours.
    if (!platform::LookAt(path, platform::Links::kNoFollow, at) ||
        at.kind != FileKind::kDirectory || !at.owned)
      continue;
    RemoveTree(path);
  }
}

void SetStagingRecorder(StagingRecorder recorder, void* owner) {
  g_recorder = recorder;
  g_recorder_owner = owner;
}

bool SyncDirectory(const std::string& dir) { return platform::SyncFolder(dir); }

std::vector<std::string> FolderEntryNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator entry(PathOf(dir), error);
  // An error midway ends the loop, and the names gathered until then are returned.
  for (; !error && entry != fs::directory_iterator(); entry.increment(error))
    names.push_back(TextOf(entry->path().filename()));
  return names;
}

}  // namespace zu
