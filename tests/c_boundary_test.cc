// What crosses the C interface when something inside the library goes wrong:
// a status with a message, never an exception, and the project as it was.
// The faults are forced with ZEL_FAULT_THROW_IN_RUN (host/fault_switch.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/fault_switch.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"
#include "zel/zel.h"

namespace zel_test {
namespace {

namespace fs = std::filesystem;

// Copies a string handed out by the C interface and releases the original with zel_free, so the
// caller must not touch the pointer afterwards. A null gives an empty string.
std::string Take(char* text) {
  std::string copy = text ? text : "";
  zel_free(text);
  return copy;
}

// Sets the fault switch for its scope.
class ThrowInRun {
 public:
  explicit ThrowInRun(const std::string& value) {
    zel_test::SetEnvironment("ZEL_FAULT_THROW_IN_RUN", value);
  }
  // Removes the variable instead of putting back an earlier value, so two of these must not nest:
  // the end of the inner scope would switch the fault off for the outer one too.
  ~ThrowInRun() { zel_test::UnsetEnvironment("ZEL_FAULT_THROW_IN_RUN"); }
};

// Gives each test its own imported database and project, so what a fault leaves behind in one test
// cannot reach the next. Tests take an export first and compare it with a later one to see whether
// the project changed.
class CBoundaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also keeps the test body from running. Without the switches the variable
    // forces no fault, and the expected statuses would not come.
    if (!zu::fault::kBuiltIn) GTEST_SKIP() << "a build without the fault switches";
    const std::string database = ReadFile(kSampleRelocDb);
    ASSERT_EQ(zel_relocdb_import(cache_.c_str(), database.data(), database.size(), "sample"),
              ZEL_OK)
        << zel_last_error();
    const std::string text = ReadFile(kSampleProject);
    ASSERT_EQ(zel_project_import(dir_.c_str(), text.data(), text.size(), "sample"), ZEL_OK)
        << zel_last_error();
  }

  // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. If the
  // export fails and text is still null, the result is an empty string.
  std::string Export() {
    char* text = nullptr;
    EXPECT_EQ(zel_project_export(dir_.c_str(), &text), ZEL_OK) << zel_last_error();
    return Take(text);
  }

  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order they are declared.
  TempDir tmp_;
  const std::string cache_ = tmp_ / "cache";
  const std::string dir_ = tmp_ / "project";
  const std::string report_ = tmp_ / "report.txt";
};

struct Fault {
  const char* name;
  const char* switch_value;
  zel_status status;
  // Only the start of the expected message, without the name of the call that the test puts before
  // it.
  const char* message;
};
// A fault at the run's first store write and at a later one, of each kind.
const Fault kFaults[] = {
    {"internal fault, first write", "1", ZEL_INTERNAL,
     "internal fault (fault switch ZEL_FAULT_THROW_IN_RUN: store write 1 threw)"},
    {"internal fault, a later write", "4", ZEL_INTERNAL,
     "internal fault (fault switch ZEL_FAULT_THROW_IN_RUN: store write 4 threw)"},
    {"no memory", "bad_alloc:2", ZEL_NO_MEMORY, "out of memory"},
};

