// The flags fopen appends to a mode for a file the tool writes: the file is
// not handed to programs started meanwhile, and its bytes are written as they
// are (a line ends in LF on both systems).
#pragma once

namespace zu::platform {

// "e" (close-on-exec) on POSIX; "bN" (binary, not inherited) on Windows.
extern const char* const kPrivateStreamFlags;

}  // namespace zu::platform
