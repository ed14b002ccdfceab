#include "cli/option_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/library_calls.h"

namespace zel_cli {
namespace {

constexpr const char* kBlanks = " \t";

// Other spellings of the choices the tool lists, each beside the tool's own.
constexpr struct {
  const char* other;
  const char* listed;
} kChoiceSpellings[] = {
    {"labor", "labour"},
};

void TrimBlanks(std::string& text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

int RefuseEmptyLocations(std::initializer_list<TextOption> options) {
  if (NoChecksOption()) return 0;
  for (const TextOption& option : options) {
    const bool given = option.given == nullptr || option.given->count() > 0;
    if (!given) continue;
    TrimBlanks(option.value);
    if (!option.value.empty()) continue;
    // An empty name would be taken for "keep the present location", or looked
    // up as a name no location can have.
    std::fprintf(stderr,
                 "zel: %s '': an empty location name; give a name as `zel locations` lists it "
                 "or a ZEL code\n",
                 option.name);
    return kUsageError;
  }
  return 0;
}

int RefuseNonFiniteNumbers(std::initializer_list<NumberOption> options) {
  if (NoChecksOption()) return 0;
  for (const NumberOption& option : options) {
    if (std::isfinite(option.value)) continue;
    std::fprintf(stderr, "zel: %s %g: not a finite number\n", option.name, option.value);
    return kUsageError;
  }
  return 0;
}

CLI::Transformer ChoiceSpellings() {
  std::vector<std::pair<std::string, std::string>> spellings;
  for (const auto& spelling : kChoiceSpellings)
    spellings.emplace_back(spelling.other, spelling.listed);
  CLI::Transformer transformer(spellings, CLI::ignore_case);
  // The choices stay the help's: the other spellings are not listed twice.
  transformer.description("");
  return transformer;
}

std::string WaitSecondsProblem(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  const bool number = !text.empty() && end != text.c_str() && *end == '\0';
  if (number && std::isfinite(seconds) && seconds >= 0) return "";
  return "'" + text + "' is not a number of seconds from 0 up";
}

}  // namespace zel_cli
