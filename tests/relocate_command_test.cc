// zel relocate: the request it fills, its exit statuses and usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/system_constants.h"
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// Runs the relocate subcommand through RunZel and judges it by exit status, printed text, project
// records and the report file. Most tests call Import first and then Relocate, which puts the
// cache directory, the fixture's temporary directory, in front of the subcommand. A test that
// needs an altered project edits project_ before Import. A report left by one run is still there
// for the next, so checks for its absence depend on the order of calls.
class RelocateCommandTest : public RelocationFixture {
 protected:
  RunResult Relocate(std::vector<std::string> args) {
    std::vector<std::string> all = {"--cache-dir", tmp_.path(), "relocate"};
    all.insert(all.end(), args.begin(), args.end());
    return RunZel(all, "", tmp_.path());
  }
};

TEST_F(RelocateCommandTest, RelocatesTheProjectInDir) {
  Import();
  const RunResult run = Relocate({ProjectDir(), "--plant", "GERMANY", "--engr", "FRANCE"});
  EXPECT_EQ(run.status, 0) << run.err;
  // With start position 0, rfind can match only at the very beginning, so the result is 0 for a
  // matching first line and npos otherwise.
  EXPECT_EQ(run.out.rfind("zel: relocated " + ProjectDir() + "\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\n  plant location: -> GERMANY (36)\n"
                         "  engineering location: -> FRANCE (37)\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Record(kTCardRecord)["Currency Symbol"], "EUR");
  EXPECT_NE(Report().find("\n Plant Location GERMANY - ZEL Code | 36"
                          "\n Engineering Location FRANCE - ZEL Code | 37"),
            std::string::npos);
}

// A location not given is the retain sentinel.
TEST_F(RelocateCommandTest, MissingLocationsAreRetained) {
  Import();
  const RunResult both = Relocate({ProjectDir(), "--retain-schedule"});
  EXPECT_EQ(both.status, 0);
  EXPECT_NE(both.err.find("Selection made to retain original Plant and Engineering Location.\n "
                          "Relocation not executed."),
            std::string::npos)
      << both.err;
  // The status is 0 although nothing was relocated, so the absent report is the evidence. This has
  // to be checked before the next run, which does write one.
  EXPECT_FALSE(std::filesystem::exists(ReportPath()));

  // One given location is enough for the relocation to run; the plant location then appears in the
  // report under code 66.
  const RunResult engineeringOnly = Relocate({ProjectDir(), "--engr", "GERMANY"});
  EXPECT_EQ(engineeringOnly.status, 0);
  EXPECT_NE(Report().find("\n Plant Location _Original_  Retain Unrelocated - ZEL Code | 66"),
            std::string::npos);
}

TEST_F(RelocateCommandTest, ExitStatuses) {
  // The project is there but lacks a field, which gives status 1, unlike the missing directory
  // below.
  project_["records"]["2326"].erase("Country Base");
  Import();
  EXPECT_EQ(Relocate({ProjectDir(), "--plant", "GERMANY"}).status, 1);
  // A directory without a project: the tool's check, or the library's answer.
  EXPECT_EQ(Relocate({tmp_ / "nowhere", "--plant", "GERMANY"}).status, 2);
  // Same directory and options as the run before; --no-checks alone turns status 2 into 1. It goes
  // before the subcommand, so Relocate cannot be used here.
  EXPECT_EQ(RunZel({"--no-checks", "--cache-dir", tmp_.path(), "relocate", tmp_ / "nowhere",
                    "--plant", "GERMANY"},
                   "", tmp_.path())
                .status,
            1);

  // A bad command line changes nothing.
  std::filesystem::remove(ReportPath());

  // In order: no directory, an option without its value, an unknown option, and a second
  // positional argument.
  struct Usage {
    std::vector<std::string> args;
  } usages[] = {
      {{}}, {{ProjectDir(), "--plant"}}, {{ProjectDir(), "--bogus"}}, {{ProjectDir(), "extra"}}};
  for (const Usage& usage : usages) {
    const RunResult run = Relocate(usage.args);
    EXPECT_EQ(run.status, 2) << run.err;
  }
  // The report was removed before the loop, so one found here would come from a rejected command
  // line.
  EXPECT_FALSE(std::filesystem::exists(ReportPath()));
}

TEST_F(RelocateCommandTest, HelpNamesEveryOption) {
  const RunResult run = RunZel({"relocate", "--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"DIR", "--plant", "--engr", "--retain-schedule",
                             "--retain-constr-escalation", "--retain-engr-escalation"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace zel_test
