#include "host/platform/message_box.h"

#include <windows.h>

namespace zu {

bool DesktopMessageBoxes() { return true; }

// Task-modal: the box stops the host's windows of this thread, as the
// system's warnings do where it runs inside an estimating program.
bool ShowDesktopMessageBox(const char* text, const char* title, unsigned style) {
  return ::MessageBoxA(nullptr, text ? text : "", title ? title : "", style | MB_TASKMODAL) != 0;
}

}  // namespace zu
