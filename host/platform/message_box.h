// A modal message box of the desktop, for a host that asked for the system's
// boxes to be shown (zel_set_message_boxes). Windows shows it with
// MessageBoxA; Linux has no desktop to show it on.
#pragma once

namespace zu {

// True where ShowDesktopMessageBox shows a box (Windows), false where it
// never does (Linux).
bool DesktopMessageBoxes();

// Shows text under title with the system's style (MB_OK, MB_ICONWARNING,
// MB_ICONERROR) and waits for the user to close it. False when no box was
// shown (none on this platform, or the desktop refused one): the caller then
// passes the message on as it would without boxes.
bool ShowDesktopMessageBox(const char* text, const char* title, unsigned style);

}  // namespace zu
