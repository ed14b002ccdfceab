/*
 * Deletes a path in two passes: the walk removes whatever is not a folder and collects the
 * folders, which then go in reverse. Errors are swallowed, so the caller is not told of leftovers.
 */
#include "host/remove_tree.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "host/path_text.h"

namespace zu {

namespace fs = std::filesystem;

void RemoveTree(const std::string& path) {
  const fs::path root = PathOf(path);
  std::error_code error;
  // symlink_status does not follow links, so a root that links to a folder is itself removed and
  // its target stays.
  if (fs::symlink_status(root, error).type() != fs::file_type::directory) {
    fs::remove(root, error);
    return;
  }
  // Files as they are met, folders once emptied, deepest first.
  std::vector<fs::path> folders;
  fs::recursive_directory_iterator entry(root, error), end;
  while (!error && entry != end) {
    std::error_code kind_error;
    if (entry->symlink_status(kind_error).type() == fs::file_type::directory) {
      folders.push_back(entry->path());
    } else {
      std::error_code ignored;
      fs::remove(entry->path(), ignored);
    }
    entry.increment(error);
  }
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    std::error_code ignored;
    fs::remove(*folder, ignored);
  }
  fs::remove(root, error);
}

}  // namespace zu
