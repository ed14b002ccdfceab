// A project's history as the library reads and writes it: what each committed
// run changed, the list of entries, and undo and redo of runs.
//
// An entry (stored by host/project_history.h) is a JSON object: "n" its
// number, "when" (UTC), "who", "command" and "options", "version" (the
// library's), "locations" {"before", "after"} (the T card's country, base and
// currency on either side), "factors" when the run had any, "counts"
// {"changes", "messages"} and "parts": what the run changed, as the parts of
// the project's interchange document it changed, each {"at": [section] or
// [section, key], "before", "after"} (a side that lacks the part leaves its
// value out) with "index_before"/"index_after", the part's position among its
// siblings on either side. A part holds the values exactly as the interchange
// file writes them, so that a run can be taken back byte for byte. An undo
// adds "undoes" (the numbers it took back), a redo "redoes"; both have the
// parts of their own change too. An import has no parts: runs before it cannot
// be taken back.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/changes.h"
#include "api/outcome.h"

namespace zel_api {

// The parts of before that after differs in (both project interchange
// documents without a history), in after's order, then those only before has.
nlohmann::ordered_json PartsOfRun(const nlohmann::ordered_json& before,
                                  const nlohmann::ordered_json& after);
// The changes the parts make, as DiffProjects lists them for the documents.
std::vector<Change> ChangesOfParts(const nlohmann::ordered_json& parts);

// Every entry of the project in dir, oldest first.
Outcome ReadProjectHistory(const std::string& dir, std::vector<nlohmann::ordered_json>& entries);

struct UndoRequest {
  bool redo = false;   // re-apply undone runs rather than take runs back
  long long to = -1;   // below 0: one run; else every run after (redo: up to) entry `to`
  bool force = false;  // restore even values changed since the run
  nlohmann::ordered_json options = nlohmann::ordered_json::array();  // as given, for the entry
};
// Takes back (or re-applies) runs of the project in dir as one all-or-nothing
// run under the project's run lock, and adds its entry to the history. Undo
// takes the last run that is applied; redo the first undone run after the
// last applied one. Each value must still hold what the run left (redo: what
// the undo left), else ZEL_RUN_FAILED naming the first that does not and
// nothing is changed, unless force. ZEL_NOT_FOUND when there is nothing to
// take back (or re-apply). summary: what was done, in lines.
Outcome UndoRuns(const std::string& dir, const UndoRequest& request, std::string& summary);

// The project in dir as it stood right after history entry n: its export,
// taken back through the parts of every later entry. ZEL_NOT_FOUND when there
// is no entry n, or an import after it replaced the project.
Outcome ProjectAfterEntry(const std::string& dir, long long n, nlohmann::ordered_json& document);

// The locations an entry records: the T card's country symbol, base, currency
// and rate, taken from a project interchange document.
nlohmann::ordered_json LocationOf(const nlohmann::ordered_json& document);

}  // namespace zel_api
