// Calls of the C interface from several threads: each thread's projects end
// as the same calls one after another leave them, each thread keeps its own
// settings, last error and callbacks, and a call into a handle that is in a
// call (from a callback of that call, or from another thread) is refused
// with ZEL_BUSY and changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/reliability_support.h"
#include "support/test_support.h"
#include "zel/zel.h"

namespace zel_test {
namespace {

constexpr int kThreads = 8;
constexpr int kProjectsPerThread = 4;
// Each project's plant location: neighbours differ, so that a call that
// landed on another thread's project would show in its export.
constexpr const char* kPlants[] = {"GERMANY", "JAPAN - EAST", "BRAZIL", "UNITED KINGDOM",
                                   "CANADA - ONTARIO"};

std::string Take(char* text) {
  std::string copy = text ? text : "";
  zel_free(text);
  return copy;
}

std::string Export(const std::string& dir) {
  char* text = nullptr;
  const zel_status status = zel_project_export_without_history(dir.c_str(), &text);
  return status == ZEL_OK ? Take(text) : std::string("export failed: ") + zel_last_error();
}

// What one sequence of calls on one project gives; equal between a project
// worked on alone and one worked on among other threads.
struct Outcome {
  std::string failures;  // the calls that did not return ZEL_OK, with their messages
  std::string multipliers;
  std::string study;
  std::string summary;  // without the project's own directory
  std::string exported;
};

std::string WithoutDir(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find(dir)) != std::string::npos;)
    text.replace(at, dir.size(), "<dir>");
  return text;
}

// The calls each project gets: relocate, multipliers, scale, compare, a
// refused relocation, export.
int RunSequence(const std::string& dir, const std::string& cache, const std::string& plant,
                Outcome& out) {
  int calls = 0;
  const auto check = [&](const char* what, zel_status status, zel_status expected = ZEL_OK) {
    ++calls;
    if (status != expected) {
      out.failures +=
          std::string(what) + ": " + zel_status_string(status) + " " + zel_last_error() + "\n";
    }
  };
  zel_project* project = nullptr;
  check("open", zel_project_open(dir.c_str(), cache.c_str(), &project));
  if (!project) return calls;
  const std::string report = dir + ".report.txt";
  zel_relocation relocation = ZEL_RELOCATION_INIT;
  relocation.plant = plant.c_str();
  relocation.run.report_path = report.c_str();
  check("relocate", zel_relocate(project, &relocation, nullptr));
  char* summary = nullptr;
  check("summary", zel_last_run_summary(&summary));
  out.summary = WithoutDir(Take(summary), dir);

  zel_multipliers multipliers = ZEL_MULTIPLIERS_INIT;
  check("multipliers",
        zel_evaluate_multipliers(project, "JAPAN - EAST", plant.c_str(), &multipliers));
  char numbers[256];
  std::snprintf(numbers, sizeof numbers, "%.17g %.17g %.17g %.17g %.17g", multipliers.plcex_wrto_cb,
                multipliers.money_multiplier, multipliers.conv_rate_plcu_per_elcu,
                multipliers.manhour_multiplier, multipliers.productivity_multiplier);
  out.multipliers = numbers;

  zel_scaling scaling = ZEL_SCALING_INIT;
  scaling.money = 1.5;
  scaling.run.report_path = report.c_str();
  check("scale", zel_scale(project, &scaling, nullptr));

  char* study = nullptr;
  check("compare", zel_compare(project, nullptr, "money", "csv", &study));
  out.study = Take(study);

  // A failure's message is this thread's, whatever the others' calls said meanwhile.
  relocation.plant = "ATLANTIS";
  check("unknown location", zel_relocate(project, &relocation, nullptr), ZEL_UNKNOWN_LOCATION);
  if (std::string(zel_last_error()).find("ATLANTIS") == std::string::npos) {
    out.failures += std::string("last error not this thread's: ") + zel_last_error() + "\n";
  }
  zel_project_close(project);
  out.exported = Export(dir);
  ++calls;
  return calls;
}

// The status lines a thread's callback saw, and whether any came on another thread.
struct StatusSight {
  std::thread::id owner;
  int lines = 0;
  bool foreign = false;
};

