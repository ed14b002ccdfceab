// The lookup commands of the zel tool, run as a user would run them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/interchange.h"
#include "support/test_support.h"

namespace {

using zel_test::ReadFile;
using zel_test::RunZel;
using zel_test::TempDir;

// Two locations are enough for the lookups below: each "$$$___Country Data" key ends in the code
// its location maps to. GERMANY has no currency name on purpose, which gives the currency test a
// half-filled answer, and UNITED STATES comes first so that store order differs from alphabetical
// order.
constexpr const char* kRelocationDatabase = R"({"objects": {
  "###___Location Symbols": {"UNITED STATES": 66, "GERMANY": 36},
  "$$$___Country Data - 66": {"TCard_Currency Name": "US Dollar", "TCard_Currency Symbol": "USD"},
  "$$$___Country Data - 36": {"TCard_Currency Symbol": "EUR"}
}})";

class LookupCommandsTest : public ::testing::Test {
 protected:
  // A failed import stops here: a fatal assertion in SetUp keeps the test body from running
  // against an empty cache.
  void SetUp() override {
    const auto imported = zu::ImportObjectDatabase(cache_ / "ZEL", kRelocationDatabase, "fixture");
    ASSERT_TRUE(imported.ok) << imported.error;
  }
  // Puts the cache folder ahead of the command name, so a test passes only the command and its own
  // arguments.
  zel_test::RunResult Zel(std::vector<std::string> args) {
    args.insert(args.begin(), {"--cache-dir", cache_.path()});
    return RunZel(args);
  }

  // GoogleTest builds a new fixture object for each test, so no test sees another's database or
  // log.
  TempDir cache_;
};

TEST_F(LookupCommandsTest, LocationsInStoreOrder) {
  const auto run = Zel({"locations"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "UNITED STATES\nGERMANY\n");
}

TEST_F(LookupCommandsTest, LocationsWithoutDatabaseFails) {
  TempDir empty;
  // Goes to RunZel directly, since Zel would add the populated cache.
  const auto run = RunZel({"locations", "--cache-dir", empty.path()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zel: relocation database " + (empty / "ZEL") +
                         " does not exist (set --cache-dir to the folder that holds ZEL, or "
                         "import one with `zel relocdb import`)\n");
  // The library's own answer, past the tool's checks.
  const auto unchecked = RunZel({"--no-checks", "locations", "--cache-dir", empty.path()});
  EXPECT_EQ(unchecked.status, 1);
  EXPECT_EQ(unchecked.out, "");
  EXPECT_EQ(unchecked.err, "CODE ERROR - ERROR in ZEL_DetermineZelValues_RelocDB\n");
}

TEST_F(LookupCommandsTest, CodeOfKnownAndUnknownLocations) {
  // Lower case on purpose: the database holds GERMANY, so the match must ignore case.
  const auto known = Zel({"code", "germany"});
  EXPECT_EQ(known.status, 0);
  EXPECT_EQ(known.out, "36\n");
  const auto unknown = Zel({"code", "Mars"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "zel: 'Mars': no location of that name or ZEL code in the relocation "
            "database " +
                (cache_ / "ZEL") + "; `zel locations` lists them all\n");
  // Without the checks a failed lookup still exits 0 with a blank line; only the message on
  // stderr, with the name in upper case, tells it from success.
  const auto unchecked = Zel({"--no-checks", "code", "Mars"});
  EXPECT_EQ(unchecked.status, 0);
  EXPECT_EQ(unchecked.out, "\n");
  EXPECT_EQ(unchecked.err, "Unable to determine the country code for MARS in relocation DB\n");
}

TEST_F(LookupCommandsTest, CurrencyWithAndWithoutProject) {
  const auto found = Zel({"currency", "United States"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out, "US Dollar\tUSD\n");
  // The tab is printed even when the name is missing, so the symbol stays in the second column;
  // status 1 marks the incomplete answer.
  const auto partial = Zel({"currency", "GERMANY"});
  EXPECT_EQ(partial.status, 1);
  EXPECT_EQ(partial.out, "\tEUR\n");

  TempDir project;
  ASSERT_TRUE(zu::ImportProject(project.path(), R"({"project": "Demo"})", "fixture").ok);
  const auto withProject = Zel({"currency", "UNITED STATES", "--project", project.path()});
  EXPECT_EQ(withProject.status, 0);
  EXPECT_EQ(withProject.out, "US Dollar\tUSD\n");
  // An existing folder with no project imported into it: status 2 from the checks, but status 1
  // and a bare tab without them.
  TempDir noProject;
  const auto withoutProject = Zel({"currency", "UNITED STATES", "--project", noProject.path()});
  EXPECT_EQ(withoutProject.status, 2);
  EXPECT_EQ(withoutProject.out, "");
  const auto unchecked =
      Zel({"--no-checks", "currency", "UNITED STATES", "--project", noProject.path()});
  EXPECT_EQ(unchecked.status, 1);
  EXPECT_EQ(unchecked.out, "\t\n");
}

// The rows cover both frequency directions, both units, a user list with 12 in the second of its
// six fields, a value with no counterpart (0.5 comes back as it went in), and rounding to six
// significant digits (1.23456789 prints as 1.23457).
TEST_F(LookupCommandsTest, StdVoltage) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--from", "50", "--to", "60", "--units", "KV", "11"}, "13.8\n"},
      {{"--from", "60", "--to", "50", "--units", "V", "480"}, "415\n"},
      {{"--from", "50", "--to", "60", "--units", "KV", "--user", ",12,,,,", "12"}, "13.8\n"},
      {{"--from", "50", "--to", "60", "--units", "KV", "0.5"}, "0.5\n"},
      {{"--from", "60", "--to", "60", "--units", "KV", "1.23456789"}, "1.23457\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // The voltage stays last, so args.back() names the failing row.
    args.insert(args.begin(), "std-voltage");
    const auto run = Zel(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << args.back();
  }
}

// In turn: no name, no --units, a voltage that is not a number, and seven user values where six
// fields are accepted above. The second and fourth rows both end in "11", so a failure label alone
// does not tell them apart.
TEST_F(LookupCommandsTest, BadCommandLinesAreUsageErrors) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"code"},
           {"std-voltage", "--from", "50", "--to", "60", "11"},
           {"std-voltage", "--from", "50", "--to", "60", "--units", "KV", "eleven"},
           {"std-voltage", "--from", "50", "--to", "60", "--units", "KV", "--user", "1,2,3,4,5,6,7",
            "11"},
       }) {
    const auto run = Zel(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(LookupCommandsTest, HostLogRecordsTheMessages) {
  const std::string log = cache_ / "host.jsonl";
  // --no-checks lets the unknown name reach the lookup that prints the message.
  const auto run = Zel({"--no-checks", "--host-log", log, "code", "nowhere"});
  EXPECT_EQ(run.status, 0);
  // Compares the whole file, so exactly one record is allowed. The message's own newline is stored
  // as a backslash and an n; the real newline ends the record.
  EXPECT_EQ(ReadFile(log),
            "{\"call\":\"m_printf\",\"text\":\"Unable to determine the country code for NOWHERE in "
            "relocation DB\\n\"}\n");
}

}  // namespace
