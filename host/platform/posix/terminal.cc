/*
 * Asks the system whether standard error is a terminal and how wide it is.
 */
#include "host/platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace zu::platform {

bool StandardErrorTakesEscapes() { return isatty(STDERR_FILENO); }

int StandardErrorColumns() {
  winsize size{};
  // A terminal whose size was never set reports 0 columns.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 0;
}

void UseUtf8Console() {}

}  // namespace zu::platform
