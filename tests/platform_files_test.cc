// The host's file primitives (host/platform/): what a path is, exclusive
// creation that follows nothing, whole-file locks, atomic replacement and
// UTF-8 names. Written against std::filesystem only, so the same cases run
// on every system the host is built for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/path_text.h"
#include "host/platform/durable_file.h"
#include "host/platform/file_identity.h"
#include "host/platform/file_lock.h"
#include "host/platform/process_id.h"
#include "host/platform/system_error.h"
#include "host/staged_output.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace platform = zu::platform;
using platform::File;
using platform::FileKind;
using platform::FileMode;
using platform::FileStatus;
using platform::Links;
using zel_test::ReadFile;
using zel_test::TempDir;
using zel_test::WriteFile;

// Makes a symbolic link, or says why the system would not (Windows without
// the right to make links).
bool MakeLink(const std::string& target, const std::string& link) {
  // The overload taking an error_code reports failure without throwing, so a system that refuses
  // links gives false and the calling test can skip its link cases.
  std::error_code error;
  fs::create_symlink(zu::PathOf(target), zu::PathOf(link), error);
  return !error;
}

// Reports a failed look through EXPECT_TRUE and still returns, because the ASSERT macros work only
// in functions returning void. After such a failure the kind returned means nothing; the test has
// already failed by then.
FileKind KindAt(const std::string& path, Links links) {
  FileStatus status;
  EXPECT_TRUE(platform::LookAt(path, links, status)) << path << ": " << platform::LastErrorText();
  return status.kind;
}

// The link cases come last because GTEST_SKIP leaves the test at once: where no link can be made,
// the regular file, the folder and the missing path have still been checked.
TEST(PlatformFilesTest, LookAtTellsTheKindAndAMissingPathIsNotFound) {
  TempDir dir;
  WriteFile(dir / "file", "text");
  EXPECT_EQ(KindAt(dir / "file", Links::kNoFollow), FileKind::kRegular);
  EXPECT_EQ(KindAt(dir.path(), Links::kFollow), FileKind::kDirectory);
  FileStatus status;
  EXPECT_FALSE(platform::LookAt(dir / "missing", Links::kFollow, status));
  // Asked directly after the failing call, since it reads the last error and another call in
  // between could replace it.
  EXPECT_TRUE(platform::LastErrorWasNotFound()) << platform::LastErrorText();
  if (!MakeLink(dir / "file", dir / "link")) GTEST_SKIP() << "no links can be made here";
  EXPECT_EQ(KindAt(dir / "link", Links::kNoFollow), FileKind::kLink);
  EXPECT_EQ(KindAt(dir / "link", Links::kFollow), FileKind::kRegular);
}

TEST(PlatformFilesTest, IdentityIsTheFileNotThePath) {
  TempDir dir;
  WriteFile(dir / "a", "a");
  WriteFile(dir / "b", "b");
  // The statuses of both files are taken before the rename, so that afterwards the identity found
  // at path a can be held against the one b had.
  FileStatus a, b, a_again, open_a;
  ASSERT_TRUE(platform::LookAt(dir / "a", Links::kFollow, a));
  ASSERT_TRUE(platform::LookAt(dir / "b", Links::kFollow, b));
  EXPECT_NE(a.identity, b.identity);
  {
    // The inner scope ends this File's life before the rename below; replacing a file that is
    // still held open has its own test.
    File file;
    ASSERT_TRUE(file.Open(dir / "a", FileMode::kRead));
    ASSERT_TRUE(file.Status(open_a));
    EXPECT_EQ(open_a.identity, a.identity) << "the open file and its path are one file";
  }
  // Replaced by a rename, the path names the other file.
  ASSERT_TRUE(platform::MoveIntoPlace(dir / "b", dir / "a")) << platform::LastErrorText();
  ASSERT_TRUE(platform::LookAt(dir / "a", Links::kFollow, a_again));
  // The identity moved with the file: path a now answers with what path b answered before, and b
  // is gone.
  EXPECT_EQ(a_again.identity, b.identity);
  EXPECT_EQ(ReadFile(dir / "a"), "b");
  EXPECT_FALSE(fs::exists(zu::PathOf(dir / "b")));
}

