// zel history DIR [N] [--format table|json|csv] [--changes FILE] [--review FILE.html]
// zel undo DIR [--to N] [--force]
// zel redo DIR [--to N] [--force]
//
// The history lists a project's entries newest first, or one entry's
// summary; --changes and --review write that entry's changes file and
// review page as the run wrote them. Undo takes the last
// run back (or every run after entry N), redo re-applies what an undo took
// back; each is one all-or-nothing run and itself an entry of the history.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/project_history.h"
#include "cli/command.h"
#include "cli/library_calls.h"
#include "host/csv_text.h"
#include "pages/card_order.h"
#include "pages/changes.h"
#include "pages/review_page.h"

namespace zel_cli {
namespace {

using nlohmann::ordered_json;

struct HistoryArgs {
  std::string dir;
  long long entry = 0;  // 0: every entry
  std::string format = "table";
  OutputOption changes;
  OutputOption review;
};

struct UndoArgs {
  std::string dir;
  // -1 stands for no --to. The option accepts only zero and above, so the command line cannot give
  // this value.
  long long to = -1;
  bool force = false;
};

// A string comes without its JSON quotes, anything else as compact JSON: the number 7 gives "7",
// an object its whole text. A missing key gives "", so callers need no check of their own.
std::string Text(const ordered_json& entry, const char* key) {
  const auto value = entry.find(key);
  if (value == entry.end()) return "";
  return value->is_string() ? value->get<std::string>() : value->dump();
}

// Gives 0 when the counts, the key or an integer value is missing, so a printed 0 can also mean
// that nothing was recorded.
long long Count(const ordered_json& entry, const char* key) {
  const auto counts = entry.find("counts");
  if (counts == entry.end() || !counts->is_object()) return 0;
  const auto value = counts->find(key);
  return value != counts->end() && value->is_number_integer() ? value->get<long long>() : 0;
}

// The location a side of the entry records, as "BASE (symbol) CURRENCY".
std::string Location(const ordered_json& entry, const char* side) {
  // Symbol and currency are added independently, so an entry without a symbol reads "BASE
  // CURRENCY". An entry that does not record the side gives "".
  const auto locations = entry.find("locations");
  if (locations == entry.end() || !locations->is_object() || !locations->contains(side)) return "";
  const ordered_json& at = (*locations)[side];
  std::string text = Text(at, "Country Base");
  if (at.contains("Country Symbol")) text += " (" + Text(at, "Country Symbol") + ")";
  if (at.contains("Currency Symbol")) text += " " + Text(at, "Currency Symbol");
  return text;
}

// What the entry did to other entries ("undoes 4, 3"), or "".
std::string Note(const ordered_json& entry) {
  // Returns at the first key found, so "undoes" wins if an entry has both. The separator starts as
  // a blank and becomes a comma after the first number: [4, 3] gives "undoes 4, 3".
  for (const char* key : {"undoes", "redoes"}) {
    if (!entry.contains(key)) continue;
    std::string text = key;
    const char* separator = " ";
    for (const ordered_json& n : entry[key]) {
      text += separator + n.dump();
      separator = ", ";
    }
    return text;
  }
  return "";
}

// cell is a plain function pointer, so the lambdas in kColumns cannot capture anything.
struct Column {
  const char* heading;
  std::string (*cell)(const ordered_json& entry);
};
// Serves both PrintTable and PrintCsv: a column added or moved here changes both outputs, in this
// order. The location is the one after the run.
const Column kColumns[] = {
    {"n", [](const ordered_json& e) { return Text(e, "n"); }},
    {"when", [](const ordered_json& e) { return Text(e, "when"); }},
    {"who", [](const ordered_json& e) { return Text(e, "who"); }},
    {"command", [](const ordered_json& e) { return Text(e, "command"); }},
    {"changes", [](const ordered_json& e) { return std::to_string(Count(e, "changes")); }},
    {"location", [](const ordered_json& e) { return Location(e, "after"); }},
    {"note", [](const ordered_json& e) { return Note(e); }},
};

// Goes over the entries twice, because the width of each column must be known before the heading
// is printed.
void PrintTable(const std::vector<ordered_json>& entries) {
  std::vector<std::size_t> widths;
  for (const Column& column : kColumns) widths.push_back(std::string(column.heading).size());
  for (const ordered_json& entry : entries)
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
      widths[i] = std::max(widths[i], kColumns[i].cell(entry).size());
  // Takes a function from column number to text, so the heading and the rows get the same padding.
  auto line = [&](auto cell) {
    std::string text;
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
      std::string value = cell(i);
      // Adds two blanks to the widest cell: a column whose longest text is 7 takes 9. Since the
      // width is the maximum over all rows, resize pads and does not cut. The last column is not
      // padded, and blanks left by an empty note are removed below.
      if (i + 1 < std::size(kColumns)) value.resize(widths[i] + 2, ' ');
      text += value;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::printf("%s\n", text.c_str());
  };
  line([](std::size_t i) { return std::string(kColumns[i].heading); });
  for (const ordered_json& entry : entries)
    line([&](std::size_t i) { return kColumns[i].cell(entry); });
}

void PrintCsv(const std::vector<ordered_json>& entries) {
  std::string heading;
  // Headings are written without CsvCell, so they must stay plain words with no comma or quote.
  for (const Column& column : kColumns)
    heading += (heading.empty() ? "" : ",") + std::string(column.heading);
  std::printf("%s\n", heading.c_str());
  for (const ordered_json& entry : entries) {
    // The comma depends on the column number, not on whether text is still empty as in the
    // heading: an empty first cell must keep its comma, or the later cells would shift by one
    // column.
    std::string text;
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
      text += (i ? "," : "") + zu::CsvCell(kColumns[i].cell(entry));
    std::printf("%s\n", text.c_str());
  }
}

// Factors and locations are printed only for entries that have them, while a missing value among
// the other lines shows as blank or 0. Options that are not a string appear as compact JSON.
void PrintSummary(const ordered_json& entry) {
  std::printf("entry %s: %s\n", Text(entry, "n").c_str(), Text(entry, "command").c_str());
  std::printf("  when: %s\n  who: %s\n  version: %s\n", Text(entry, "when").c_str(),
              Text(entry, "who").c_str(), Text(entry, "version").c_str());
  std::printf("  options: %s\n", Text(entry, "options").c_str());
  if (entry.contains("factors")) std::printf("  factors: %s\n", Text(entry, "factors").c_str());
  if (entry.contains("locations")) {
    std::printf("  location before: %s\n", Location(entry, "before").c_str());
    std::printf("  location after: %s\n", Location(entry, "after").c_str());
  }
  std::printf("  values changed: %lld\n  messages: %lld\n", Count(entry, "changes"),
              Count(entry, "messages"));
  if (const std::string note = Note(entry); !note.empty()) std::printf("  %s\n", note.c_str());
}

// Checks the output options, fetches the whole history as JSON and turns it newest first. With an
// entry number it then finds that entry, writes the files asked for and prints the entry; without
// one it lists all entries in the chosen format. An unknown entry number is a usage error, and a
// file that cannot be written gives 1.
int History(const HistoryArgs& args) {
  // Done before the history is read, so a bad combination or a refused path ends the command with
  // nothing written. The two files describe a single run, which is why they need an entry number.
  if (args.changes.given || args.review.given) {
    if (args.entry == 0) {
      std::fprintf(stderr, "zel: history: %s needs the entry N\n",
                   args.changes.given ? "--changes" : "--review");
      return kUsageError;
    }
    std::vector<zu::OutputPath> outputs;
    if (args.changes.given) outputs.push_back({"the changes file", args.changes.path});
    if (args.review.given) outputs.push_back({"the review page", args.review.path});
    if (int refused = CheckOutputs(outputs, args.dir)) return refused;
  }
  char* text = nullptr;
  const zel_status status = zel_project_history(args.dir.c_str(), &text);
  if (status != ZEL_OK) return Failed(status);
  // Parsing with exceptions turned off gives a value that is not an array when the text is not
  // valid JSON. entries then stays empty.
  ordered_json list = ordered_json::parse(text ? text : "[]", nullptr, false);
  // list has its own copy of the data, so the library's text can be released here.
  zel_free(text);
  std::vector<ordered_json> entries;
  // The library's list has the newest entry last; walking it backward gives the order that every
  // format below prints.
  if (list.is_array())
    for (auto it = list.rbegin(); it != list.rend(); ++it) entries.push_back(*it);
  if (args.entry != 0) {
    // Points into entries, which must not be changed while found is in use. An entry without "n"
    // counts as 0 and cannot match, since args.entry is not 0 here.
    const ordered_json* found = nullptr;
    for (const ordered_json& entry : entries)
      if (entry.value("n", 0LL) == args.entry) found = &entry;
    if (!found) {
      std::fprintf(stderr, "zel: %s: the history has no entry %lld\n", args.dir.c_str(),
                   args.entry);
      return kUsageError;
    }
    if (args.changes.given || args.review.given) {
      // An entry that keeps no parts passes a null JSON value.
      std::vector<zel_api::Change> changes =
          zel_api::ChangesOfParts(found->contains("parts") ? (*found)["parts"] : ordered_json());
      // In the order the run listed them: its cards as it wrote them down,
      // else (an entry from before they were kept) a relocation report's.
      std::vector<std::string> order;
      if (const auto cards = found->find("cards"); cards != found->end() && cards->is_array()) {
        for (const ordered_json& card : *cards)
          if (card.is_string()) order.push_back(card.get<std::string>());
      }
      // Also taken when the cards are an empty list or hold no strings.
      if (order.empty()) order = zel_api::ReportLikeCardOrder(changes);
      // Sorts changes in place before either file is written, so the changes file and the review
      // page list them in the same order.
      zel_api::OrderByCards(changes, order);
      std::string error;
      // The extension of the path chooses between JSON lines and CSV. This file is written before
      // the page, so it stays in place if the page then fails.
      if (args.changes.given &&
          !WriteWholeFile(
              "the changes file", args.changes.path,
              zel_api::FormatChanges(changes, zel_api::IsJsonLinesPath(args.changes.path)),
              &error)) {
        std::fprintf(stderr, "zel: %s\n", error.c_str());
        return 1;
      }
      // The page with the heading the run gave its own; an entry that kept
      // none (an import, an earlier version's run) says what it knows.
      if (args.review.given) {
        zel_api::ReviewHeader header;
        if (const auto page = found->find("page"); page != found->end()) {
          header = zel_api::ReviewHeaderOf(*page);
        } else {
          header.title = "Review of history entry " + std::to_string(args.entry);
          header.date = Text(*found, "when");
          header.unknown_note = "This history entry keeps no heading of the run's page.";
        }
        if (!WriteWholeFile("the review page", args.review.path,
                            zel_api::RenderReviewPage(header, changes, order), &error)) {
          std::fprintf(stderr, "zel: %s\n", error.c_str());
          return 1;
        }
      }
    }
    // Only json is told apart for a single entry; csv prints the same summary as table.
    if (args.format == "json")
      std::printf("%s\n", found->dump(2).c_str());
    else
      PrintSummary(*found);
    if (args.changes.given) std::printf("  changes: %s\n", args.changes.path.c_str());
    if (args.review.given) std::printf("  review page: %s\n", args.review.path.c_str());
    return 0;
  }
  if (args.format == "json") {
    ordered_json newest_first = ordered_json::array();
    for (const ordered_json& entry : entries) {
      // A copy, so that erasing the parts leaves entries as it was.
      ordered_json shown = entry;
      shown.erase("parts");  // one entry's own listing gives them
      newest_first.push_back(std::move(shown));
    }
    std::printf("%s\n", newest_first.dump(2).c_str());
  } else if (args.format == "csv") {
    PrintCsv(entries);
  } else {
    PrintTable(entries);
  }
  return 0;
}

// Passes to on as it is, -1 included, and leaves the choice of runs to the library.
int Undo(const UndoArgs& args, bool redo) {
  const zel_status status = redo ? zel_project_redo(args.dir.c_str(), args.to, args.force)
                                 : zel_project_undo(args.dir.c_str(), args.to, args.force);
  if (status != ZEL_OK) return Failed(status);
  // The undo or redo has already succeeded by now, so a summary that cannot be fetched is left out
  // and the exit status is still 0.
  char* summary = nullptr;
  if (zel_last_run_summary(&summary) == ZEL_OK && summary) std::fputs(summary, stdout);
  zel_free(summary);
  return 0;
}

// Registers either command; redo picks the name and the help texts and is copied into the
// callback, where it picks the library call.
void AddUndo(CLI::App& app, int* status, bool redo) {
  auto args = std::make_shared<UndoArgs>();
  auto* cmd = app.add_subcommand(
      redo ? "redo" : "undo",
      redo ? "re-apply the run that the last undo of the project in DIR took back"
           : "take back the last run on the project in DIR that is not undone");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  // Zero is allowed here, unlike for the N of history: entries count from 1, so "undo --to 0" asks
  // for every run to be taken back.
  cmd->add_option("--to", args->to,
                  redo ? "re-apply every undone run up to history entry N"
                       : "take back every run after history entry N")
      ->check(CLI::NonNegativeNumber);
  cmd->add_flag("--force", args->force, "restore even values that were changed since");
  AddWaitOption(*cmd);
  cmd->callback([args, status, redo] { *status = Undo(*args, redo); });
}

const CommandRegistration history_command("36-history", [](CLI::App& app, int* status) {
  auto args = std::make_shared<HistoryArgs>();
  auto* cmd = app.add_subcommand(
      "history", "list what was done to the project in DIR, newest first, or one entry N");
  cmd->add_option("DIR", args->dir, "project directory")->required();
  // Refusing 0 on the command line keeps it free to mean that no entry was named.
  cmd->add_option("N", args->entry, "the entry to show")->check(CLI::PositiveNumber);
  cmd->add_option("--format", args->format, "table, json or csv")
      ->check(CLI::IsMember({"table", "json", "csv"}));
  AddOutputOption(*cmd, "--changes", args->changes,
                  "write the entry's changes file (.csv or .jsonl)");
  AddOutputOption(*cmd, "--review", args->review,
                  "write the entry's review page (.html), as the run wrote it");
  cmd->callback([args, status] { *status = History(*args); });
});

const CommandRegistration undo_command("37-undo", [](CLI::App& app, int* status) {
  AddUndo(app, status, false);
});
const CommandRegistration redo_command("38-redo", [](CLI::App& app, int* status) {
  AddUndo(app, status, true);
});

}  // namespace
}  // namespace zel_cli
