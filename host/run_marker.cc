/*
 * Keeps a line-by-line record of the current run in a locked file in the project's directory, and
 * settles the records left by runs that have ended. A RunMarker creates and locks its file, then
 * Append adds a line for each staging folder, the token, each output and finally the commit.
 * SettleMarker reads such a file back through Parse once it can take the lock, compares the token
 * with the one in the store, then places or drops the outputs. The token and the outputs have to
 * be added before MakeDurable, and MakeDurable has to come before the store's commit. The names of
 * this process's own markers are shared state under one mutex, so that settling passes them over.
 */
#include "host/run_marker.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "host/interrupt.h"
#include "host/path_text.h"
#include "host/platform/durable_file.h"
#include "host/platform/file_identity.h"
#include "host/platform/file_lock.h"
#include "host/platform/process_id.h"
#include "host/platform/system_error.h"
#include "host/remove_tree.h"
#include "host/staged_output.h"
#include "host/store_file.h"
#include "host/system_constants.h"

namespace zu {
namespace fs = std::filesystem;
using platform::File;
using platform::FileKind;
using platform::FileStatus;
using platform::Links;
namespace {

constexpr std::string_view kMarkerPrefix = ".zel-run-";
constexpr std::string_view kHeader = "zel-run 1";
constexpr int kSuffixLength = 6;

// Read this straight after the call that failed: a later system call may replace the error it
// reports.
std::string Reason() { return platform::LastErrorText(); }

// The marker names this process made: its own live markers are never
// waited for or settled.
std::mutex g_own_mutex;
// Callers hold g_own_mutex for as long as they use the returned set.
std::set<std::string>& OwnMarkers() {
  static std::set<std::string> names;
  return names;
}
bool IsOwn(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_own_mutex);
  return OwnMarkers().count(name) != 0;
}

// Returns an empty string when no random bytes can be had, which ends the constructor's attempts.
// The alphabet has 36 characters once the closing zero is left out; as 256 is 7 * 36 + 4, a to d
// come up slightly more often, which does not matter because a name already taken is simply drawn
// again.
std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kSuffixLength];
  if (!platform::RandomBytes(bytes, sizeof bytes)) return "";
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

// A field of a line: tabs, line feeds and backslashes escaped, so that any
// path fits on its line.
std::string Escape(const std::string& text) {
  // The backslash has to be escaped too: otherwise a path holding a backslash followed by the
  // letter t would come back from SplitFields with a tab in it.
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
  // Starts with one field, so even an empty line yields one and Parse may read fields[0]
  // unchecked.
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      // Undoes Escape: t and n become tab and line feed, and any other character after a backslash
      // stands for itself. A lone backslash at the end of the line is kept as it is.
      const char next = line[++i];
      fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// A rename keeps a file's device and inode, so these tell later whether the file at the target is
// the very one that was staged.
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
      // Without the exact header nothing more is read. Token, folders and outputs then stay empty,
      // and settling such a marker removes the marker alone; the same holds for one whose run died
      // before writing a line.
      recorded.whole = fields.size() == 1 && fields[0] == kHeader;
      first = false;
      if (!recorded.whole) break;
      continue;
    }
    // A line of an unknown kind, or with the wrong number of fields, is passed over and the rest
    // is still read.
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

// Compares the open handle with what the path names now. They differ once another process has
// removed the marker, even though the handle still works.
bool SameFile(File& file, const std::string& path) {
  FileStatus open_file, at_path;
  return file.Status(open_file) && platform::LookAt(path, Links::kNoFollow, at_path) &&
         open_file.identity == at_path.identity;
}

std::string ParentOf(const std::string& path) {
  const std::string parent = TextOf(PathOf(path).parent_path());
  // A bare name such as "report.html" has no parent in its text, so the current directory is
  // meant.
  return parent.empty() ? "." : parent;
}

// A staging folder this user made: never a link, never another's.
void RemoveFolder(const std::string& folder) {
  FileStatus at;
  if (!platform::LookAt(folder, Links::kNoFollow, at) || at.kind != FileKind::kDirectory ||
      !at.owned)
    return;
  RemoveTree(folder);
  SyncDirectory(ParentOf(folder));
}

