#include "host/output_paths.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/path_text.h"
#include "host/platform/durable_file.h"
#include "host/platform/file_identity.h"
#include "host/platform/system_error.h"
#include "host/staged_output.h"

namespace zu {
namespace fs = std::filesystem;
using platform::FileKind;
using platform::FileStatus;
using platform::Links;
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
  platform::File file;
  if (!file.Open(path, platform::FileMode::kRead)) return "";
  char head[16] = {};
  const long long n = file.ReadAt(head, sizeof head, 0);
  for (const Signature& signature : kStoreSignatures) {
    if (n >= static_cast<long long>(signature.bytes.size()) &&
        std::string_view(head, signature.bytes.size()) == signature.bytes) {
      return signature.what;
    }
  }
  return "";
}

// What a file that is not a regular one is, by its type.
struct KindName {
  FileKind kind;
  const char* name;
};
constexpr KindName kKindNames[] = {{FileKind::kDirectory, "a directory"},
                                   {FileKind::kFifo, "a FIFO"},
                                   {FileKind::kCharDevice, "a character device"},
                                   {FileKind::kBlockDevice, "a block device"},
                                   {FileKind::kSocket, "a socket"},
                                   {FileKind::kLink, "a link"}};

const char* KindOf(FileKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "not a regular file";
}

bool SameFile(const FileStatus& a, const FileStatus& b) { return a.identity == b.identity; }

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
  FileStatus file;
  std::string error;  // why the file could not be looked at, other than "it is not there"
  bool dir_known = false;
  FileStatus dir;
};

Place Locate(const std::string& path) {
  Place place;
  std::error_code error;
  const fs::path absolute = fs::absolute(PathOf(path), error);
  place.absolute = error ? path : TextOf(absolute.lexically_normal());
  const fs::path normal = PathOf(place.absolute);
  place.name = TextOf(normal.filename());
  const fs::path parent = normal.has_parent_path() ? normal.parent_path() : fs::path("/");
  if (platform::LookAt(place.absolute, Links::kFollow, place.file)) {
    place.exists = true;
  } else if (!platform::LastErrorWasNotFound()) {
    place.error = platform::LastErrorText();
  }
  place.dir_known = platform::LookAt(TextOf(parent), Links::kFollow, place.dir);
  return place;
}

// A guarded file, its directory and the files of its side that exist now.
struct Guard {
  const GuardedFile* file;
  Place place;
  std::vector<FileStatus> side_files;  // the store itself among them
};

Guard Watch(const GuardedFile& guarded) {
  Guard guard{&guarded, Locate(guarded.path), {}};
  if (guard.place.exists) guard.side_files.push_back(guard.place.file);
  const std::string dir = TextOf(PathOf(guard.place.absolute).parent_path());
  for (const std::string& name : FolderEntryNames(dir.empty() ? "/" : dir)) {
    FileStatus at;
    if (IsSideFileOf(name, guard.place.name) &&
        platform::LookAt(dir + "/" + name, Links::kFollow, at)) {
      guard.side_files.push_back(at);
    }
  }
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
  for (const FileStatus& file : guard.side_files) {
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
    } else if (!place.error.empty()) {
      why = output.what + " " + place.absolute + " cannot be looked at (" + place.error + ")";
    } else if (place.exists && place.file.kind != FileKind::kRegular) {
      why = Refused(output, place, std::string("it is ") + KindOf(place.file.kind));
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
