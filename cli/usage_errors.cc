#include "cli/usage_errors.h"

#include <vector>

#include "host/nearest_names.h"

namespace zel_cli {
namespace {

// " (did you mean NAME?)" for the name nearest to word, "" when none is near.
std::string Suggestion(const std::string& word, const std::vector<std::string>& names) {
  const std::vector<std::string> nearest = zu::NearestNames(word, names, 1);
  return nearest.empty() ? "" : " (did you mean " + nearest.front() + "?)";
}

// The command whose arguments were being read: the last one parsed.
const CLI::App& ParsedCommand(const CLI::App& app) {
  const CLI::App* command = &app;
  while (!command->get_subcommands().empty()) command = command->get_subcommands().front();
  return *command;
}

// Every option spelling the command takes, its own and those of the commands
// above it (the global options are accepted after a command too).
std::vector<std::string> OptionSpellings(const CLI::App& command) {
  std::vector<std::string> spellings;
  for (const CLI::App* level = &command; level != nullptr; level = level->get_parent()) {
    for (const CLI::Option* option : level->get_options()) {
      for (const std::string& name : option->get_lnames()) spellings.push_back("--" + name);
      for (const std::string& name : option->get_snames()) spellings.push_back("-" + name);
    }
  }
  return spellings;
}

bool IsOptionLike(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

}  // namespace

std::string CommandPath(const CLI::App& command) {
  if (command.get_parent() == nullptr) return command.get_name();
  return CommandPath(*command.get_parent()) + " " + command.get_name();
}

std::string UnknownCommandMessage(const CLI::App& parent, const std::string& word) {
  std::vector<std::string> names;
  for (const CLI::App* command : parent.get_subcommands({})) names.push_back(command->get_name());
  const std::string suggestion = Suggestion(word, names);
  if (parent.get_parent() == nullptr) {
    return "zel: unknown command '" + word + "'" + suggestion +
           "; `zel --help` lists the commands\n";
  }
  const std::string path = CommandPath(parent);
  return "zel: unknown command '" + word + "' for `" + path + "`" + suggestion + "; `" + path +
         " --help` lists its commands\n";
}

std::string UnexpectedArgumentMessage(const CLI::App& app) {
  const CLI::App& command = ParsedCommand(app);
  const std::string path = CommandPath(command);
  const std::vector<std::string> left = app.remaining(true);
  for (const std::string& word : left) {
    if (!IsOptionLike(word)) continue;
    // "--plnt=GERMANY" is the option --plnt.
    const std::string option = word.substr(0, word.find('='));
    return "zel: " + option + ": unknown option for `" + path + "`" +
           Suggestion(option, OptionSpellings(command)) + "; `" + path +
           " --help` lists its options\n";
  }
  const std::string word = left.empty() ? "" : left.front();
  if (!command.get_subcommands({}).empty()) return UnknownCommandMessage(command, word);
  return "zel: '" + word + "': unexpected argument for `" + path + "`; `" + path +
         " --help` lists its arguments and options\n";
}

}  // namespace zel_cli
