#include "host/fault_switch.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace zu::fault {
namespace {

// 0 when the variable is missing or not a positive count.
long long Count(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long long count = std::strtoll(text, &end, 10);
  return (end != text && *end == '\0' && count > 0) ? count : 0;
}

struct Switches {
  long long abort_after = Count("ZEL_FAULT_ABORT_AFTER_COMMITS");
  long long fail_write = Count("ZEL_FAULT_FAIL_WRITE");
  long long attempted = 0;  // writes begun
  long long done = 0;       // writes that succeeded
};

Switches& State() {
  static Switches switches;
  return switches;
}

}  // namespace

bool FailThisWrite() {
  Switches& s = State();
  return ++s.attempted == s.fail_write;
}

void NoteWrite() {
  Switches& s = State();
  if (++s.done == s.abort_after) std::raise(SIGKILL);
}

}  // namespace zu::fault
