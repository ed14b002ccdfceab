// Standard error as a terminal: whether the progress display may draw on it
// with ANSI escapes, and how wide it is.
#pragma once

namespace zu::platform {

// True when standard error is a terminal that takes ANSI escapes (on Windows
// a console, switched to process them; false when it cannot be).
bool StandardErrorTakesEscapes();

// The terminal's width in columns; 0 when it is not known.
int StandardErrorColumns();

// Makes the console show the UTF-8 the tool writes (Windows: the console's
// output code page; nothing to do on POSIX). Only the tool calls it: a host
// that loads the library keeps its own console.
void UseUtf8Console();

}  // namespace zu::platform