void SeeStatus(int, int, const char*, void* context) {
  auto* sight = static_cast<StatusSight*>(context);
  ++sight->lines;
  if (std::this_thread::get_id() != sight->owner) sight->foreign = true;
}

// The system's messages of a run are not what these tests look at.
void Ignore(const char*, zel_message_kind, const char*, void*) {}

class ThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache_ = tmp_ / "cache";
    const std::string database = ReadFile(kSampleRelocDb);
    ASSERT_EQ(zel_relocdb_import(cache_.c_str(), database.data(), database.size(), "sample"),
              ZEL_OK)
        << zel_last_error();
    sample_ = ReadFile(kSampleProject);
  }
  void TearDown() override {
    zel_set_message_callback(nullptr, nullptr);
    zel_set_status_callback(nullptr, nullptr);
  }

  std::string NewProject(const std::string& name) {
    const std::string dir = tmp_ / name;
    EXPECT_EQ(zel_project_import(dir.c_str(), sample_.data(), sample_.size(), "sample"), ZEL_OK)
        << zel_last_error();
    return dir;
  }
  zel_project* Open(const std::string& dir) {
    zel_project* project = nullptr;
    EXPECT_EQ(zel_project_open(dir.c_str(), cache_.c_str(), &project), ZEL_OK) << zel_last_error();
    return project;
  }

  TempDir tmp_;
  std::string cache_, sample_;
};

TEST_F(ThreadsTest, EightThreadsOnTheirOwnProjectsEndAsOneThreadDoingTheSameCalls) {
  constexpr int kProjects = kThreads * kProjectsPerThread;
  const auto plant_of = [](int project) { return kPlants[project % std::size(kPlants)]; };

  // One thread, every project in turn.
  std::vector<Outcome> alone(kProjects);
  std::vector<std::string> alone_dirs;
  for (int p = 0; p < kProjects; ++p)
    alone_dirs.push_back(NewProject("alone-" + std::to_string(p)));
  zel_set_message_callback(Ignore, nullptr);
  const auto alone_start = std::chrono::steady_clock::now();
  for (int p = 0; p < kProjects; ++p) RunSequence(alone_dirs[p], cache_, plant_of(p), alone[p]);
  const std::chrono::duration<double> alone_time = std::chrono::steady_clock::now() - alone_start;
  for (int p = 0; p < kProjects; ++p) ASSERT_EQ(alone[p].failures, "") << "project " << p;

  // Eight threads, each with its own projects, callbacks and checks.
  std::vector<std::string> dirs;
  for (int p = 0; p < kProjects; ++p) dirs.push_back(NewProject("shared-" + std::to_string(p)));
  std::vector<Outcome> together(kProjects);
  std::vector<StatusSight> sights(kThreads);
  std::vector<int> calls(kThreads, 0);
  std::vector<std::thread> threads;
  const auto together_start = std::chrono::steady_clock::now();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      sights[t].owner = std::this_thread::get_id();
      zel_set_status_callback(SeeStatus, &sights[t]);
      zel_set_message_callback(Ignore, nullptr);
      for (int i = 0; i < kProjectsPerThread; ++i) {
        const int p = t * kProjectsPerThread + i;
        calls[t] += RunSequence(dirs[p], cache_, plant_of(p), together[p]);
      }
      zel_set_status_callback(nullptr, nullptr);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::chrono::duration<double> together_time =
      std::chrono::steady_clock::now() - together_start;

  int all_calls = 0;
  for (int t = 0; t < kThreads; ++t) {
    all_calls += calls[t];
    EXPECT_GT(sights[t].lines, 0) << "thread " << t << " saw none of its status lines";
    EXPECT_FALSE(sights[t].foreign) << "thread " << t << "'s callback ran on another thread";
  }
  EXPECT_GE(all_calls, 200);
  for (int p = 0; p < kProjects; ++p) {
    SCOPED_TRACE("project " + std::to_string(p));
    EXPECT_EQ(together[p].failures, "");
    EXPECT_EQ(together[p].exported, alone[p].exported);
    EXPECT_EQ(together[p].multipliers, alone[p].multipliers);
    EXPECT_EQ(together[p].study, alone[p].study);
    EXPECT_EQ(together[p].summary, alone[p].summary);
  }
  // The relocations did change the projects: the comparison is not of untouched copies.
  EXPECT_NE(alone[0].exported, Export(NewProject("untouched")));
  std::printf("threads: %d calls on %d projects: one thread %.2f s, %d threads %.2f s\n", all_calls,
              kProjects, alone_time.count(), kThreads, together_time.count());
}

