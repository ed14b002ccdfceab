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

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/run_change_log.h"

namespace zel_api {

// What became of the entry a change is in: an entry of an item set (or an
// area, a location-index entry) that only one side has was added or removed
// as a whole; every other change is in a record or an entry that both have.
enum class EntryChange { kKept, kAdded, kRemoved };

struct Change {
  std::string card{}, set{}, entry{}, field{}, before{}, after{}, units_before{}, units_after{};
  EntryChange entry_change = EntryChange::kKept;  // the changes file's last cell
};

// The entry marker as the changes file writes it: "changed" (a record, or an
// entry both sides have), "added", "removed"; and back (false: none of them).
const char* EntryChangeName(EntryChange change);
bool EntryChangeOf(const std::string& text, EntryChange& change);

// Every change from before to after (project interchange documents), in the
// order of the documents: records, item sets, areas, objects, location index.
// A run's own changes come from ChangesOfRun; this compares two exports.
std::vector<Change> DiffProjects(const nlohmann::ordered_json& before,
                                 const nlohmann::ordered_json& after);

// Every change a run made, from what its stores recorded as it wrote
// (host/run_change_log.h): the same changes, in the same order, as
// DiffProjects gives for the exports before and after the run. Takes what the
// log holds. false (error) when the stores cannot be read.
// Each change is handed to each as it is found, so that a caller that only
// counts them holds none.
bool ChangesOfRun(zu::RunChangeLog& log, const std::function<void(Change&&)>& each,
                  std::string& error);

// Sees each part of a run as ChangesOfRun reads it from the log, so that what
// else is made of the parts takes the same single pass: Begin before the
// part's changes are found (it may wrap the part's entry cursors to see each
// entry as it is read), End after them (entries not read yet can still be
// read through the part's cursors).
class RunPartObserver {
 public:
  virtual ~RunPartObserver() = default;
  virtual void Begin(zu::RunChangeLog::Part& part) = 0;
  virtual void End(zu::RunChangeLog::Part& part) = 0;
};
// The same changes, with observer (when not null) shown every part. Without
// with_values each change names where it is (card, set, entry, field, and what
// became of its entry) and leaves its values and units empty: for a caller
// that only counts them.
bool ChangesOfRun(zu::RunChangeLog& log, const std::function<void(Change&&)>& each,
                  RunPartObserver* observer, std::string& error, bool with_values = true);

// The first line of the changes file of a dry run, in CSV: a reader of the
// file sees before anything else that none of its changes was made. JSON lines
// open with the object {"dry_run": true, "note": kDryRunNote}.
inline constexpr const char* kDryRunNote = "dry run: nothing was changed";
inline constexpr const char* kDryRunCsvLine = "# dry run: nothing was changed";

// The changes as CSV (a heading line, then one line per change, each cell
// escaped for spreadsheets as host/csv_text.h says) or, when json_lines, one JSON object per line;
// a dry run's file opens with the line that says so. After the eight cells of
// the change come its label and kind, the value before in the after-currency
// (money) and the relative change as a fraction, as pages/change_terms.h says,
// and last the entry marker (EntryChangeName).
std::string FormatChanges(const std::vector<Change>& changes, bool json_lines,
                          bool dry_run = false);
// The same text handed to sink in pieces (some hundred KiB, whole lines) as
// it is made, so that a large file is never held whole; false as soon as
// sink returns false.
bool StreamChanges(const std::vector<Change>& changes, bool json_lines, bool dry_run,
                   const std::function<bool(std::string_view piece)>& sink);
class ChangeList;
bool StreamChanges(const ChangeList& changes, bool json_lines, bool dry_run,
                   const std::function<bool(std::string_view piece)>& sink);

// The heading line of a CSV changes file, and the line of one change in it
// with the terms TermsOf (pages/change_terms.h) gives it; each ends in "\n". The
// review page copies a card's rows as CSV through these, so that they read as
// the file does.
struct ChangeTerms;
extern const char* const kChangesCsvHeading;
std::string ChangeCsvLine(const Change& change, const ChangeTerms& terms);

// The changes that text (a changes file as FormatChanges writes it) lists, in
// its order (an older file of eight or twelve cells a line reads the same).
// An entry is added or removed as its marker says; an older file has no
// marker, so there an entry whose every change is a value that is new (or
// gone) is taken as added (removed).
// false, with error naming the line that is wrong, when text is not such a
// file; changes then holds the lines before it. The dry-run line is skipped;
// *dry_run (when given) tells whether the file opened with it.
bool ParseChanges(const std::string& text, bool json_lines, std::vector<Change>& changes,
                  std::string& error, bool* dry_run = nullptr);

// True when path names a JSON-lines file (".jsonl" or ".json"), false for CSV.
bool IsJsonLinesPath(const std::string& path);

}  // namespace zel_api
