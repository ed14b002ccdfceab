// The interchange file's form of what a project's stores hold, shared by the
// export (host/interchange.h) and a run's list of changes
// (host/run_change_log.h), so that both give a value the same text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/value.h"

namespace zu {

// The type of the project's areas in STD, and of the location index's item
// set (and its entries) in INDEXING.DAT.
inline constexpr int kAreaType = 155;
inline constexpr int kLocationIndexSet = 24033;

// A value as the interchange file writes it: a text, a number (whole numbers
// without a fraction), {"value", "units"} for a number with units, a list.
nlohmann::ordered_json InterchangeValue(const Value& value);
// The text of a number as the interchange file writes it (its "value").
std::string InterchangeNumberText(double number);

}  // namespace zu
