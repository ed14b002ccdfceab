// The changes of a run as data: every value that differs between the project
// before the run and after it, one record each, for spreadsheets and review.
//
// A change names the card (by the record or item set's type code), the record
// or item set, the entry (an item set's entry, an area, a location-index
// entry; "" for a record), the field, and the value and units before and
// after. A value that is absent on one side is "" there. Entries of item sets
// are matched by name (and by position among entries of the same name), so an
// item set that a run rebuilt shows each removed and each added entry.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zel_api {

struct Change {
  std::string card, set, entry, field, before, after, units_before, units_after;
};

// Every change from before to after (project interchange documents), in the
// order of the documents: records, item sets, areas, objects, location index.
std::vector<Change> DiffProjects(const nlohmann::ordered_json& before,
                                 const nlohmann::ordered_json& after);

// The changes as CSV (a heading line, then one line per change) or, when
// json_lines, one JSON object per line.
std::string FormatChanges(const std::vector<Change>& changes, bool json_lines);

// True when path names a JSON-lines file (".jsonl" or ".json"), false for CSV.
bool IsJsonLinesPath(const std::string& path);

}  // namespace zel_api