// Puts a committed run's output in place; false (said on standard error)
// when it is not where it was staged and not already placed, or cannot be
// placed.
bool PlaceOutput(const std::string& dir, const Recorded& run, const Output& output) {
  FileStatus staged;
  if (!platform::LookAt(output.staged, Links::kNoFollow, staged)) {
    FileStatus target;
    // Gone because the run placed it itself before it died.
    if (platform::LookAt(output.target, Links::kNoFollow, target) &&
        target.identity == platform::FileIdentity{output.device, output.inode})
      return true;
    std::fprintf(stderr,
                 "zel: %s: the interrupted run of process %s changed the project, but its output "
                 "for %s is no longer at %s\n",
                 dir.c_str(), run.pid.c_str(), output.target.c_str(), output.staged.c_str());
    return false;
  }
  const bool regular = staged.kind == FileKind::kRegular;
  if (!regular || !platform::MoveIntoPlace(output.staged, output.target)) {
    // The system's error is asked for only when the move was tried; for another kind of file no
    // call has failed.
    const std::string why = regular ? Reason() : "it is not a regular file";
    std::fprintf(stderr,
                 "zel: %s: the interrupted run of process %s changed the project, but its output "
                 "could not be put in place at %s (%s); it is at %s\n",
                 dir.c_str(), run.pid.c_str(), output.target.c_str(), why.c_str(),
                 output.staged.c_str());
    return false;
  }
  // The rename is synced before SettleMarker removes the marker, so a crash in between cannot lose
  // the placed output together with its record.
  SyncDirectory(ParentOf(output.target));
  return true;
}

// What became of a marker: kDone, settled here or already gone; kLive, its lock is held and no
// commit line could be read; kCommitting, its lock is held and the commit line is there; kLater,
// the store's token could not be read. Only kCommitting makes WaitForRunsToSettle try again.
enum class Settled { kDone, kLive, kCommitting, kLater };

Settled SettleMarker(const std::string& dir, const std::string& name) {
  const std::string path = dir + "/" + name;
  File file;
  if (!file.Open(path, platform::FileMode::kReadNoFollow))
    return Settled::kDone;  // gone: settled by another process
  if (platform::TryLockFile(file) != platform::LockOutcome::kLocked) {
    // A live run that has reached its commit is placing its outputs (or
    // clearing them after a failed commit) and will be done in moments.
    // One that has not cannot have committed while another holds the lock.
    std::string text;
    const bool committing = file.ReadAll(text) && Parse(text).committing;
    return committing ? Settled::kCommitting : Settled::kLive;
  }
  // The lock is ours: the run that made the marker is over. Another process
  // may have settled it just before; then the path names another file, or none.
  std::string text;
  if (!SameFile(file, path) || !file.ReadAll(text)) return Settled::kDone;
  const Recorded run = Parse(text);
  bool committed = false;
  // A run that recorded no token counts as not committed, and the store need not be read for it.
  if (!run.token.empty()) {
    std::string found;
    // Returns before anything is touched: without the store's token there is no telling whether to
    // place the outputs or drop them, so marker and folders stay for a later command.
    if (!ReadCommittedRunToken(dir + "/" + kStandardBasisStore, found)) return Settled::kLater;
    committed = found == run.token;
  }
  // Folders still holding an output that could not be placed. If /out/s1/report.html fails,
  // /out/s1 is kept while the run's other folders go. The marker is removed all the same, so that
  // output is reported once and not tried again.
  std::set<std::string> keep;
  if (committed) {
    for (const Output& output : run.outputs)
      if (!PlaceOutput(dir, run, output)) keep.insert(ParentOf(output.staged));
  }
  for (const std::string& folder : run.folders)
    if (keep.count(folder) == 0) RemoveFolder(folder);
  // The marker goes last. Should this process die earlier, the next one settles it again, and
  // PlaceOutput recognises the outputs already placed by their identity.
  platform::RemoveFile(path);
  SyncDirectory(dir);
  return Settled::kDone;
}

bool IsMarkerName(const std::string& name) {
  return name.size() > kMarkerPrefix.size() &&
         name.compare(0, kMarkerPrefix.size(), kMarkerPrefix) == 0;
}

}  // namespace

std::vector<std::string> RunMarkerNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : FolderEntryNames(dir))
    if (IsMarkerName(name)) names.push_back(name);
  return names;
}

