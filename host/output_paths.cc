#include "host/output_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace zu {
namespace fs = std::filesystem;
namespace {

// What follows a store's name in the files that belong to it: SQLite's
// journals, WAL and shared-memory files and super-journals ("STD-mjXXXXXXXX"),
// and the staging of an import or an edit ("STD.import-PID", "ZEL.edit-PID").
constexpr std::string_view kSideFileMarks[] = {"-journal", "-wal",     "-shm",
                                               "-mj",      ".import-", ".edit-"};

// How a store and a store's journal begin: a file that begins so is one,
// whatever its name or the links that lead to it (a hard link to a project's
// store in another folder has no other mark).
struct Signature {
  std::string_view bytes;
  const char* what;
};
constexpr Signature kStoreSignatures[] = {
    {std::string_view("SQLite format 3\0", 16), "a store (an SQLite database)"},
    {std::string_view("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8), "a store's journal"},
};

// What the existing regular file at path is by its first bytes ("" when
// none of the signatures): read without blocking, links followed.
std::string StoreSignatureOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return "";
  char head[16] = {};
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  for (const Signature& signature : kStoreSignatures) {
    if (n >= static_cast<ssize_t>(signature.bytes.size()) &&
        std::string_view(head, signature.bytes.size()) == signature.bytes) {
      return signature.what;
    }
  }
  return "";
}

// What a file that is not a regular one is, by its type.
struct FileKind {
  mode_t type;
  const char* name;
};
constexpr FileKind kFileKinds[] = {{S_IFDIR, "a directory"},        {S_IFIFO, "a FIFO"},
                                   {S_IFCHR, "a character device"}, {S_IFBLK, "a block device"},
                                   {S_IFSOCK, "a socket"},          {S_IFLNK, "a link"}};

const char* KindOf(mode_t mode) {
  for (const FileKind& kind : kFileKinds) {
    if ((mode & S_IFMT) == kind.type) return kind.name;
  }
  return "not a regular file";
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsSideFileOf(const std::string& name, const std::string& store) {
  if (name.size() <= store.size() || name.compare(0, store.size(), store) != 0) return false;
  const std::string_view rest = std::string_view(name).substr(store.size());
  for (std::string_view mark : kSideFileMarks) {
    if (rest.starts_with(mark)) return true;
  }
  return false;
}

// Where a path lands: the file it names (links followed) and the directory
// entry the placing rename replaces.
struct Place {
  std::string absolute;  // absolute, lexically normal, as the rename is given it
  std::string name;      // the entry's name in its directory
  bool exists = false;
  struct stat file {};
  int error = 0;  // why the file could not be looked at, other than "it is not there"
  bool dir_known = false;
  struct stat dir {};
};

Place Locate(const std::string& path) {
  Place place;
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  place.absolute = error ? path : absolute.lexically_normal().string();
  const fs::path normal(place.absolute);
  place.name = normal.filename().string();
  const fs::path parent = normal.has_parent_path() ? normal.parent_path() : fs::path("/");
  if (::stat(place.absolute.c_str(), &place.file) == 0) {
    place.exists = true;
  } else if (errno != ENOENT) {
    place.error = errno;
  }
  place.dir_known = ::stat(parent.c_str(), &place.dir) == 0;
  return place;
}

// A guarded file, its directory and the files of its side that exist now.
struct Guard {
  const GuardedFile* file;
  Place place;
  std::vector<struct stat> side_files;  // the store itself among them
};

Guard Watch(const GuardedFile& guarded) {
  Guard guard{&guarded, Locate(guarded.path), {}};
  if (guard.place.exists) guard.side_files.push_back(guard.place.file);
  const std::string dir = fs::path(guard.place.absolute).parent_path().string();
  DIR* folder = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (!folder) return guard;
  while (const dirent* entry = ::readdir(folder)) {
    struct stat at {};
    if (IsSideFileOf(entry->d_name, guard.place.name) &&
        ::stat((dir + "/" + entry->d_name).c_str(), &at) == 0) {
      guard.side_files.push_back(at);
    }
  }
  ::closedir(folder);
  return guard;
}

std::string Refused(const OutputPath& output, const Place& place, const std::string& why) {
  return output.what + " " + place.absolute + " cannot be written: " + why;
}

// Why output (at place) may not be written over guard; "" when it may.
std::string Clash(const OutputPath& output, const Place& place, const Guard& guard) {
  const Place& store = guard.place;
  const std::string named = guard.file->what + " " + store.absolute;
  const bool same_dir = place.dir_known && store.dir_known && SameFile(place.dir, store.dir);
  if ((place.exists && store.exists && SameFile(place.file, store.file)) ||
      (same_dir && place.name == store.name) || place.absolute == store.absolute) {
    return Refused(output, place, "it is " + named);
  }
  bool side = same_dir && IsSideFileOf(place.name, store.name);
  for (const struct stat& file : guard.side_files) {
    side = side || (place.exists && SameFile(place.file, file));
  }
  return side ? Refused(output, place, "it is a journal or working file of " + named) : "";
}

bool SameOutput(const Place& a, const Place& b) {
  return a.absolute == b.absolute || (a.exists && b.exists && SameFile(a.file, b.file)) ||
         (a.dir_known && b.dir_known && SameFile(a.dir, b.dir) && a.name == b.name);
}

}  // namespace

Status CheckOutputPaths(const std::vector<OutputPath>& outputs,
                        const std::vector<GuardedFile>& guarded) {
  std::vector<Guard> guards;
  for (const GuardedFile& file : guarded) {
    if (!file.path.empty()) guards.push_back(Watch(file));
  }
  std::vector<Place> places;
  for (const OutputPath& output : outputs) {
    if (output.path.empty()) {
      return Status::Failure(StatusCode::kBadInput, output.what + ": the path is empty");
    }
    const Place place = Locate(output.path);
    std::string why;
    if (place.name.empty() || place.name == "." || place.name == "..") {
      why = Refused(output, place, "it names a directory, not a file");
    } else if (place.error) {
      why = output.what + " " + place.absolute + " cannot be looked at (" +
            std::strerror(place.error) + ")";
    } else if (place.exists && !S_ISREG(place.file.st_mode)) {
      why = Refused(output, place, std::string("it is ") + KindOf(place.file.st_mode));
    }
    for (const Guard& guard : guards) {
      if (why.empty()) why = Clash(output, place, guard);
    }
    if (why.empty() && place.exists) {
      const std::string store = StoreSignatureOf(place.absolute);
      if (!store.empty()) why = Refused(output, place, "it is " + store);
    }
    for (std::size_t i = 0; i < places.size() && why.empty(); ++i) {
      if (SameOutput(place, places[i])) {
        why = Refused(output, place,
                      "it is the same file as " + outputs[i].what + " " + places[i].absolute);
      }
    }
    if (!why.empty()) return Status::Failure(StatusCode::kBadInput, why);
    places.push_back(place);
  }
  return Status::Ok();
}

}  // namespace zu
