/*
 * Keeps the command setups in a function-local map, so registrations made by other files' static
 * constructors find it already built.
 */
#include "cli/command.h"

#include <map>

namespace zel_cli {

std::map<std::string, CommandSetup>& Registrations() {
  static std::map<std::string, CommandSetup> registrations;
  return registrations;
}

CommandRegistration::CommandRegistration(std::string order_key, CommandSetup setup) {
  // A repeated key is dropped: emplace keeps the first setup.
  Registrations().emplace(std::move(order_key), std::move(setup));
}

}  // namespace zel_cli