TEST_F(CBoundaryTest, AFaultInARunIsAStatusWithAMessageAndChangesNothing) {
  const std::string before = Export();
  zel_project* project = nullptr;
  // One handle serves all the faults and the final good run, so each call also shows that the
  // handle survived the fault before it.
  ASSERT_EQ(zel_project_open(dir_.c_str(), cache_.c_str(), &project), ZEL_OK);
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    zel_relocation request = ZEL_RELOCATION_INIT;
    request.plant = "GERMANY";
    request.run.report_path = report_.c_str();
    zel_scaling scaling = ZEL_SCALING_INIT;
    scaling.money = 1.5;
    scaling.run.report_path = report_.c_str();
    zel_run_result result = ZEL_RUN_RESULT_INIT;
    {
      // The switch covers a single call. It is gone again before the exports below and is set anew
      // for the scaling.
      ThrowInRun fault_switch(fault.switch_value);
      EXPECT_EQ(zel_relocate(project, &request, &result), fault.status);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test:
      // the message must begin with the call's name and the fault's text, and may go on after
      // them.
      EXPECT_EQ(
          std::string(zel_last_error()).rfind(std::string("zel_relocate: ") + fault.message, 0), 0u)
          << zel_last_error();
    }
    {
      ThrowInRun fault_switch(fault.switch_value);
      EXPECT_EQ(zel_scale(project, &scaling, &result), fault.status);
      EXPECT_EQ(std::string(zel_last_error()).rfind(std::string("zel_scale: ") + fault.message, 0),
                0u)
          << zel_last_error();
    }
    // The export dates from before the first fault, so a change left by either call, or by an
    // earlier row of the table, shows here.
    EXPECT_EQ(Export(), before);
    // Both requests named this path, yet a failed run must leave no report there.
    EXPECT_FALSE(fs::exists(report_));
    EXPECT_EQ(result.committed, 0);
  }
  // The library is whole after the faults: the same run now succeeds.
  zel_relocation request = ZEL_RELOCATION_INIT;
  request.plant = "GERMANY";
  request.run.report_path = report_.c_str();
  zel_run_result result = ZEL_RUN_RESULT_INIT;
  EXPECT_EQ(zel_relocate(project, &request, &result), ZEL_OK) << zel_last_error();
  EXPECT_EQ(result.committed, 1);
  // Shows that a relocation does alter the export, without which the equal exports above would
  // prove nothing.
  EXPECT_NE(Export(), before);
  zel_project_close(project);
}

TEST_F(CBoundaryTest, TheToolSaysTheFaultAndExitsWithOne) {
  const std::string before = Export();
  RunResult run;
  {
    ThrowInRun fault_switch("1");
    // The tool runs while the variable is set in this process. Its error output is expected to
    // carry the C interface's message after its own "zel: " prefix.
    run = RunZel(
        {"--cache-dir", cache_, "relocate", dir_, "--plant", "GERMANY", "--report", report_});
  }
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("zel: zel_relocate: internal fault (fault switch"), std::string::npos)
      << run.err;
  EXPECT_EQ(Export(), before);
}

// Stands outside the fixture, so it also runs in builds that lack the fault switches.
TEST(StatusStringTest, EveryStatusHasItsName) {
  const std::pair<zel_status, const char*> names[] = {
      {ZEL_OK, "ZEL_OK"},
      {ZEL_BAD_ARGUMENT, "ZEL_BAD_ARGUMENT"},
      {ZEL_NO_DATABASE, "ZEL_NO_DATABASE"},
      {ZEL_NO_PROJECT, "ZEL_NO_PROJECT"},
      {ZEL_UNKNOWN_LOCATION, "ZEL_UNKNOWN_LOCATION"},
      {ZEL_REPORT_ERROR, "ZEL_REPORT_ERROR"},
      {ZEL_BUSY, "ZEL_BUSY"},
      {ZEL_RUN_FAILED, "ZEL_RUN_FAILED"},
      {ZEL_STRICT_STOP, "ZEL_STRICT_STOP"},
      {ZEL_WRITE_ERROR, "ZEL_WRITE_ERROR"},
      {ZEL_BAD_INPUT, "ZEL_BAD_INPUT"},
      {ZEL_NOT_FOUND, "ZEL_NOT_FOUND"},
      {ZEL_AFTER_COMMIT, "ZEL_AFTER_COMMIT"},
      {ZEL_DAMAGED, "ZEL_DAMAGED"},
      {ZEL_INTERNAL, "ZEL_INTERNAL"},
      {ZEL_NO_MEMORY, "ZEL_NO_MEMORY"},
  };
  for (const auto& [status, name] : names) EXPECT_STREQ(zel_status_string(status), name);
  // Numbers that are no status must still give a readable text, on both sides of the range.
  EXPECT_STREQ(zel_status_string(static_cast<zel_status>(16)), "unknown status");
  EXPECT_STREQ(zel_status_string(static_cast<zel_status>(-1)), "unknown status");
  // Compares the library's own answer with the macro this test was compiled with, so a header and
  // library that do not match fail here.
  EXPECT_STREQ(zel_version(), ZEL_VERSION_STRING);
}

}  // namespace
}  // namespace zel_test
