// The tool's standard input, output and error carry bytes as they are: a
// line ends in LF on both systems, so that what the tool prints, and an
// export piped into a file, are the same bytes on Windows as on Linux.
#pragma once

namespace zu::platform {

// Windows: the C runtime's streams 0, 1 and 2 switched out of text mode (no
// LF to CRLF on output, no CRLF to LF on input); nothing to do on POSIX. Only
// the tool calls it: a host that loads the library keeps its own streams.
void UseBinaryStandardStreams();

}  // namespace zu::platform
