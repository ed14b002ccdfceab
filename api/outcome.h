// Outcome: how a step of the library's C interface ended, as a status of
// include/zel/zel.h and the sentence that says why (empty on success). The
// sentence names the file, directory or location it is about; the tool
// prints it after "zel: ".
#pragma once

#include <string>
#include <utility>

#include "zel/zel.h"

namespace zel_api {

struct Outcome {
  zel_status status = ZEL_OK;
  std::string message;

  bool ok() const { return status == ZEL_OK; }
  static Outcome Ok() { return {}; }
  static Outcome Fail(zel_status status, std::string message) {
    return {status, std::move(message)};
  }
};

}  // namespace zel_api
