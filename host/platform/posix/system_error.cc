/*
 * Answers from the calling thread's errno, as text or against single codes, so a call made in
 * between can change the answer.
 */
#include "host/platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace zu::platform {

std::string LastErrorText() { return std::strerror(errno); }
std::string SystemErrorText(int code) { return std::strerror(code); }
int IoErrorCode() { return EIO; }
bool LastErrorWasNotFound() { return errno == ENOENT; }
bool LastErrorWasNotFolder() { return errno == ENOTDIR; }
bool LastErrorWasExists() { return errno == EEXIST; }

}  // namespace zu::platform
