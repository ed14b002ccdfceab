/*
 * Settles which folder the relocation database is written to and seeds it with the shipped copy.
 * WritableCacheDir comes first, since it makes the user's own folder that MakeOwnDatabaseCopy then
 * stages its file for. Both leave a chosen cache directory alone: the first only reports its name,
 * the second copies nothing.
 */
#include "host/own_cache_dir.h"

#include <cstdio>
#include <filesystem>

#include "host/path_text.h"
#include "host/platform/durable_file.h"
#include "host/platform/file_identity.h"
#include "host/platform/system_error.h"
#include "host/platform/user_settings.h"
#include "host/services.h"
#include "host/staged_output.h"
#include "host/system_constants.h"

namespace zu {
namespace {

namespace fs = std::filesystem;

// Makes dir and its missing parents, each private to the user as the XDG
// rules ask of folders made for a user's data. The root ("/", "C:\\") is
// never made.
bool MakePrivateDirectories(const std::string& dir, std::string& why) {
  const fs::path whole = PathOf(dir);
  // The path grows from the root one part at a time, so parents come before children:
  // "/home/u/zel" tries "/home", "/home/u" and then "/home/u/zel".
  fs::path path = whole.root_path();
  for (const fs::path& part : whole.relative_path()) {
    // A trailing slash gives an empty last part, which names no further folder.
    if (part.empty()) continue;
    path /= part;
    const std::string text = TextOf(path);
    if (platform::MakePrivateFolder(text) == platform::MadeFolder::kFailed) {
      why = text + ": " + platform::LastErrorText();
      return false;
    }
  }
  platform::FileStatus info;
  // The loop stops only on kFailed, so an entry that already existed may be something other than a
  // folder. Links are followed, so a link to a directory passes.
  if (!platform::LookAt(dir, platform::Links::kFollow, info) ||
      info.kind != platform::FileKind::kDirectory) {
    why = dir + ": not a directory";
    return false;
  }
  return true;
}

// Copies the file at from into the staged output, in full.
Status CopyInto(const std::string& from, StagedOutput& staged) {
  platform::File file;
  if (!file.Open(from, platform::FileMode::kRead)) {
    return Status::Failure(StatusCode::kFailed,
                           from + " cannot be read (" + platform::LastErrorText() + ")");
  }
  char buffer[1 << 16];
  unsigned long long offset = 0;
  for (;;) {
    const long long got = file.ReadAt(buffer, sizeof buffer, offset);
    if (got < 0) {
      return Status::Failure(StatusCode::kFailed,
                             from + " cannot be read (" + platform::LastErrorText() + ")");
    }
    if (got == 0) return Status::Ok();
    // The offset moves by the count really read, so short reads lose nothing. With full reads,
    // 150000 bytes arrive as 65536, 65536 and 18928, and the next read returns 0 and ends the
    // loop.
    offset += static_cast<unsigned long long>(got);
    const Status status = staged.Write(std::string_view(buffer, static_cast<std::size_t>(got)));
    if (!status.ok) return status;
  }
}

}  // namespace

// The per-user folder itself (OwnCacheDir, host/services.h) is chosen by the
// platform's settings; only making it and copying into it is done here.
Status WritableCacheDir(std::string& dir) {
  if (CacheDirIsGiven()) {
    char given[kTextSize] = {};
    UVERegGetInstallDir("SystemCacheDir", given, sizeof given);
    dir = given;
    return Status::Ok();
  }
  dir = OwnCacheDir();
  if (dir.empty()) {
    return Status::Failure(StatusCode::kFailed,
                           std::string("no folder of your own for the relocation database: ") +
                               platform::OwnDataFolderMissing() + " (choose one with --cache-dir)");
  }
  std::string why;
  if (!MakePrivateDirectories(dir, why)) {
    return Status::Failure(StatusCode::kFailed,
                           "your own folder for the relocation database cannot be made (" + why +
                               "); choose one with --cache-dir");
  }
  return Status::Ok();
}

Status MakeOwnDatabaseCopy(const std::string& dir) {
  if (CacheDirIsGiven()) return Status::Ok();
  const std::string target = dir + "/" + kRelocationDatabaseName;
  std::error_code error;
  // An existing database is kept, so earlier edits are not overwritten by the shipped one.
  if (fs::exists(PathOf(target), error) || error) return Status::Ok();
  const std::string shipped = std::string(SampleDataDir()) + "/" + kRelocationDatabaseName;
  if (!fs::exists(PathOf(shipped), error)) return Status::Ok();
  StagedOutput copy("the copy of the relocation database");
  Status status = copy.Prepare(target);
  if (status.ok) status = CopyInto(shipped, copy);
  // Each step runs only if the one before succeeded, so a copy that broke off is not placed.
  if (status.ok) status = copy.Place();
  if (!status.ok) return status;
  std::fprintf(stderr, "zel: using your own copy of the relocation database in %s\n", dir.c_str());
  std::fflush(stderr);
  return Status::Ok();
}

}  // namespace zu
