// Why the last failed call of this platform layer failed, on this thread.
//
// Every function of host/platform/ that reports failure by its result leaves
// the reason here (errno on POSIX; the thread's saved GetLastError on
// Windows) until the next platform call fails. Read it at once, before
// anything else of the layer runs.
#pragma once

#include <string>

namespace zu::platform {

// The reason as a message text ("No such file or directory").
std::string LastErrorText();

// The text of a system error code that another library reported (SQLite's
// sqlite3_system_errno): an errno value on POSIX, a GetLastError code on
// Windows.
std::string SystemErrorText(int code);
// The code that SystemErrorText reads as an I/O error of the device (EIO;
// ERROR_IO_DEVICE on Windows), for a failure the fault switches make.
int IoErrorCode();

// The reasons callers act on: the path was not there, a part of it that
// should be a folder is not one, or a file or folder of that name already
// was.
bool LastErrorWasNotFound();
bool LastErrorWasNotFolder();
bool LastErrorWasExists();

}  // namespace zu::platform