// A callback of a running call that calls back into the library.
struct Nested {
  zel_project* running = nullptr;
  zel_project* other = nullptr;
  std::string import_dir;
  std::vector<zel_status> refused;
  std::vector<std::string> messages;
  bool allowed_answer = true;
};

void CallBackIn(int, int, const char*, void* context) {
  auto* nested = static_cast<Nested*>(context);
  if (!nested->refused.empty()) return;  // once is enough
  zel_relocation relocation = ZEL_RELOCATION_INIT;
  relocation.plant = "JAPAN - EAST";
  zel_scaling scaling = ZEL_SCALING_INIT;
  scaling.money = 3;
  char* text = nullptr;
  const char json[] = "{}";
  nested->refused = {
      zel_relocate(nested->running, &relocation, nullptr),
      zel_scale(nested->other, &scaling, nullptr),
      zel_project_import(nested->import_dir.c_str(), json, sizeof json - 1, "nested"),
      zel_project_export(nested->import_dir.c_str(), &text),
  };
  nested->messages.push_back(zel_last_error());
  // What a callback may call still answers.
  nested->allowed_answer = std::string(zel_version()) == ZEL_VERSION_STRING &&
                           std::string(zel_status_string(ZEL_BUSY)) == "ZEL_BUSY" &&
                           zel_last_run_summary(&text) == ZEL_OK;
  zel_free(text);
}

TEST_F(ThreadsTest, ACallFromInsideACallbackIsRefusedAndChangesNothing) {
  const std::string running_dir = NewProject("running");
  const std::string other_dir = NewProject("other");
  const std::string reference_dir = NewProject("reference");
  const std::string other_before = Export(other_dir);
  Nested nested;
  nested.running = Open(running_dir);
  nested.other = Open(other_dir);
  nested.import_dir = tmp_ / "imported";
  zel_set_status_callback(CallBackIn, &nested);

  zel_relocation relocation = ZEL_RELOCATION_INIT;
  relocation.plant = "GERMANY";
  const std::string report = tmp_ / "report.txt";
  relocation.run.report_path = report.c_str();
  ASSERT_EQ(zel_relocate(nested.running, &relocation, nullptr), ZEL_OK) << zel_last_error();
  zel_set_status_callback(nullptr, nullptr);

  EXPECT_EQ(nested.refused, (std::vector<zel_status>{ZEL_BUSY, ZEL_BUSY, ZEL_BUSY, ZEL_BUSY}));
  ASSERT_EQ(nested.messages.size(), 1u);
  EXPECT_NE(nested.messages[0].find("inside a callback"), std::string::npos) << nested.messages[0];
  EXPECT_TRUE(nested.allowed_answer);
  // The run is the plain relocation; the other project and the import's folder untouched.
  zel_project* reference = Open(reference_dir);
  ASSERT_EQ(zel_relocate(reference, &relocation, nullptr), ZEL_OK) << zel_last_error();
  zel_project_close(reference);
  EXPECT_EQ(Export(running_dir), Export(reference_dir));
  EXPECT_EQ(Export(other_dir), other_before);
  EXPECT_FALSE(std::filesystem::exists(nested.import_dir));
  // Refusals do not stick: the handles work again once the run is over.
  zel_scaling scaling = ZEL_SCALING_INIT;
  scaling.run.report_path = report.c_str();
  EXPECT_EQ(zel_scale(nested.other, &scaling, nullptr), ZEL_OK) << zel_last_error();
  zel_project_close(nested.running);
  zel_project_close(nested.other);
}

// A status callback that, during the run, has another thread call on the
// same handle and on another one.
struct FromAnotherThread {
  zel_project* running = nullptr;
  zel_project* other = nullptr;
  bool asked = false;
  zel_status same_handle = ZEL_OK;
  std::string same_handle_message;
  std::future<zel_status> other_handle;
};

