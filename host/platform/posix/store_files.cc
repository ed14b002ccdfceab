/*
 * Does nothing: on POSIX, open descriptors keep a replaced or removed file alive.
 */
#include "host/platform/store_files.h"

namespace zu::platform {

void ShareStoreFilesForReplacement() {}

}  // namespace zu::platform
