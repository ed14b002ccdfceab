#include "host/platform/message_box.h"

namespace zu {

bool DesktopMessageBoxes() { return false; }

bool ShowDesktopMessageBox(const char* /*text*/, const char* /*title*/, unsigned /*style*/) {
  return false;
}

}  // namespace zu
