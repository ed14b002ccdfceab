// The man page (docs/zel.1) and the bash completion (packaging/zel.bash) know
// every command and option that the built tool's own help lists, so that
// neither falls behind when a command or an option is added.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/environment.h"
#include "support/test_support.h"

namespace {

using zel_test::RunZel;

const std::string kSourceDir = std::string(ZEL_TEST_DATA_DIR) + "/..";

// The commands as the help writes them: "relocate", "project import", ...
std::vector<std::string> Commands() {
  const zel_test::RunResult run = RunZel({"--help"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> commands;
  std::istringstream lines(run.out.substr(run.out.find("\nSubcommands:\n") + 1));
  std::string line, parent;
  std::getline(lines, line);  // "Subcommands:"
  while (std::getline(lines, line)) {
    static const std::regex kCommand("^[a-z][a-z-]*$");
    static const std::regex kSubcommand("^  ([a-z][a-z-]*)$");
    std::smatch match;
    if (std::regex_match(line, kCommand)) {
      parent = line;
      commands.push_back(line);
    } else if (std::regex_match(line, match, kSubcommand) && !parent.empty()) {
      if (commands.back() == parent) commands.pop_back();  // a group, not a command
      commands.push_back(parent + " " + match[1].str());
    }
  }
  return commands;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The options that `zel COMMAND --help` (or `zel --help`) describes, without
// the -h,--help that every help has.
std::set<std::string> HelpOptions(const std::string& command, bool globals) {
  std::vector<std::string> args = Words(command);
  args.push_back("--help");
  const zel_test::RunResult run = RunZel(args);
  EXPECT_EQ(run.status, 0) << command << ": " << run.err;
  std::string text = run.out;
  const std::size_t global_part = text.find("Global options");
  if (!globals && global_part != std::string::npos) text.resize(global_part);
  if (command.empty()) text.resize(text.find("\nSubcommands:\n"));
  std::set<std::string> options;
  // "--name", or "-x,--name" for an option with a short form too.
  static const std::regex kOption("^ {2,}(?:-[a-z],)?(--[a-z][a-z-]*)");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, kOption) && match[1] != "--help") {
      options.insert(match[1].str());
    }
  }
  return options;
}

// What roff makes of an option or a command: every '-' escaped.
std::string Roff(const std::string& text) {
  std::string escaped;
  for (char c : text) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  return escaped;
}

// The text of the man page's section for a heading: from the heading (the
// whole of it, or followed by a blank or a quote) to the next heading.
std::string ManSection(const std::string& page, const std::string& heading) {
  std::size_t start = std::string::npos;
  for (const char* end : {"\n", " ", "\""}) {
    start = std::min(start, page.find(heading + end));
  }
  if (start == std::string::npos) return "";
  const std::size_t end = page.find("\n.S", start + heading.size());
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(ToolDocsTest, TheHelpListsTheCommandsThisSuiteReads) {
  // Guards the parsing above: a change of the help's layout must not leave
  // the checks below with nothing to check.
  const std::vector<std::string> commands = Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "relocate"), commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), "project import"), commands.end());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "project"), commands.end());
  EXPECT_EQ(HelpOptions("relocate", false).count("--plant"), 1u);
  EXPECT_EQ(HelpOptions("", false).count("--cache-dir"), 1u);
  EXPECT_EQ(HelpOptions("relocate", false).count("--cache-dir"), 0u);
}

TEST(ToolDocsTest, TheManPageDescribesEveryCommandAndOption) {
  const std::string page = zel_test::ReadFile(kSourceDir + "/docs/zel.1");
  ASSERT_FALSE(page.empty());
  const std::string globals = ManSection(page, ".SH GLOBAL OPTIONS");
  for (const std::string& option : HelpOptions("", false)) {
    EXPECT_NE(globals.find(Roff(option)), std::string::npos) << option;
  }
  for (const std::string& command : Commands()) {
    const std::string section = ManSection(page, ".SS \"zel " + Roff(command));
    EXPECT_FALSE(section.empty()) << "no section for zel " << command;
    for (const std::string& option : HelpOptions(command, false)) {
      EXPECT_NE(section.find(Roff(option)), std::string::npos) << command << " " << option;
    }
  }
  for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n"}) {
    EXPECT_NE(ManSection(page, ".SH EXIT STATUS").find(status), std::string::npos) << status;
  }
}

// What the completion offers for the words typed so far (the last one is
// being completed), with bash itself.
std::set<std::string> Completions(const std::vector<std::string>& words) {
  std::string script = "source '" + kSourceDir + "/packaging/zel.bash'; COMP_WORDS=(zel";
  for (const std::string& word : words) script += " '" + word + "'";
  script += "); COMP_CWORD=" + std::to_string(words.size()) +
            "; _zel; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const zel_test::TempDir tmp;
  zel_test::WriteFile(tmp / "complete.sh", script);
  std::FILE* pipe = popen(("bash --norc --noprofile '" + (tmp / "complete.sh") + "'").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 4096> buffer{};
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  if (pipe) {
    EXPECT_EQ(pclose(pipe), 0) << script;
  }
  std::set<std::string> offered;
  for (const std::string& word : Words(out)) offered.insert(word);
  return offered;
}

TEST(ToolDocsTest, TheCompletionOffersEveryCommandAndOption) {
#ifdef _WIN32
  GTEST_SKIP() << "the bash completion ships in the Linux packages only";
#endif
  std::set<std::string> top_level;
  for (const std::string& command : Commands()) top_level.insert(Words(command).front());
  EXPECT_EQ(Completions({""}), top_level);

  std::set<std::string> globals = HelpOptions("", false);
  globals.insert("--help");
  EXPECT_EQ(Completions({"--"}), globals);

  for (const std::string& command : Commands()) {
    std::vector<std::string> words = Words(command);
    std::set<std::string> expected = HelpOptions(command, true);
    expected.insert({"--help", "--version"});
    words.push_back("--");
    EXPECT_EQ(Completions(words), expected) << command;
  }
  EXPECT_EQ(Completions({"project", ""}), (std::set<std::string>{"export", "import"}));
  EXPECT_EQ(Completions({"compare", "x", "--format", ""}),
            (std::set<std::string>{"csv", "json", "table", "xlsx"}));
}

TEST(ToolDocsTest, TheCompletionOffersTheDatabasesLocations) {
#ifdef _WIN32
  GTEST_SKIP() << "the bash completion ships in the Linux packages only";
#endif
  // The names come from the zel on PATH and the cache directory on the line.
  const zel_test::TempDir tmp;
  ASSERT_EQ(RunZel({"--cache-dir", tmp.path(), "relocdb", "import",
                    std::string(ZEL_TEST_DATA_DIR) + "/relocdb.json"})
                .status,
            0);
  const std::string tool_dir =
      std::string(ZEL_TOOL_PATH).substr(0, std::string(ZEL_TOOL_PATH).rfind('/'));
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  zel_test::SetEnvironment("PATH", tool_dir + ":" + path);
  const std::set<std::string> offered =
      Completions({"--cache-dir", tmp.path(), "relocate", "p", "--plant", "germ"});
  zel_test::SetEnvironment("PATH", path);
  EXPECT_EQ(offered, (std::set<std::string>{"GERMANY"}));
}

}  // namespace
