// A project's history as the library reads and writes it: what each committed
// run changed, the list of entries, and undo and redo of runs.
//
// An entry (stored by host/project_history.h) is a JSON object: "n" its
// number, "when" (UTC), "who", "command" and "options", "version" (the
// library's), "locations" {"before", "after"} (the T card's country, base and
// currency on either side), "factors" when the run had any, "counts"
// {"changes", "messages"} and "parts": what the run changed, as the parts of
// the project's interchange document it changed, each {"at": [section] or
// [section, key]} with "index_before"/"index_after", the part's position
// among its siblings on either side, and what differs in it: of a part both
// sides have, only the fields and entries that differ (api/history_parts.h),
// else "before" and "after", the part whole (a side that lacks the part
// leaves its value out; older entries keep every part so). A part holds the
// values exactly as the interchange file writes them, so that a run can be
// taken back byte for byte. An undo
// adds "undoes" (the numbers it took back), a redo "redoes"; both have the
// parts of their own change too. An import has no parts: runs before it cannot
// be taken back.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/history_parts.h"
#include "api/outcome.h"
#include "pages/changes.h"

namespace zel_api {

// The parts of before that after differs in (both project interchange
// documents without a history), in after's order, then those only before has.
nlohmann::ordered_json PartsOfRun(const nlohmann::ordered_json& before,
                                  const nlohmann::ordered_json& after);

// The parts of a run made as ChangesOfRun reads the run's change log (pass it
// as the observer): each part's sides written as the export writes them, and
// placed by the store's order, so that the parts and the locations equal
// PartsOfRun and LocationOf of the exports before and after the run, without
// either export. A large item set's entries are seen one at a time as the
// changes are found, and kept only when the set differs.
class RunParts : public RunPartObserver {
 public:
  explicit RunParts(zu::RunChangeLog& log) : log_(log) {}
  void Begin(zu::RunChangeLog::Part& part) override;
  void End(zu::RunChangeLog::Part& part) override;
  // Once ChangesOfRun is done: the parts as the compact JSON text of each,
  // separated by commas (zu::AppendHistoryWithParts stores them so), and
  // {"before", "after"} of LocationOf. false (error) when the stores could
  // not be read.
  bool Finish(std::string& parts_text, nlohmann::ordered_json& locations, std::string& error);
  // The same, with the parts as a JSON array (for an entry of few parts).
  bool Finish(nlohmann::ordered_json& parts, nlohmann::ordered_json& locations, std::string& error);

 private:
  // A part's text, made as soon as the part is known, with its positions
  // ("index_before", "index_after") left out until its section's order is:
  // the text is pieces[0], a position, pieces[1], ... (slots[i] names it).
  struct HeldPart {
    std::vector<std::string> pieces;
    std::vector<bool> slot_is_after;
  };
  struct Member {  // a touched member of a keyed section
    std::string key;
    std::int64_t before_id = 0, after_id = 0;
    bool differs = false;
    HeldPart part;  // when it differs
  };
  static HeldPart Hold(const nlohmann::ordered_json& part);
  void AddPart(const nlohmann::ordered_json& part);
  void AddPart(const HeldPart& part, long long index_before, long long index_after);
  void FlushSection();

  zu::RunChangeLog& log_;
  std::string parts_text_;
  int section_ = -1;  // the keyed section whose members are held, -1: none
  std::vector<Member> members_;
  // The entries of the part being read: whole when one side alone has them,
  // else only what differs.
  nlohmann::ordered_json before_entries_, after_entries_;
  std::unique_ptr<EntriesDelta> delta_;
  zu::RunChangeLog::NextEntry read_before_, read_after_;
  bool t_card_seen_ = false;
  nlohmann::ordered_json t_card_before_, t_card_after_;
  std::string error_;
};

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
// run under the project's run lock, and adds its entry to the history: on
// the stores themselves when every part changes values in place
// (api/stored_parts.h), else through the project's document. Undo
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
