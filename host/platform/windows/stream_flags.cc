/*
 * Mode letters for fopen: binary, and not inherited by child processes.
 */
#include "host/platform/stream_flags.h"

namespace zu::platform {

const char* const kPrivateStreamFlags = "bN";

}  // namespace zu::platform
