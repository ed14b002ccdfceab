// A run never changes the process's current directory: not as the host's
// status callback sees it during the run, not as another thread sees it at
// any moment of the run. The report still lands where `zel` puts it, with the
// same bytes, for an absolute, a relative and the default report path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/reliability_support.h"
#include "support/test_support.h"
#include "zel/zel.h"

namespace zel_test {
namespace {

namespace fs = std::filesystem;

std::string CurrentDir() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? buffer : "(getcwd failed)";
}

std::string WithoutDate(const std::string& report) {
  return std::regex_replace(report, std::regex("\n Date          \\| [^\n]*"), "");
}

// Every current directory the status callback saw, and how often it ran.
struct CallbackSight {
  std::mutex mutex;
  std::set<std::string> seen;
  int calls = 0;
};

void RecordCurrentDir(int, int, const char*, void* context) {
  auto* sight = static_cast<CallbackSight*>(context);
  const std::string dir = CurrentDir();
  std::lock_guard<std::mutex> lock(sight->mutex);
  sight->seen.insert(dir);
  ++sight->calls;
}

// A thread that reads the current directory without pause from before the
// call until after it: every directory it saw, and how many reads fell
// inside the call.
class CurrentDirWatcher {
 public:
  CurrentDirWatcher()
      : thread_([this] {
          while (!stop_) {
            const std::string dir = CurrentDir();
            const bool during = in_call_;
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.insert(dir);
            if (during) ++reads_during_call_;
          }
        }) {}
  ~CurrentDirWatcher() { Stop(); }

  template <typename Call>
  auto Around(Call call) {
    in_call_ = true;
    auto result = call();
    in_call_ = false;
    return result;
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const std::set<std::string>& seen() const { return seen_; }
  long reads_during_call() const { return reads_during_call_; }

 private:
  std::atomic<bool> stop_{false}, in_call_{false};
  std::mutex mutex_;
  std::set<std::string> seen_;
  long reads_during_call_ = 0;
  std::thread thread_;
};

enum class Run { kRelocate, kScale };

struct Case {
  const char* name;
  Run run;
  const char* report;  // as given to both; nullptr: the default name
};

const Case kCases[] = {
    {"relocate, absolute report", Run::kRelocate, "ABSOLUTE"},
    {"relocate, relative report", Run::kRelocate, "out/report.txt"},
    {"relocate, default report", Run::kRelocate, nullptr},
    {"scale, absolute report", Run::kScale, "ABSOLUTE"},
    {"scale, relative report", Run::kScale, "out/report.txt"},
    {"scale, default report", Run::kScale, nullptr},
};

class WorkingDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache_ = tmp_ / "cache";
    const std::string database = ReadFile(kSampleRelocDb);
    ASSERT_EQ(zel_relocdb_import(cache_.c_str(), database.data(), database.size(), "sample"),
              ZEL_OK)
        << zel_last_error();
  }
  void TearDown() override { zel_set_status_callback(nullptr, nullptr); }

  std::string NewProject(const std::string& name) {
    const std::string dir = tmp_ / name;
    const std::string text = ReadFile(kSampleProject);
    EXPECT_EQ(zel_project_import(dir.c_str(), text.data(), text.size(), "sample"), ZEL_OK)
        << zel_last_error();
    return dir;
  }

  TempDir tmp_;
  std::string cache_;
};

TEST_F(WorkingDirectoryTest, RunsLeaveTheCurrentDirectoryAndWriteTheToolsReport) {
  int index = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(index++);
    // Each side runs from a folder of its own, where a relative or default
    // report lands; the absolute report sits elsewhere.
    const std::string api_cwd = tmp_ / ("api-cwd-" + tag);
    const std::string tool_cwd = tmp_ / ("tool-cwd-" + tag);
    for (const std::string& dir : {api_cwd, tool_cwd}) fs::create_directories(dir + "/out");
    const bool absolute = c.report && std::string(c.report) == "ABSOLUTE";
    const std::string name = c.report ? c.report : "ZelReport.txt";
    const std::string api_report = absolute ? tmp_ / ("api-" + tag + ".txt") : api_cwd + "/" + name;
    const std::string tool_report =
        absolute ? tmp_ / ("tool-" + tag + ".txt") : tool_cwd + "/" + name;
    const std::string api_arg = absolute ? api_report : name;
    const std::string tool_arg = absolute ? tool_report : name;
    // A scale adds to the report there: both start from the same earlier text.
    if (c.run == Run::kScale) {
      WriteFile(api_report, "\nan earlier run's report");
      WriteFile(tool_report, "\nan earlier run's report");
    }

    const std::string tool_project = NewProject("tool-project-" + tag);
    std::vector<std::string> args = {"--cache-dir", cache_};
    if (c.run == Run::kRelocate) {
      args.insert(args.end(),
                  {"relocate", tool_project, "--plant", "GERMANY", "--engr", "UNITED KINGDOM"});
    } else {
      args.insert(args.end(), {"scale", tool_project, "--money", "1.2", "--manhours", "0.9",
                               "--capacity", "2"});
    }
    if (c.report) args.insert(args.end(), {"--report", tool_arg});
    const RunResult tool = RunZel(args, "", tool_cwd);
    ASSERT_EQ(tool.status, 0) << tool.err;

    const std::string api_project = NewProject("api-project-" + tag);
    zel_project* project = nullptr;
    ASSERT_EQ(zel_project_open(api_project.c_str(), cache_.c_str(), &project), ZEL_OK)
        << zel_last_error();
    ScopedCurrentDir in_api_cwd(api_cwd);
    const std::string start = CurrentDir();
    CallbackSight sight;
    zel_set_status_callback(RecordCurrentDir, &sight);
    CurrentDirWatcher watcher;
    const zel_status status = watcher.Around([&] {
      if (c.run == Run::kRelocate) {
        zel_relocation request = ZEL_RELOCATION_INIT;
        request.plant = "GERMANY";
        request.engineering = "UNITED KINGDOM";
        request.run.report_path = c.report ? api_arg.c_str() : nullptr;
        return zel_relocate(project, &request, nullptr);
      }
      zel_scaling request = ZEL_SCALING_INIT;
      request.money = 1.2;
      request.manhours = 0.9;
      request.capacity = 2;
      request.run.report_path = c.report ? api_arg.c_str() : nullptr;
      return zel_scale(project, &request, nullptr);
    });
    watcher.Stop();
    zel_set_status_callback(nullptr, nullptr);
    zel_project_close(project);
    ASSERT_EQ(status, ZEL_OK) << zel_last_error();

    EXPECT_GT(sight.calls, 0);
    EXPECT_EQ(sight.seen, std::set<std::string>{start});
    EXPECT_GT(watcher.reads_during_call(), 0);
    EXPECT_EQ(watcher.seen(), std::set<std::string>{start});
    EXPECT_EQ(CurrentDir(), start);

    const std::string written = ReadFile(api_report);
    EXPECT_GT(written.size(), 200u);
    EXPECT_EQ(WithoutDate(written), WithoutDate(ReadFile(tool_report)));
    // Nothing else is left where the run was called from: no report under
    // the default name beside a named one, no staging folder.
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(api_cwd))
      left.push_back(fs::relative(entry.path(), api_cwd).generic_string());
    std::vector<std::string> expected = {"out"};
    if (!absolute) expected.push_back(name);
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
  }
}

}  // namespace
}  // namespace zel_test
