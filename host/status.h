// Status: what a fallible operation of the host gives back. Either ok, or a
// failure with the sentence that says what went wrong (callers show it as it
// is, often with words of their own around it) and the kind of failure, for
// the callers that answer differently by kind.
//
// The members are plain data: a caller reads result.ok and result.error, and a
// result is copied and assigned like any value.
#pragma once

#include <string>
#include <utility>

namespace zu {

enum class StatusCode {
  kOk,
  // The input could not be taken in: a bad file, no store where one was
  // asked for, a store that could not be made from it. Nothing was changed.
  kBadInput,
  // Another process kept the project or the store for the whole wait.
  kBusy,
  // A store is damaged or not a store (a directory, a FIFO, another schema).
  kDamaged,
  // The system refused an open or a write. Nothing was changed.
  kFailed,
  // The failure came at or after the commit point: the change is in place, or
  // may be; the error says which.
  kAfterCommit,
};

struct Status {
  bool ok = true;
  StatusCode code = StatusCode::kOk;
  std::string error;  // a sentence naming what failed; empty when ok

  static Status Ok() { return {}; }
  static Status Failure(StatusCode code, std::string error) {
    return {false, code, std::move(error)};
  }
};

}  // namespace zu
