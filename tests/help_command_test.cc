// zel --help and zel COMMAND --help: every command, argument and option is
// described, the global options also in each command's own help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using zel_test::RunZel;

// Runs the tool once and looks for each listed text in its standard output. The list is kept by
// hand, so a new command, argument or option is checked only once its text is added here.
TEST(HelpCommand, ToolHelpDescribesEveryCommandArgumentAndOption) {
  const zel_test::RunResult run = RunZel({"--help"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Each text is matched as a plain substring, in any order, but the run of spaces between the
  // columns must match exactly.
  for (const char* text :
       {// commands of commands, with their arguments
        "create the project stores in DIR from a project interchange file",
        "FILE TEXT REQUIRED          project interchange file, - for standard input",
        "write the project stores of DIR as JSON",
        "FILE TEXT REQUIRED          relocation database interchange file, - for standard input",
        "write the relocation database as JSON",
        // every option of every command
        "--cache-dir DIR", "--host-log FILE", "--plant", "--engr", "--retain-schedule",
        "--retain-constr-escalation", "--retain-engr-escalation", "NAME TEXT REQUIRED", "--project",
        "--from", "--to", "--units", "--user", "VOLTAGE FLOAT REQUIRED", "--money", "--manhours",
        "--capacity", "--civil-option", "--engineering-option"}) {
    // A missing text does not stop the loop, so one run reports all that are absent.
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

TEST(HelpCommand, EveryCommandsHelpDescribesTheGlobalOptions) {
  const std::vector<std::vector<std::string>> commands = {
      {"project"},  {"project", "import"}, {"project", "export"},
      {"relocdb"},  {"relocdb", "import"}, {"relocdb", "export"},
      {"relocate"}, {"locations"},         {"code"},
      {"currency"}, {"std-voltage"},       {"multipliers"},
      {"scale"}};
  // Taken by value because the list is const and --help is appended to each copy.
  for (std::vector<std::string> args : commands) {
    // Read before --help is appended, or every label would be "--help". For {"project", "import"}
    // it is "import", the same label as for {"relocdb", "import"}.
    const std::string command = args.back();
    args.push_back("--help");
    const zel_test::RunResult run = RunZel(args);
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    EXPECT_NE(run.out.find("Global options, accepted before or after the command:"),
              std::string::npos)
        << command;
    // The two literals join into one string, so a line break inside the description would fail the
    // match.
    EXPECT_NE(run.out.find("--cache-dir DIR             the installation's system cache "
                           "directory, which holds the relocation database ZEL"),
              std::string::npos)
        << command;
    EXPECT_NE(run.out.find("--host-log FILE             append one JSON line per host service "
                           "call"),
              std::string::npos)
        << command;
  }
}

}  // namespace
