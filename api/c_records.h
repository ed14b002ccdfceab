// The records of the C interface as a caller of any version hands them over.
//
// Each record starts with the size its caller was compiled with. A caller's
// record is read into a whole one preset with its defaults, copying only the
// caller's bytes; a result is written back the same way. A size below the
// record's first published layout, or above this version's, is refused before
// anything else is read, so nothing past the caller's record is ever touched.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "api/outcome.h"
#include "zel/zel.h"

namespace zel_api {

// The first published layout of each record, and its name for messages.
template <typename Record>
struct RecordLayout;
template <>
struct RecordLayout<zel_relocation> {
  static constexpr const char* kName = "zel_relocation";
  static constexpr std::size_t kFirstSize = offsetof(zel_relocation, run.review_path);
};
template <>
struct RecordLayout<zel_scaling> {
  static constexpr const char* kName = "zel_scaling";
  static constexpr std::size_t kFirstSize = offsetof(zel_scaling, run.review_path);
};
template <>
struct RecordLayout<zel_run_result> {
  static constexpr const char* kName = "zel_run_result";
  static constexpr std::size_t kFirstSize = sizeof(zel_run_result);
};
template <>
struct RecordLayout<zel_multipliers> {
  static constexpr const char* kName = "zel_multipliers";
  static constexpr std::size_t kFirstSize = sizeof(zel_multipliers);
};

// The size the caller's record says it has; read as bytes, since the record
// may be shorter than this version's.
inline std::size_t CallerSize(const void* record) {
  std::size_t size = 0;
  std::memcpy(&size, record, sizeof size);
  return size;
}

// ZEL_BAD_ARGUMENT unless record's size is a layout this version knows.
template <typename Record>
Outcome CheckRecordSize(const Record* record) {
  using Layout = RecordLayout<Record>;
  const std::size_t size = CallerSize(record);
  if (size >= Layout::kFirstSize && size <= sizeof(Record)) return Outcome::Ok();
  return Outcome::Fail(ZEL_BAD_ARGUMENT, std::string(Layout::kName) + ": size " +
                                             std::to_string(size) + " is not a layout of library " +
                                             ZEL_VERSION_STRING + " (it knows " +
                                             std::to_string(Layout::kFirstSize) + " to " +
                                             std::to_string(sizeof(Record)) +
                                             " bytes; set size with the record's initialiser)");
}

// Copies the caller's bytes of given over record, which holds the defaults.
template <typename Record>
Outcome ReadRecord(const Record* given, Record& record) {
  Outcome outcome = CheckRecordSize(given);
  if (outcome.ok()) std::memcpy(&record, given, CallerSize(given));
  return outcome;
}

// Copies filled back into the caller's bytes of out (size checked before).
template <typename Record>
void WriteRecord(const Record& filled, Record* out) {
  const std::size_t size = CallerSize(out);
  Record copy = filled;
  copy.size = size;
  std::memcpy(out, &copy, size);
}

}  // namespace zel_api
