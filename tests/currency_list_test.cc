// The host's currency list "CURRENCY.DAT": a list that cannot be read is left
// as it was, one that cannot be written is said so once, no link beside it is
// followed, and without a chosen cache directory it is the user's own.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/services.h"
#include "host/store_file.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::ReadFile;
using zel_test::TempDir;
using zel_test::WriteFile;

class CurrencyListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto imported = zu::ImportProject(
        tmp_ / "project",
        R"({"records": {"2230": {"Currency Symbol": "EUR", "Currency Name": "Euro"}}})", "test");
    ASSERT_TRUE(imported.ok) << imported.error;
    std::filesystem::create_directories(Cache());
    zu::SetCacheDirOverride(Cache().c_str());
    ASSERT_TRUE(zu::SetCurrentProject(tmp_ / "project"));
  }
  void TearDown() override {
    zu::SetCacheDirOverride(nullptr);
    zu::StoreFile::CloseAll();
  }
  std::string Cache() const { return tmp_ / "cache"; }
  std::string List() const { return tmp_ / "cache/CURRENCY.DAT"; }
  int Append() {
    return CzuProject::FromDirectory(tmp_ / "project").AppendProjCurrencyToCurrencyDat();
  }

  TempDir tmp_;
};

TEST_F(CurrencyListTest, AListThatCannotBeReadIsLeftAsItWas) {
  static const struct {
    const char* name;
    std::function<void(const std::string& path)> make;
  } kCases[] = {
      {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
#ifndef _WIN32
      // Opened as a reader waits for a writer for ever. (Windows has no FIFO
      // in a folder.)
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
#endif
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(List());
    ASSERT_NO_FATAL_FAILURE(c.make(List()));
    const auto type = std::filesystem::symlink_status(List()).type();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Append(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "zel: " + List() +
                        " cannot be read (not a regular file); it is left as it was, without the "
                        "project's currency EUR\n");
    EXPECT_EQ(std::filesystem::symlink_status(List()).type(), type);
  }
  // A list that reads is extended as before.
  std::filesystem::remove_all(List());
  WriteFile(List(), "USD\tUS Dollar\nJPY\tYen\nGBP\tPound\n");
  EXPECT_EQ(Append(), 1);
  EXPECT_EQ(ReadFile(List()), "USD\tUS Dollar\nJPY\tYen\nGBP\tPound\nEUR\tEuro\n");
}

TEST_F(CurrencyListTest, NoLinkPlantedBesideTheListIsFollowedAndLeftoversGo) {
  // Links planted at the temporary names earlier versions used point at
  // another file: the list is written all the same (staged in a private
  // folder), the other file is untouched, and what a process that is gone
  // left is removed.
  const std::string victim = tmp_ / "victim";
  WriteFile(victim, "keep me\n");
  WriteFile(List(), "USD\tUS Dollar\n");
  const std::string own = List() + ".tmp" + std::to_string(zel_test::OwnProcessId());
  const pid_t gone = zel_test::StartProcess(ZEL_TOOL_PATH, {"--version"}, tmp_.path(), "");
  ASSERT_GT(gone, 0);
  zel_test::WaitProcess(gone);
  const std::string left = List() + ".tmp" + std::to_string(gone);
  // Where no link can be made (Windows without the right to, Wine), plain
  // files stand at those names: the leftover still goes.
  std::error_code error;
  std::filesystem::create_symlink(victim, own, error);
  if (error) {
    WriteFile(own, "planted\n");
    WriteFile(left, "left\n");
  } else {
    std::filesystem::create_symlink(victim, left);
  }
  EXPECT_EQ(Append(), 1);
  EXPECT_EQ(ReadFile(victim), "keep me\n");
  EXPECT_EQ(ReadFile(List()), "USD\tUS Dollar\nEUR\tEuro\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(left)));
  for (const auto& entry : std::filesystem::directory_iterator(tmp_ / "cache"))
    EXPECT_EQ(entry.path().filename().string().rfind(".CURRENCY.DAT.zel-", 0), std::string::npos)
        << entry.path();
}

TEST_F(CurrencyListTest, WithoutAChosenCacheDirTheListIsTheUsersOwn) {
  zu::SetCacheDirOverride(nullptr);
  zel_test::ScopedEnv no_env("ZEL_SYSTEM_CACHE_DIR", "");
  zel_test::ScopedEnv data_home(zel_test::kUserDataHome, tmp_ / "data");
  const std::string shipped = zu::SampleDataDir();
  const std::string shipped_list = shipped + "/CURRENCY.DAT";
  const bool shipped_had_list = std::filesystem::exists(shipped_list);
  EXPECT_EQ(Append(), 1);
  EXPECT_EQ(ReadFile(tmp_ / "data/zel/CURRENCY.DAT"), "EUR\tEuro\n");
#ifndef _WIN32
  // Windows has no mode bits: the folder takes the user's own folder's
  // security there.
  EXPECT_EQ(std::filesystem::status(tmp_ / "data/zel").permissions(),
            std::filesystem::perms::owner_all);
#endif
  EXPECT_EQ(std::filesystem::exists(shipped_list), shipped_had_list) << shipped_list;
}

TEST_F(CurrencyListTest, AListThatCannotBeWrittenIsSaidOnce) {
  // The cache directory cannot be made: its parent is a file (this holds for
  // root too, for whom permissions would not).
  WriteFile(tmp_ / "file", "");
  zu::SetCacheDirOverride((tmp_ / "file/cache").c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(Append(), 0);
  EXPECT_EQ(Append(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string expected = "zel: the currency list " +
                               zel_test::Joined(tmp_ / "file/cache", "CURRENCY.DAT") +
                               " cannot be written";
  ASSERT_NE(said.find(expected), std::string::npos) << said;
  EXPECT_EQ(said.find(expected, said.find(expected) + 1), std::string::npos) << said;
  EXPECT_NE(said.find("the project's currency EUR is not listed in it"), std::string::npos);
}

}  // namespace
