/*
 * Supplies the fopen suffix for close-on-exec, as in "we".
 */
#include "host/platform/stream_flags.h"

namespace zu::platform {

const char* const kPrivateStreamFlags = "e";

}  // namespace zu::platform
