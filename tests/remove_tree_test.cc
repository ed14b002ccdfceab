// RemoveTree: the tree goes, what a link points at stays, and a store still
// open inside the tree does not keep the removal going round.
#include "host/remove_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "host/path_text.h"
#include "host/store_file.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using zel_test::TempDir;
using zel_test::WriteFile;

TEST(RemoveTreeTest, RemovesFilesAndFoldersButNotWhatALinkPointsAt) {
  TempDir tmp;
  const fs::path base = zu::PathOf(tmp.path());
  const fs::path tree = base / "tree", outside = base / "outside";
  fs::create_directories(tree / "a" / "b");
  fs::create_directories(outside);
  WriteFile((tree / "top.txt").string(), "top");
  WriteFile((tree / "a" / "b" / "deep.txt").string(), "deep");
  WriteFile((outside / "kept.txt").string(), "kept");
  std::error_code error;
  fs::create_directory_symlink(outside, tree / "a" / "link", error);
  const bool linked = !error;

  zu::RemoveTree(zu::TextOf(tree));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside / "kept.txt")) << (linked ? "followed the link" : "");
  // A path that is a file, or nothing, is no folder to walk.
  WriteFile((base / "file.txt").string(), "file");
  zu::RemoveTree(zu::TextOf(base / "file.txt"));
  EXPECT_FALSE(fs::exists(base / "file.txt"));
  zu::RemoveTree(zu::TextOf(base / "nothing"));
}

TEST(RemoveTreeTest, AStoreHeldOpenInsideEndsTheRemovalAllTheSame) {
  TempDir tmp;
  const fs::path tree = zu::PathOf(tmp.path()) / "scratch";
  fs::create_directories(tree);
  const std::string path = zu::TextOf(tree / "STD");
  {
    const auto store = zu::StoreFile::Open(path, /*create=*/true);
    ASSERT_TRUE(store);
    // Returns, whether the system lets an open file go (POSIX) or keeps it
    // until its handle closes (Windows).
    zu::RemoveTree(zu::TextOf(tree));
  }
  zu::StoreFile::Forget(path);
  zu::RemoveTree(zu::TextOf(tree));
  EXPECT_FALSE(fs::exists(tree));
}

}  // namespace
