// zel help [COMMAND [SUBCOMMAND]]: the help of the tool or of one command,
// the same text as `zel COMMAND --help` prints.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/usage_errors.h"

namespace zel_cli {
namespace {

// The command that words name below tool, printed as its --help prints it;
// an unknown word is a bad command line.
int ShowHelp(const CLI::App& tool, const std::vector<std::string>& words) {
  const CLI::App* command = &tool;
  for (const std::string& word : words) {
    const CLI::App* found = nullptr;
    for (const CLI::App* sub : command->get_subcommands({})) {
      if (sub->get_name() == word) found = sub;
    }
    if (found == nullptr) {
      std::fputs(UnknownCommandMessage(*command, word).c_str(), stderr);
      return kUsageError;
    }
    command = found;
  }
  // Through the formatter itself: asked of a command, help() would show the
  // help of the command parsed, which is this one.
  const std::string text =
      command->get_formatter()->make_help(command, CommandPath(*command), CLI::AppFormatMode::All);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

const CommandRegistration help_command("99-help", [](CLI::App& app, int* status) {
  auto words = std::make_shared<std::vector<std::string>>();
  auto* cmd = app.add_subcommand("help",
                                 "show the help of the tool, or of COMMAND (and its "
                                 "SUBCOMMAND): the same as `zel COMMAND --help`");
  cmd->add_option("COMMAND", *words, "the command, then the command of a command")->expected(0, 2);
  const CLI::App* tool = &app;
  cmd->callback([tool, words, status] { *status = ShowHelp(*tool, *words); });
});

}  // namespace
}  // namespace zel_cli
