#include "host/own_cache_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/platform/user_settings.h"
#include "host/services.h"
#include "host/staged_output.h"
#include "host/system_constants.h"

namespace zu {
namespace {

namespace fs = std::filesystem;

// Makes dir and its missing parents, each private to the user as the XDG
// rules ask of folders made for a user's data.
bool MakePrivateDirectories(const std::string& dir, std::string& why) {
  std::string path;
  std::size_t from = 0;
  while (from <= dir.size()) {
    const std::size_t slash = dir.find('/', from);
    path = dir.substr(0, slash == std::string::npos ? dir.size() : slash);
    from = slash == std::string::npos ? dir.size() + 1 : slash + 1;
    if (path.empty()) continue;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      why = path + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    why = dir + ": not a directory";
    return false;
  }
  return true;
}

// Copies the file at from into the staged output, in full.
Status CopyInto(const std::string& from, StagedOutput& staged) {
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return Status::Failure(StatusCode::kFailed,
                           from + " cannot be read (" + std::strerror(errno) + ")");
  }
  char buffer[1 << 16];
  Status status = Status::Ok();
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      status = Status::Failure(StatusCode::kFailed,
                               from + " cannot be read (" + std::strerror(errno) + ")");
      break;
    }
    if (got == 0) break;
    status = staged.Write(std::string_view(buffer, static_cast<std::size_t>(got)));
    if (!status.ok) break;
  }
  ::close(fd);
  return status;
}

}  // namespace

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
  if (fs::exists(target, error) || error) return Status::Ok();
  const std::string shipped = std::string(SampleDataDir()) + "/" + kRelocationDatabaseName;
  if (!fs::exists(shipped, error)) return Status::Ok();
  StagedOutput copy("the copy of the relocation database");
  Status status = copy.Prepare(target);
  if (status.ok) status = CopyInto(shipped, copy);
  if (status.ok) status = copy.Place();
  if (!status.ok) return status;
  std::fprintf(stderr, "zel: using your own copy of the relocation database in %s\n", dir.c_str());
  std::fflush(stderr);
  return Status::Ok();
}

}  // namespace zu
