// The one way the tool writes a file: staged in a private folder beside the
// target, renamed over it, nothing followed and nothing left behind.
#include "host/staged_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "host/path_text.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using zel_test::ReadFile;
using zel_test::TempDir;
using zel_test::WriteFile;

// Returning a set makes comparisons ignore listing order and cover the whole folder, so one
// leftover entry beside the target fails a test.
std::set<std::string> Names(const std::string& dir) {
  const std::vector<std::string> names = zu::FolderEntryNames(dir);
  return {names.begin(), names.end()};
}

// Makes a link to a file or folder, or says that none can be made here
// (Windows without the right to make links, Wine).
bool MakeLink(const std::string& target, const std::string& link) {
  // With an error code the filesystem calls report failure instead of throwing, so a system that
  // refuses links yields false and the caller can skip.
  std::error_code error;
  // Windows distinguishes links to folders from links to files, so the kind is chosen from what
  // the target is; the target must therefore exist first.
  if (fs::is_directory(zu::PathOf(target)))
    fs::create_directory_symlink(zu::PathOf(target), zu::PathOf(link), error);
  else
    fs::create_symlink(zu::PathOf(target), zu::PathOf(link), error);
  return !error;
}

TEST(StagedOutputTest, ThePlacedFileHoldsTheTextAndTheFolderIsGone) {
  TempDir dir;
  WriteFile(dir / "out.txt", "old");
  {
    zu::StagedOutput out("the table");
    ASSERT_TRUE(out.Prepare(dir / "out.txt").ok);
    // symlink_status does not follow links, so a link pointing at some folder would not pass as
    // the staging folder.
    ASSERT_TRUE(fs::is_directory(fs::symlink_status(zu::PathOf(out.folder()))));
#ifndef _WIN32
    // Windows has no mode bits: the folder takes the user's own folder's
    // security there.
    EXPECT_EQ(fs::status(out.folder()).permissions() & fs::perms::all, fs::perms::owner_all)
        << "nobody else may plant a file in the folder";
#endif
    EXPECT_EQ(ReadFile(dir / "out.txt"), "old") << "nothing is in place before Place";
    // Successive writes append: "new " and then "text" must read back as "new text" after the
    // block.
    ASSERT_TRUE(out.Write("new ").ok);
    ASSERT_TRUE(out.Write("text").ok);
    ASSERT_TRUE(out.Place().ok);
    EXPECT_TRUE(out.placed());
  }
  EXPECT_EQ(ReadFile(dir / "out.txt"), "new text");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out.txt"});
}

TEST(StagedOutputTest, WhatIsNotPlacedLeavesTheTargetAndNothingElse) {
  TempDir dir;
  WriteFile(dir / "out.txt", "old");
  {
    // The block ends without Place, so the destructor alone has to discard the half-written file
    // and its folder before the checks below.
    zu::StagedOutput out("the table");
    ASSERT_TRUE(out.Prepare(dir / "out.txt").ok);
    ASSERT_TRUE(out.Write("half").ok);
  }
  EXPECT_EQ(ReadFile(dir / "out.txt"), "old");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out.txt"});
}

TEST(StagedOutputTest, ALinkAtTheTargetIsReplacedAndItsTargetUntouched) {
  TempDir dir;
  WriteFile(dir / "elsewhere", "keep");
  if (!MakeLink(dir / "elsewhere", dir / "out.txt")) GTEST_SKIP() << "no links can be made here";
  zu::StagedOutput out("the report");
  ASSERT_TRUE(out.Prepare(dir / "out.txt").ok);
  ASSERT_TRUE(out.Write("report").ok);
  ASSERT_TRUE(out.Place().ok);
  // Reading out.txt gives "report" even if the text had gone through the link, so the link's
  // absence and the untouched "elsewhere" are checked as well.
  EXPECT_FALSE(fs::is_symlink(zu::PathOf(dir / "out.txt")));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "report");
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "keep");
}

TEST(StagedOutputTest, ADirectoryTargetIsRefusedNamingIt) {
  TempDir dir;
  fs::create_directory(dir / "out");
  zu::StagedOutput out("the review page");
  const zu::Status prepared = out.Prepare(dir / "out");
  EXPECT_FALSE(prepared.ok);
  EXPECT_EQ(prepared.error,
            "the review page " + (dir / "out") + " cannot be written: it is a directory");
  // The object is still alive here, so a refused Prepare must itself leave no staging folder,
  // without relying on the destructor.
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out"});
}

TEST(StagedOutputTest, AFolderOnlyGivesAPathForAStoreToBeBuiltIn) {
  TempDir dir;
  zu::StagedOutput out("the relocation database");
  ASSERT_TRUE(out.Prepare(dir / "ZEL", /*open_file=*/false).ok);
  // With open_file false only the path is handed out; the caller creates the file there, as the
  // next line does, before Place moves it.
  EXPECT_FALSE(fs::exists(out.staged_path()));
  WriteFile(out.staged_path(), "store");
  ASSERT_TRUE(out.Place().ok);
  EXPECT_EQ(ReadFile(dir / "ZEL"), "store");
  // Checked while the object still exists: Place removes the emptied folder itself.
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"ZEL"});
}

TEST(StagedOutputTest, StaleStagingIsRemovedButNothingElseOfThatName) {
  TempDir dir;
  std::string left_by_a_killed_run;
  {
    zu::StagedOutput killed("the report");
    ASSERT_TRUE(killed.Prepare(dir / "ZelReport.txt").ok);
    ASSERT_TRUE(killed.Write("half").ok);
    // The path is copied out because the object is gone by the time the folder is looked for.
    left_by_a_killed_run = killed.folder();
    // After Release the destructor leaves the folder on disk, which the assertion after the block
    // confirms.
    killed.Release();  // as a process killed before it placed the file
  }
  ASSERT_TRUE(fs::exists(left_by_a_killed_run));
  // Names that only look alike are the user's own.
  fs::create_directory(dir / ".ZelReport.txt.backup");
  // A matching name is not enough for removal: a plain file must survive.
  WriteFile(dir / ".ZelReport.txt.zel-abcdef", "a file, not a staging folder");
  fs::create_directory(dir / "target");
  const bool linked = MakeLink(dir / "target", dir / ".ZelReport.txt.zel-linked");
  zu::RemoveStaleStaging(dir / "ZelReport.txt");
  EXPECT_FALSE(fs::exists(left_by_a_killed_run));
  EXPECT_TRUE(fs::exists(dir / ".ZelReport.txt.backup"));
  EXPECT_TRUE(fs::exists(dir / ".ZelReport.txt.zel-abcdef"));
  if (linked) {
    // is_symlink examines the link itself, whereas exists would follow it to the folder.
    EXPECT_TRUE(fs::is_symlink(zu::PathOf(dir / ".ZelReport.txt.zel-linked")));
  }
  // The linked folder must survive too, so cleanup may not reach through the link.
  EXPECT_TRUE(fs::exists(dir / "target"));
}

}  // namespace