// A file another holds open is replaced at once where the system renames
// with POSIX semantics (the holder keeps reading the old file); elsewhere
// (Windows on a volume without them, Wine) the replacement is refused after
// its wait, both files as they were, and goes through once the file is let
// go.
TEST(PlatformFilesTest, AFileHeldOpenIsReplacedOrLeftWhole) {
  TempDir dir;
  WriteFile(dir / "a", "a");
  WriteFile(dir / "b", "b");
  FileStatus b;
  ASSERT_TRUE(platform::LookAt(dir / "b", Links::kFollow, b));
  // The probe's answer picks the branch below, so the test holds the system to what it said about
  // itself. It is asked before any file is held.
  const bool replaces_open_files = platform::ReplacesFilesHeldOpen(dir.path());
  // The two entries are a and b.
  EXPECT_EQ(zu::FolderEntryNames(dir.path()).size(), 2u) << "the probe leaves nothing behind";
  File held;
  ASSERT_TRUE(held.Open(dir / "a", FileMode::kRead));
  // The result is kept and not asserted here, because either outcome can be right; it is judged
  // against the probe's answer once the holder has read its file.
  const bool moved = platform::MoveIntoPlace(dir / "b", dir / "a");
  std::string text;
  ASSERT_TRUE(held.ReadAll(text));
  EXPECT_EQ(text, "a") << "the holder reads the file it opened";
  if (replaces_open_files) {
    ASSERT_TRUE(moved) << platform::LastErrorText();
  } else {
    ASSERT_FALSE(moved) << "replaced a file held open where the system said it would not";
    // A refusal must not pass for a missing file, since both files are still there.
    EXPECT_FALSE(platform::LastErrorWasNotFound()) << platform::LastErrorText();
    EXPECT_EQ(ReadFile(dir / "a"), "a");
    EXPECT_EQ(ReadFile(dir / "b"), "b");
    // With the holder gone the same move has to succeed. Both branches therefore end in one state,
    // and the checks after them serve for both.
    held.Close();
    ASSERT_TRUE(platform::MoveIntoPlace(dir / "b", dir / "a")) << platform::LastErrorText();
  }
  FileStatus a_now;
  ASSERT_TRUE(platform::LookAt(dir / "a", Links::kFollow, a_now));
  EXPECT_EQ(a_now.identity, b.identity);
  EXPECT_EQ(ReadFile(dir / "a"), "b");
}

TEST(PlatformFilesTest, CreationIsExclusiveAndNeverWritesThroughALink) {
  TempDir dir;
  WriteFile(dir / "taken", "old");
  // One File object serves the whole test, so it also shows that an object can be opened again
  // after a refused Open and after Close.
  File file;
  EXPECT_FALSE(file.Open(dir / "taken", FileMode::kCreate));
  EXPECT_TRUE(platform::LastErrorWasExists()) << platform::LastErrorText();
  EXPECT_EQ(ReadFile(dir / "taken"), "old");

  ASSERT_TRUE(file.Open(dir / "new", FileMode::kCreate));
  ASSERT_TRUE(file.WriteAll("line 1\n"));
  // The second write must carry on where the first ended; the file is read back below as both
  // lines in order.
  ASSERT_TRUE(file.WriteAll("line 2\n"));
  ASSERT_TRUE(file.Flush());
  file.Close();
  EXPECT_EQ(ReadFile(dir / "new"), "line 1\nline 2\n");

  if (!MakeLink(dir / "taken", dir / "link")) GTEST_SKIP() << "no links can be made here";
  // Both creating modes meet a name already taken by a link. Going through the link would reach
  // the file "taken", whose text is checked once more at the end.
  for (const FileMode mode : {FileMode::kCreate, FileMode::kCreatePrivateLog})
    EXPECT_FALSE(file.Open(dir / "link", mode)) << "a link is never created through";
  for (const FileMode mode : {FileMode::kReadNoFollow, FileMode::kFlush})
    EXPECT_FALSE(file.Open(dir / "link", mode)) << "a link is never opened as its target";
  EXPECT_EQ(ReadFile(dir / "taken"), "old");
}

TEST(PlatformFilesTest, ReplacingALinkReplacesTheLinkNotItsTarget) {
  TempDir dir;
  WriteFile(dir / "elsewhere", "keep");
  WriteFile(dir / "staged", "new");
  // The name "target" is the link itself, the destination of the move; the file it points to is
  // "elsewhere".
  if (!MakeLink(dir / "elsewhere", dir / "target")) GTEST_SKIP() << "no links can be made here";
  ASSERT_TRUE(platform::MoveIntoPlace(dir / "staged", dir / "target"));
  // Looking without following is what makes this check count: a link left in place would also be
  // reported as a regular file if it were followed.
  EXPECT_EQ(KindAt(dir / "target", Links::kNoFollow), FileKind::kRegular);
  EXPECT_EQ(ReadFile(dir / "target"), "new");
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "keep");
}

