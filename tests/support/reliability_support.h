// Helpers of the reliability suites: the shipped sample data in a temporary
// cache, project copies, exports, and zel processes that the test may kill.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/fault_switch.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "support/test_support.h"

// First statement of a test that sets a ZEL_FAULT_* variable: in a build
// without the fault switches they would not fire and the test would prove
// nothing, so it is skipped, saying why (scripts/test.sh builds them in).
#define ZEL_SKIP_WITHOUT_FAULT_SWITCHES()                                           \
  do {                                                                              \
    if (!zu::fault::kBuiltIn)                                                       \
      GTEST_SKIP() << "built without the fault switches (-DZEL_FAULT_SWITCHES=ON)"; \
  } while (0)

namespace zel_test {

inline const std::string kSampleRelocDb = std::string(ZEL_TEST_DATA_DIR) + "/relocdb.json";
inline const std::string kSampleProject = std::string(ZEL_TEST_DATA_DIR) + "/sample-project.json";

// Sets an environment variable for the scope (the zel processes started in it
// inherit it); the test process itself writes no store meanwhile.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    SetEnvironment(name, value);
  }
  ~ScopedEnv() {
    if (previous_)
      SetEnvironment(name_, *previous_);
    else
      UnsetEnvironment(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// The project in dir as `zel project export --no-history` writes it ("" when
// it fails): its contents, without the history's times of day.
inline std::string ExportOf(const std::string& dir) {
  const RunResult run = RunZel({"project", "export", dir, "--no-history"});
  return run.status == 0 ? run.out : "";
}

// Copies the project stores of from (no journals: a closed project) into to.
inline void CopyProject(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  // The old copy is removed first: MinGW's copy_file takes any two files for
  // the same one (Windows gives no inode numbers) and refuses to overwrite.
  for (const char* name : {"STD", "INDEXING.DAT"}) {
    fs::remove(fs::path(to) / name);
    fs::copy_file(fs::path(from) / name, fs::path(to) / name);
  }
}

// Starts zel with args in cwd, output discarded (standard error to err_path
// when one is given); the caller waits for it.
inline pid_t SpawnZel(const std::vector<std::string>& args, const std::string& cwd,
                      const std::string& err_path = "") {
  return StartProcess(ZEL_TOOL_PATH, args, cwd, err_path);
}

// Exit status as RunZel gives it: the code, or 128 + the signal.
inline int WaitStatus(pid_t pid) { return WaitProcess(pid); }

// Ends a zel SpawnZel started at once (SIGKILL, TerminateProcess).
inline void KillZel(pid_t pid) { KillProcess(pid); }

// The shipped relocation database in cache, and the sample project imported
// into project; fails the test when either import fails.
inline void ImportSampleData(const std::string& cache, const std::string& project) {
  const RunResult db = RunZel({"--cache-dir", cache, "relocdb", "import", kSampleRelocDb});
  ASSERT_EQ(db.status, 0) << db.err;
  const RunResult imported = RunZel({"project", "import", project, kSampleProject});
  ASSERT_EQ(imported.status, 0) << imported.err;
}

// A suite over the shipped sample data: the relocation database in a cache
// folder and the sample project imported once, with its export as it was.
// Tests take fresh copies of the project (FreshCopy) so they never share one.
class SampleProjectSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = new TempDir();
    ImportSampleData(Cache(), *data_ / "sample");
    original_ = new std::string(ExportOf(*data_ / "sample"));
  }
  static void TearDownTestSuite() {
    delete original_;
    original_ = nullptr;
    delete data_;
    data_ = nullptr;
  }
  static std::string Cache() { return *data_ / "cache"; }
  // A copy of the imported sample project at dir.
  static void FreshCopy(const std::string& dir) { CopyProject(*data_ / "sample", dir); }

  static inline TempDir* data_ = nullptr;
  static inline std::string* original_ = nullptr;  // the sample project's export
};

}  // namespace zel_test
