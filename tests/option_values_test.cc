// Option values the tool cannot use are a bad command line: exit 2 with a
// message naming the option and the value, before anything is opened or
// changed, through the built tool on a copy of the sample project.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;

class OptionValuesTest : public zel_test::SampleProjectSuite {
 protected:
  void SetUp() override { FreshCopy(Project()); }
  std::string Project() const { return work_ / "project"; }
  // zel in the work folder (the default report lands there), on the suite's
  // database; "P" in args stands for the project.
  RunResult Zel(std::vector<std::string> args) const {
    for (std::string& arg : args) {
      if (arg == "P") arg = Project();
    }
    args.insert(args.begin(), {"--cache-dir", Cache()});
    return RunZel(args, "", work_.path());
  }
  std::string DatabaseExport() const { return Zel({"relocdb", "export"}).out; }

  TempDir work_;
};

TEST_F(OptionValuesTest, UnusableValuesAreRefusedBeforeAnythingChanges) {
  const std::string kEmptyName =
      "'': an empty location name; give a name as `zel locations` lists it or a ZEL code\n";
  const std::string kWait = "zel: --wait: '";
  const std::string kWaitEnd =
      "' is not a number of seconds from 0 up\nRun `zel --help` for more information.\n";
  const std::vector<std::string> scale = {"scale",      "P",   "--money",    "1.1",
                                          "--manhours", "1.2", "--capacity", "1.3"};
  const auto with = [](std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      // --wait: not finite, negative, not a number.
      {{"relocate", "P", "--plant", "GERMANY", "--wait", "nan"}, kWait + "nan" + kWaitEnd},
      {{"relocate", "P", "--plant", "GERMANY", "--wait", "inf"}, kWait + "inf" + kWaitEnd},
      {{"relocate", "P", "--plant", "GERMANY", "--wait", "-1"}, kWait + "-1" + kWaitEnd},
      {{"relocate", "P", "--plant", "GERMANY", "--wait", "1e400"}, kWait + "1e400" + kWaitEnd},
      {{"relocate", "P", "--plant", "GERMANY", "--wait", "10s"}, kWait + "10s" + kWaitEnd},
      {with(scale, {"--wait", "-inf"}), kWait + "-inf" + kWaitEnd},
      {{"project", "import", "P", zel_test::kSampleProject, "--wait", "NaN"},
       kWait + "NaN" + kWaitEnd},
      // Empty location names, which would pass for "keep the present one".
      {{"relocate", "P", "--plant", ""}, "zel: --plant " + kEmptyName},
      {{"relocate", "P", "--plant", "GERMANY", "--engr", ""}, "zel: --engr " + kEmptyName},
      {{"multipliers", "P", "--plant", "", "--engr", "GERMANY"}, "zel: --plant " + kEmptyName},
      {{"multipliers", "P", "--plant", "GERMANY", "--engr", ""}, "zel: --engr " + kEmptyName},
      {{"compare", "P", "--engr", ""}, "zel: --engr " + kEmptyName},
      {{"code", ""}, "zel: NAME " + kEmptyName},
      {{"currency", "", "--project", "P"}, "zel: NAME " + kEmptyName},
      // Numbers that must be finite.
      {{"scale", "P", "--money", "nan", "--manhours", "1", "--capacity", "1"},
       "zel: --money nan: not a finite number\n"},
      {{"scale", "P", "--money", "1", "--manhours", "inf", "--capacity", "1"},
       "zel: --manhours inf: not a finite number\n"},
      {{"scale", "P", "--money", "1", "--manhours", "1", "--capacity", "-inf"},
       "zel: --capacity -inf: not a finite number\n"},
      {{"std-voltage", "--from", "50", "--to", "60", "--units", "KV", "nan"},
       "zel: VOLTAGE nan: not a finite number\n"},
      // Choices that are not among the choices.
      {{"compare", "P", "--sort", "bogus"},
       "zel: --sort: bogus not in {name,code,currency,frequency,wire,money,manhours,"
       "productivity,engr-rate,labour,bulk,project}\nRun `zel --help` for more information.\n"},
      {{"compare", "P", "--format", "xml"},
       "zel: --format: xml not in {table,csv,json,xlsx}\nRun `zel --help` for more information.\n"},
      {{"relocdb", "check", "--format", "csv"},
       "zel: --format: csv not in {table,json}\nRun `zel --help` for more information.\n"},
  };
  const std::string project_before = zel_test::ExportOf(Project());
  const std::string database_before = DatabaseExport();
  ASSERT_FALSE(project_before.empty());
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " '" + arg + "'";
    SCOPED_TRACE("zel" + shown);
    const RunResult run = Zel(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(zel_test::ExportOf(Project()), project_before);
    EXPECT_EQ(DatabaseExport(), database_before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(work_.path())) {
      const std::string name = entry.path().filename().string();
      if (!zel_test::IsFolderLockFile(name)) left.push_back(name);
    }
    EXPECT_EQ(left, std::vector<std::string>{"project"}) << "a report or another file was written";
  }
}

// What works today still works: a wait of 0 or a fraction, a large wait,
// negative multipliers (the system sets them to 1 with its warning), and with
// --no-checks an empty name goes to the system as given.
TEST_F(OptionValuesTest, UsableValuesStillRun) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"relocate", "P", "--plant", "GERMANY", "--wait", "0", "--dry-run", "--quiet"}, 0},
      {{"relocate", "P", "--plant", "GERMANY", "--wait", "0.25", "--dry-run", "--quiet"}, 0},
      {{"relocate", "P", "--plant", "GERMANY", "--wait", "1e9", "--dry-run", "--quiet"}, 0},
      {{"scale", "P", "--money", "-1", "--manhours", "1", "--capacity", "1", "--dry-run",
        "--quiet"},
       0},
      {{"--no-checks", "code", ""}, 0},
      {{"--no-checks", "relocate", "P", "--plant", "", "--dry-run", "--quiet"}, 0},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " '" + arg + "'";
    SCOPED_TRACE("zel" + shown);
    const RunResult run = Zel(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
  }
}

}  // namespace