TEST(PlatformFilesTest, AFileLockIsHeldAgainstEveryOtherOpeningUntilClosed) {
  TempDir dir;
  WriteFile(dir / "marker", "record\n");
  // Two openings in one process: a lock belonging to the process as a whole would let the second
  // try succeed, so kBusy below shows that it belongs to the opening.
  File holder, other;
  ASSERT_TRUE(holder.Open(dir / "marker", FileMode::kReadNoFollow));
  ASSERT_TRUE(other.Open(dir / "marker", FileMode::kReadNoFollow));
  ASSERT_EQ(platform::TryLockFile(holder), platform::LockOutcome::kLocked);
  EXPECT_EQ(platform::TryLockFile(other), platform::LockOutcome::kBusy);
  std::string text;
  ASSERT_TRUE(other.ReadAll(text)) << "the lock keeps nobody from reading the file";
  EXPECT_EQ(text, "record\n");
  // Closing is what gives the lock up; the other opening, refused a moment ago, then gets it
  // without being opened again.
  holder.Close();
  EXPECT_EQ(platform::TryLockFile(other), platform::LockOutcome::kLocked);
}

TEST(PlatformFilesTest, AFolderLockExcludesAnotherUntilClosed) {
  TempDir dir;
  platform::FolderLock first, second;
  ASSERT_TRUE(first.Open(dir.path())) << platform::LastErrorText();
  // Opening a folder for locking does not lock it, so both opens succeed and only the second
  // TryLock is turned away.
  ASSERT_TRUE(second.Open(dir.path())) << platform::LastErrorText();
  ASSERT_EQ(first.TryLock(), platform::LockOutcome::kLocked);
  EXPECT_EQ(second.TryLock(), platform::LockOutcome::kBusy);
  first.Close();
  EXPECT_EQ(second.TryLock(), platform::LockOutcome::kLocked);
  platform::FolderLock not_a_folder;
  WriteFile(dir / "file", "");
  // A regular file is refused at Open, before any lock is tried.
  EXPECT_FALSE(not_a_folder.Open(dir / "file"));
}

TEST(PlatformFilesTest, PrivateFoldersAreMadeOnceAndNamesKeepTheirUtf8) {
  TempDir dir;
  // The bytes are spelled out so that the source file's encoding cannot matter: the first name
  // holds a two-byte character, the second two three-byte ones. The list is in byte order, 'P'
  // (0x50) before 0xe9, which the sorted comparison at the end needs.
  const std::vector<std::string> names = {"Projekt M\xc3\xbcller", "\xe9\xa1\xb9\xe7\x9b\xae"};
  for (const std::string& name : names) {
    const std::string folder = dir / name;
    EXPECT_EQ(platform::MakePrivateFolder(folder), platform::MadeFolder::kMade) << name;
    // A second call on the same path reports kExists, which lets a caller tell a folder it made
    // from one it found.
    EXPECT_EQ(platform::MakePrivateFolder(folder), platform::MadeFolder::kExists) << name;
    File file;
    ASSERT_TRUE(file.Open(folder + "/STD", FileMode::kCreate)) << platform::LastErrorText();
    ASSERT_TRUE(file.WriteAll(name));
    file.Close();
    // Text to path and back must give the same bytes. The next check reaches the file through
    // std::filesystem, so a name garbled the same way in both directions would still be noticed.
    EXPECT_EQ(zu::TextOf(zu::PathOf(folder)), folder);
    EXPECT_TRUE(fs::is_regular_file(zu::PathOf(folder) / "STD")) << name;
    EXPECT_EQ(zu::FolderEntryNames(folder), std::vector<std::string>{"STD"});
  }
  std::vector<std::string> listed = zu::FolderEntryNames(dir.path());
  // A directory is listed in no promised order, so the names are sorted before they are compared.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, names);
}

TEST(PlatformFilesTest, ThisProcessIsNeverGone) {
  EXPECT_GT(platform::OwnProcessId(), 0);
  // A process asking about its own id is the one case whose answer is certain, since it is running
  // while it asks.
  EXPECT_FALSE(platform::ProcessIsGone(platform::OwnProcessId()));
}

}  // namespace
