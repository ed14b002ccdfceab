/*
 * Does nothing, since POSIX streams have no text mode that rewrites line ends.
 */
#include "host/platform/standard_streams.h"

namespace zu::platform {

void UseBinaryStandardStreams() {}

}  // namespace zu::platform
