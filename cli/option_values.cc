#include "cli/option_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/command.h"
#include "cli/library_calls.h"

namespace zel_cli {

int RefuseEmptyLocations(std::initializer_list<TextOption> options) {
  if (NoChecksOption()) return 0;
  for (const TextOption& option : options) {
    const bool given = option.given == nullptr || option.given->count() > 0;
    if (!given || !option.value.empty()) continue;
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

std::string WaitSecondsProblem(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  const bool number = !text.empty() && end != text.c_str() && *end == '\0';
  if (number && std::isfinite(seconds) && seconds >= 0) return "";
  return "'" + text + "' is not a number of seconds from 0 up";
}

}  // namespace zel_cli
