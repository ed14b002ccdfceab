#include "api/relocdb_import.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/cache_dir_lock.h"
#include "host/interchange.h"
#include "host/object_snapshot.h"
#include "host/path_text.h"
#include "host/staged_output.h"
#include "host/store_file.h"
#include "relocdb/database_history.h"

namespace zel_api {

zu::Status ImportRelocationDatabase(const std::string& store_path, const std::string& json_text,
                                    const std::string& source) {
  std::unique_ptr<zu::CacheDirLock> held_lock;
  std::error_code missing;
  if (!std::filesystem::exists(zu::PathOf(store_path), missing))
    return zu::ImportObjectDatabase(store_path, json_text, source);

  const std::filesystem::path parent = zu::PathOf(store_path).parent_path();
  std::vector<zu::NamedObject> old_database, imported;
  {
    auto lock = std::make_unique<zu::CacheDirLock>(zu::TextOf(parent), store_path);
    if (!lock->held()) return lock->status();
    zu::RemoveEditLeftovers(store_path);
    if (!zu::LoadObjectDatabase(store_path, old_database).ok) {
      // A database that cannot be read has no history to keep: the import
      // replaces it as it would create it.
      lock.reset();
      return zu::ImportObjectDatabase(store_path, json_text, source);
    }
    held_lock = std::move(lock);
  }
  zu::StagedOutput staged("the relocation database");
  if (zu::Status prepared = staged.Prepare(store_path, /*open_file=*/false); !prepared.ok)
    return prepared;
  // The built store's connection goes before its folder does, whichever way
  // this ends: on Windows a file still open keeps its folder from removal.
  struct LetGoOfStaged {
    const zu::StagedOutput& staged;
    ~LetGoOfStaged() { zu::StoreFile::Forget(staged.staged_path()); }
  } let_go{staged};
  if (zu::Status built = zu::ImportObjectDatabase(staged.staged_path(), json_text, source);
      !built.ok)
    return built;
  if (zu::Status read = zu::LoadObjectDatabase(staged.staged_path(), imported); !read.ok)
    return read;
  const zu::Status recorded = zu::ReplaceObjectDatabase(
      store_path, zel_relocdb::RecordEdit(old_database, zel_relocdb::DataOf(imported),
                                          "relocdb import " + source));
  if (recorded.ok) return recorded;
  // Values the interchange import stores as they are but an edit refuses to
  // write (numbers that are not finite): the store the import built is put in
  // place as a first import would, without the history.
  std::fprintf(stderr,
               "zel: %s: the relocation database's history is not kept (%s); it is imported "
               "without it\n",
               source.c_str(), recorded.error.c_str());
  zu::StoreFile::Forget(staged.staged_path());
  zu::StoreFile::Forget(store_path);
  return staged.Place();
}

}  // namespace zel_api
