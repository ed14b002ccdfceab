// The host's currency list "CURRENCY.DAT": a list that cannot be read is left
// as it was, and the list's temporary file is never written through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/services.h"
#include "host/store_file.h"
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
      // Opened as a reader waits for a writer for ever.
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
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

TEST_F(CurrencyListTest, TheTemporaryFileNeverFollowsALink) {
  // A link planted at the temporary's name points at another file: the list
  // is written all the same, and the other file is untouched.
  const std::string victim = tmp_ / "victim";
  WriteFile(victim, "keep me\n");
  WriteFile(List(), "USD\tUS Dollar\n");
  const std::string temporary = List() + ".tmp" + std::to_string(getpid());
  std::filesystem::create_symlink(victim, temporary);
  EXPECT_EQ(Append(), 1);
  EXPECT_EQ(ReadFile(victim), "keep me\n");
  EXPECT_EQ(ReadFile(List()), "USD\tUS Dollar\nEUR\tEuro\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
}

}  // namespace
