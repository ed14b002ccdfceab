/*
 * Switches the three standard streams to binary, so line ends and Ctrl+Z pass unchanged.
 */
#include "host/platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

namespace zu::platform {

void UseBinaryStandardStreams() {
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

}  // namespace zu::platform