void AskAnotherThread(int, int, const char*, void* context) {
  auto* test = static_cast<FromAnotherThread*>(context);
  if (test->asked) return;
  test->asked = true;
  std::thread([test] {
    zel_scaling scaling = ZEL_SCALING_INIT;
    scaling.money = 2;
    test->same_handle = zel_scale(test->running, &scaling, nullptr);
    test->same_handle_message = zel_last_error();
  }).join();  // answers at once: it does not wait for the running call
  // This one waits for the running call to end (a callback must not wait for it).
  test->other_handle = std::async(std::launch::async, [test] {
    zel_multipliers multipliers = ZEL_MULTIPLIERS_INIT;
    return zel_evaluate_multipliers(test->other, "JAPAN - EAST", "GERMANY", &multipliers);
  });
}

TEST_F(ThreadsTest, ACallOnAHandleInACallOnAnotherThreadIsRefusedAtOnce) {
  const std::string running_dir = NewProject("running");
  const std::string reference_dir = NewProject("reference");
  FromAnotherThread test;
  test.running = Open(running_dir);
  test.other = Open(NewProject("other"));
  zel_set_status_callback(AskAnotherThread, &test);
  zel_relocation relocation = ZEL_RELOCATION_INIT;
  relocation.plant = "GERMANY";
  const std::string report = tmp_ / "report.txt";
  relocation.run.report_path = report.c_str();
  ASSERT_EQ(zel_relocate(test.running, &relocation, nullptr), ZEL_OK) << zel_last_error();
  zel_set_status_callback(nullptr, nullptr);

  ASSERT_TRUE(test.asked);
  EXPECT_EQ(test.same_handle, ZEL_BUSY);
  EXPECT_NE(test.same_handle_message.find("in a call already"), std::string::npos)
      << test.same_handle_message;
  EXPECT_EQ(test.other_handle.get(), ZEL_OK);
  // The refused scaling changed nothing: the project is the plain relocation.
  zel_project* reference = Open(reference_dir);
  ASSERT_EQ(zel_relocate(reference, &relocation, nullptr), ZEL_OK) << zel_last_error();
  zel_project_close(reference);
  EXPECT_EQ(Export(running_dir), Export(reference_dir));
  zel_project_close(test.running);
  zel_project_close(test.other);
}

TEST_F(ThreadsTest, SettingsAndSummariesBelongToTheirThreadAndHandle) {
  const std::string dir = NewProject("project");
  zel_project* project = Open(dir);
  zel_relocation relocation = ZEL_RELOCATION_INIT;
  relocation.plant = "GERMANY";
  const std::string report = tmp_ / "report.txt";
  relocation.run.report_path = report.c_str();
  ASSERT_EQ(zel_relocate(project, &relocation, nullptr), ZEL_OK) << zel_last_error();
  char* text = nullptr;
  ASSERT_EQ(zel_last_run_summary(&text), ZEL_OK);
  const std::string mine = Take(text);
  EXPECT_NE(mine.find("GERMANY"), std::string::npos) << mine;

  // Another thread: the checks off there only, no summary of its own yet,
  // but the handle's summary is the handle's whichever thread asks.
  std::string theirs, handle_summary;
  zel_status unchecked = ZEL_OK;
  std::thread([&] {
    char* summary = nullptr;
    zel_last_run_summary(&summary);
    theirs = Take(summary);
    zel_project_last_run_summary(project, &summary);
    handle_summary = Take(summary);
    zel_set_host_checks(0);
    char code[16];
    unchecked = zel_location_code(cache_.c_str(), "Mars", code, sizeof code);
  }).join();
  EXPECT_EQ(theirs, "");
  EXPECT_EQ(handle_summary, mine);
  // Past the checks the system's own lookup answers; with them, the check does.
  EXPECT_EQ(unchecked, ZEL_NOT_FOUND);
  char code[16];
  EXPECT_EQ(zel_location_code(cache_.c_str(), "Mars", code, sizeof code), ZEL_UNKNOWN_LOCATION);
  zel_project_close(project);
}

}  // namespace
}  // namespace zel_test