RunMarker::RunMarker(const std::string& dir) : dir_(dir) {
  FileStatus at;
  // With no directory the file stays closed, and the later calls do nothing but return status_.
  if (!platform::LookAt(dir, Links::kFollow, at) || at.kind != FileKind::kDirectory) return;
  const std::string prefix =
      dir + "/" + std::string(kMarkerPrefix) + std::to_string(platform::OwnProcessId()) + "-";
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts && !file_.is_open(); ++attempt) {
    const std::string suffix = RandomSuffix();
    if (suffix.empty()) break;
    const std::string path = prefix + suffix;
    if (!file_.Open(path, platform::FileMode::kCreatePrivateLog)) {
      // Only a name already taken is worth another suffix; any other error would meet the next
      // name as well.
      if (platform::LastErrorWasExists()) continue;
      break;
    }
    // Locked at once; a process that settled the empty file in the moment
    // between removed it, and this one starts again.
    if (platform::TryLockFile(file_) != platform::LockOutcome::kLocked || !SameFile(file_, path)) {
      file_.Close();
      continue;
    }
    path_ = path;
  }
  if (!file_.is_open()) {
    status_ = Status::Failure(StatusCode::kFailed,
                              dir + ": the run cannot be recorded in the project's directory (" +
                                  Reason() + "); nothing was changed");
    return;
  }
  {
    // Stored without the directory, the form in which RunMarkerNames lists markers and IsOwn looks
    // them up.
    std::lock_guard<std::mutex> lock(g_own_mutex);
    OwnMarkers().insert(TextOf(PathOf(path_).filename()));
  }
  status_ = Append({std::string(kHeader)});
  if (status_.ok) status_ = Append({"pid", std::to_string(platform::OwnProcessId())});
  // Set only once the header and pid lines are written, so folder lines come after them. The
  // recorder holds this object's address until the destructor clears it.
  if (status_.ok) SetStagingRecorder(&RunMarker::RecordFolder, this);
}

RunMarker::~RunMarker() {
  if (!file_.is_open()) return;
  // Order matters here. The recorder is cleared first, so no folder is reported to an object being
  // destroyed; the file is removed while its lock is still held, so no other process can settle
  // it; the name is forgotten last.
  SetStagingRecorder(nullptr, nullptr);
  platform::RemoveFile(path_);
  file_.Close();
  std::lock_guard<std::mutex> lock(g_own_mutex);
  OwnMarkers().erase(TextOf(PathOf(path_).filename()));
}

bool RunMarker::RecordFolder(void* marker, const std::string& folder) {
  return static_cast<RunMarker*>(marker)->Append({"folder", folder}).ok;
}

// Writes one line in a single call, for example "folder", a tab and the path. The first field is a
// fixed word and not empty, which the tab test relies on.
Status RunMarker::Append(const std::vector<std::string>& fields) {
  if (!file_.is_open()) return status_;
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += '\t';
    line += Escape(field);
  }
  line += '\n';
  if (file_.WriteAll(line)) return Status::Ok();
  return Status::Failure(StatusCode::kFailed, dir_ + ": the run cannot be recorded in " + path_ +
                                                  " (" + Reason() + "); nothing was changed");
}

Status RunMarker::SetToken(const std::string& token) { return Append({"token", token}); }

Status RunMarker::AddOutput(const std::string& staged_path, const std::string& target) {
  FileStatus staged;
  // The staged file is looked at only when there is a marker to record it in; its identity is
  // taken now, while it is still at its staged path.
  if (file_.is_open() && !platform::LookAt(staged_path, Links::kNoFollow, staged)) {
    return Status::Failure(StatusCode::kFailed, staged_path + " cannot be recorded (" + Reason() +
                                                    "); nothing was changed");
  }
  return Append({"output", staged_path, target, std::to_string(staged.identity.device),
                 std::to_string(staged.identity.index)});
}

Status RunMarker::MakeDurable() {
  if (!file_.is_open()) return status_;
  // The commit line is written before the flush, so that one flush covers it and the lines before
  // it; syncing the directory then makes the file's name last too.
  if (const Status marked = Append({"commit"}); !marked.ok) return marked;
  if (!file_.FlushData() || !SyncDirectory(dir_)) {
    return Status::Failure(StatusCode::kFailed, dir_ + ": the run's record " + path_ +
                                                    " cannot be written to disk (" + Reason() +
                                                    "); nothing was changed");
  }
  return Status::Ok();
}

void SettleEndedRuns(const std::string& dir) {
  // The outcome is ignored: a marker that is live or cannot be judged yet stays for a later call.
  for (const std::string& name : RunMarkerNames(dir))
    if (!IsOwn(name)) SettleMarker(dir, name);
}

void WaitForRunsToSettle(const std::string& dir, double wait_seconds) {
  // One deadline serves all the markers together, not each in turn; 0.5 seconds gives 500
  // milliseconds.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(wait_seconds * 1000));
  for (const std::string& name : RunMarkerNames(dir)) {
    if (IsOwn(name)) continue;
    // Settling comes first in the condition, so each marker of another run is tried at least once,
    // even after the deadline or an interrupt.
    while (SettleMarker(dir, name) == Settled::kCommitting && !Interrupted() &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace zu
