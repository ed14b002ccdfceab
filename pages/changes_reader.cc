/*
 * Turns the lines of a changes file into Change records, from a text in memory or from a file on
 * disk. A line source feeds ChangeRecords, whose Start takes the dry-run line and the CSV heading
 * before Next gives one change a call. CSV lines pass through CsvRecords, which joins the lines
 * that a quoted cell spans; JSON lines are parsed one by one. ParseChanges collects the changes in
 * a vector, while ChangesFile reads the file once in Open to check and count it and again in each
 * ForEach. Where a file has no entry markers, both infer them from runs of neighbouring changes of
 * one entry.
 */
#include "pages/changes_reader.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "host/csv_text.h"
#include "host/path_text.h"

namespace zel_api {

using nlohmann::ordered_json;

namespace {

// A file of this version has thirteen cells a line: the eight of the change,
// four that follow from them and the field table (label, kind, converted
// value, relative change), so a reader skips them, and the entry marker.
// Older files have twelve or eight, and no marker.
constexpr std::size_t kTermsColumns = 12, kColumns = 13;
// The order is that of the first eight members of Change and of the CSV columns: Next fills cells_
// in this order and then builds the change by position, so a key moved here would put its value in
// the wrong member.
constexpr const char* kKeys[] = {"card",   "set",   "entry",        "field",
                                 "before", "after", "units_before", "units_after"};

// Takes the line by value because it may cut a carriage return off it, which the line sources
// leave on.
bool IsDryRunLine(std::string line, bool json_lines) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!json_lines) return line == kDryRunCsvLine;
  // With exceptions off, text that is not JSON gives a discarded value, which is no object, so a
  // broken first line is not taken as the dry-run line and Next reports it as a record.
  const ordered_json record = ordered_json::parse(line, nullptr, /*allow_exceptions=*/false);
  // contains comes before the lookup because a const JSON object must not be indexed by a key it
  // lacks. The value has to be the boolean true; the text "true" does not match.
  return record.is_object() && record.contains("dry_run") && record["dry_run"] == true;
}

class TextLines final : public LineSource {
 public:
  // Keeps a reference, so the text must outlive this object.
  explicit TextLines(const std::string& text) : text_(text) {}
  bool Next(std::string& line, bool& ended) override {
    // The test is >= because after a last line without a line feed pos_ is one past the size. For
    // "a\nb" the lines are "a" (ended) and "b" (not ended), and pos_ goes 0, 2, 4. A text that
    // ends in a line feed gives no empty line after it.
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    ended = end != std::string::npos;
    if (!ended) end = text_.size();
    line.assign(text_, pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

class FileLines final : public LineSource {
 public:
  // The buffer is handed over before the file is opened, since a standard file stream may ignore
  // one that is given later. A failure is not reported here; callers ask is_open().
  explicit FileLines(const std::string& path) {
    // A large buffer: few reads however long the file.
    file_.rdbuf()->pubsetbuf(buffer_.get(), kBuffer);
    // The error_code overload keeps a path that cannot be examined from throwing. A directory is
    // left unopened because on some platforms opening one as a stream succeeds and just the reads
    // fail.
    std::error_code error;
    if (!std::filesystem::is_directory(zu::PathOf(path), error))
      file_.open(zu::PathOf(path), std::ios::binary);
  }
  bool is_open() const { return file_.is_open(); }
  // getline stops alike at the end of the file and at a read error, so callers ask this after the
  // last line to tell a file cut short by an error from a complete one.
  bool bad() const { return file_.bad(); }
  bool Next(std::string& line, bool& ended) override {
    if (!std::getline(file_, line)) return false;
    // getline sets eof when it runs into the end of the file before a line feed, so a last line
    // without one is still returned, with ended false.
    ended = !file_.eof();
    return true;
  }

 private:
  static constexpr std::size_t kBuffer = 256 * 1024;
  // Declared before file_ so that it is destroyed after it: the stream uses this memory until it
  // is closed.
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBuffer);
  std::ifstream file_;
};

// Takes the changes of one entry (consecutive changes of the same card, set
// and entry) and hands them on with their markers inferred.
class EntryGroups {
 public:
  // The function is held by reference and must outlive the groups.
  explicit EntryGroups(const std::function<void(const Change&)>& each) : each_(each) {}
  // A change of another card, set or entry closes the group before it, so no more than one entry's
  // changes are held at a time. Comparing with the first of the group is enough, since all in it
  // share the three names.
  void Add(Change&& change) {
    if (!group_.empty() &&
        (group_.front().card != change.card || group_.front().set != change.set ||
         group_.front().entry != change.entry))
      Flush();
    group_.push_back(std::move(change));
  }
  // The marker of an entry is known when its last change has been seen, so nothing is handed on
  // before this. Whoever adds changes must call it once more at the end, or the last entry is
  // lost. An empty group does nothing.
  void Flush() {
    InferEntryChanges(group_);
    for (const Change& change : group_) each_(change);
    group_.clear();
  }

 private:
  const std::function<void(const Change&)>& each_;
  std::vector<Change> group_;
};

// A size that cannot be read becomes the largest value of the type instead of an exception, so it
// differs from the size of a file that could be read.
std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(zu::PathOf(path), error);
  return error ? static_cast<std::uintmax_t>(-1) : size;
}

}  // namespace

// The CSV records of the lines: lines are gathered until their quotes are
// balanced (a quoted cell may hold line breaks), and the records of that
// piece read from it.
class ChangeRecords::CsvRecords {
 public:
  explicit CsvRecords(ChangeRecords& owner) : owner_(owner) {}
  // False when no record is left.
  bool More() {
    // One piece can hold several records, so new lines are gathered just when the reader has used
    // up the piece before.
    if (reader_ && !reader_->AtEnd()) return true;
    piece_.clear();
    std::string line;
    bool ended = false, any = false;
    // Counts the quotes of the whole piece. A doubled quote inside a cell adds two and leaves the
    // parity alone, so an odd count means that a quoted cell is still open. The line a,"x has one
    // quote, so the next line y",b is joined to it; the count is then 2 and the piece is complete.
    std::size_t quotes = 0;
    while (owner_.NextLine(line, ended)) {
      any = true;
      piece_ += line;
      // Puts back the line feed that the line source took off, as it may belong to a quoted cell.
      // A last line that had none gets none.
      if (ended) piece_ += '\n';
      quotes += static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
      if (quotes % 2 == 0) break;
    }
    // If the lines run out while a quote is open, any is true and the unbalanced piece still goes
    // to the CSV reader, so that Next can report the fault.
    if (!any) return false;
    reader_ = std::make_unique<zu::CsvReader>(piece_);
    return true;
  }
  // More() must have returned true first: before that there is no reader.
  bool Next(std::vector<std::string>& cells) { return reader_->Next(cells); }
  zu::CsvFault fault() const { return reader_->fault(); }

 private:
  // Lines are drawn from the owner's NextLine and not from its line source, so that a first line
  // Start has looked at and put back is read as well.
  ChangeRecords& owner_;
  std::string piece_;
  std::unique_ptr<zu::CsvReader> reader_;
};

// The line source is held by reference and must outlive the records.
ChangeRecords::ChangeRecords(LineSource& lines, bool json_lines)
    : lines_(lines), json_lines_(json_lines) {}
// Defined here because CsvRecords is complete in this file alone, and the unique_ptr to it needs
// the complete type to delete it.
ChangeRecords::~ChangeRecords() = default;

// Hands out the line that Start put back once, with the ended flag it was read with, and from then
// on reads from the source.
bool ChangeRecords::NextLine(std::string& line, bool& ended) {
  if (has_first_) {
    has_first_ = false;
    line = std::move(first_line_);
    ended = first_ended_;
    return true;
  }
  return lines_.Next(line, ended);
}

// Reads one line ahead to learn whether the file opens with the dry-run line; any other line is
// put back for NextLine. JSON lines have no heading, so an empty JSON text is a valid file without
// changes, while an empty CSV text fails.
bool ChangeRecords::Start(std::string& error) {
  // The first line is the dry-run line or the first of the file's records.
  std::string first;
  bool ended = false;
  if (lines_.Next(first, ended)) {
    dry_run_ = IsDryRunLine(first, json_lines_);
    if (dry_run_) {
      ++line_number_;
    } else {
      first_line_ = std::move(first);
      first_ended_ = ended;
      has_first_ = true;
    }
  }
  if (json_lines_) return true;
  csv_ = std::make_unique<CsvRecords>(*this);
  ++line_number_;
  cells_.clear();
  bool read = true;
  // A CSV text with nothing to read gets a single empty cell, which the size test below rejects,
  // so it ends in the same error as a wrong heading.
  if (csv_->More())
    read = csv_->Next(cells_);
  else
    cells_.assign(1, "");
  if (!read ||
      (cells_.size() != 8 && cells_.size() != kTermsColumns && cells_.size() != kColumns) ||
      cells_[0] != "card") {
    error = "line " + std::to_string(line_number_) + ": not the heading of a changes file";
    return false;
  }
  // The heading fixes the number of cells that Next demands of each record, and the width of
  // thirteen alone says that the last cell is an entry marker.
  columns_ = cells_.size();
  marked_ = columns_ == kColumns;
  return true;
}

// Loops so that blank lines are passed over; they still count in line_number_, which keeps the
// numbers in the errors in step with the file. On 0 and -1 change may hold an earlier change or a
// partly read one.
int ChangeRecords::Next(Change& change, std::string& error) {
  std::string line;
  for (;;) {
    cells_.clear();
    if (json_lines_) {
      bool ended = false;
      if (!NextLine(line, ended)) return 0;
      ++line_number_;
      const std::string where = "line " + std::to_string(line_number_) + ": ";
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      // A line that cannot be parsed gives a discarded value in place of an exception, and the
      // object test below turns it into an error with its line number.
      const ordered_json record = ordered_json::parse(line, nullptr, /*allow_exceptions=*/false);
      if (!record.is_object()) {
        error = where + "not a JSON object";
        return -1;
      }
      // Each key must be there with a text as its value, even an empty one: a missing key or a
      // number is a fault, not an absent value.
      for (const char* key : kKeys) {
        if (!record.contains(key) || !record[key].is_string()) {
          error = where + "no text \"" + key + "\"";
          return -1;
        }
        cells_.push_back(record[key].get<std::string>());
      }
      const bool has_marker = record.contains("entry_change") && record["entry_change"].is_string();
      // Once false it stays false: a single record without a marker makes the whole file count as
      // unmarked, and the markers of later records are then not checked either.
      marked_ = marked_ && has_marker;
      // The marker goes last, with "" where there is none, so that cells_.back() is the marker for
      // JSON lines as it is for a CSV line of thirteen cells.
      cells_.push_back(has_marker ? record["entry_change"].get<std::string>() : "");
    } else {
      if (!csv_->More()) return 0;
      ++line_number_;
      const std::string where = "line " + std::to_string(line_number_) + ": ";
      if (!csv_->Next(cells_)) {
        error = where + (csv_->fault() == zu::CsvFault::kQuoteNotClosed
                             ? "a quote is not closed"
                             : zu::CsvFaultText(csv_->fault()));
        return -1;
      }
      // A blank CSV line reads as one empty cell. This comes before the count of cells, which
      // would otherwise refuse it.
      if (cells_.size() == 1 && cells_[0].empty()) continue;
      if (cells_.size() != columns_) {
        error = where + std::to_string(cells_.size()) + " cells, not " + std::to_string(columns_);
        return -1;
      }
    }
    // Built afresh for each record, so nothing of the change before stays and a caller may have
    // moved from it. The entry marker starts as kKept, and the cells after the eighth are not
    // copied.
    change = Change{cells_[0], cells_[1], cells_[2], cells_[3],
                    cells_[4], cells_[5], cells_[6], cells_[7]};
    // The test of marked_ comes first because in a file of eight or twelve columns the last cell
    // is not a marker.
    if (marked_ && !EntryChangeOf(cells_.back(), change.entry_change)) {
      error = "line " + std::to_string(line_number_) + ": the entry change \"" + cells_.back() +
              "\" is none of added, removed, changed";
      return -1;
    }
    return 1;
  }
}

// Works on runs of neighbouring changes with the same card, set and entry, so the changes must be
// in file order; an entry that turns up again further on is judged on its own. Markers already set
// on a named entry are overwritten.
void InferEntryChanges(std::vector<Change>& changes) {
  std::size_t first = 0;
  while (first < changes.size()) {
    std::size_t last = first;
    const Change& head = changes[first];
    while (last < changes.size() && changes[last].card == head.card &&
           changes[last].set == head.set && changes[last].entry == head.entry)
      ++last;
    // An empty entry means a change in a record, which is neither added nor removed, so its marker
    // stays as it was.
    if (!head.entry.empty()) {
      // One value on the wrong side settles it. Two changes "" to "5" and "" to "7" make the entry
      // added; if the second is "3" to "7", added turns false, and removed is false as well, so
      // both get kKept. Units count like values. Should all sides be empty, added wins.
      bool added = true, removed = true;
      for (std::size_t i = first; i < last; ++i) {
        added = added && changes[i].before.empty() && changes[i].units_before.empty();
        removed = removed && changes[i].after.empty() && changes[i].units_after.empty();
      }
      for (std::size_t i = first; i < last; ++i) {
        changes[i].entry_change = added     ? EntryChange::kAdded
                                  : removed ? EntryChange::kRemoved
                                            : EntryChange::kKept;
      }
    }
    first = last;
  }
}

// On a fault changes keeps what was read before it, with no markers inferred, because the return
// comes before InferEntryChanges.
bool ParseChanges(const std::string& text, bool json_lines, std::vector<Change>& changes,
                  std::string& error, bool* dry_run) {
  changes.clear();
  TextLines lines(text);
  ChangeRecords records(lines, json_lines);
  const bool started = records.Start(error);
  // Set before the result of Start is looked at, so the caller learns of a dry run even when the
  // heading is wrong.
  if (dry_run) *dry_run = records.dry_run();
  if (!started) return false;
  Change change;
  int read = 0;
  while ((read = records.Next(change, error)) == 1) changes.push_back(std::move(change));
  if (read < 0) return false;
  // Asked after the last record, since any JSON line may turn marked() false. The inference then
  // covers the whole list, including records that did carry a marker.
  if (!records.marked()) InferEntryChanges(changes);
  return true;
}

// Counts the changes without keeping them, so the size of the file does not matter to memory. The
// values ForEach relies on are complete just when this returns true, so ForEach must not be called
// after a failure.
bool ChangesFile::Open(const std::string& path, bool json_lines, std::string& error) {
  path_ = path;
  json_lines_ = json_lines;
  count_ = 0;
  FileLines lines(path);
  if (!lines.is_open()) {
    error = "cannot be read";
    return false;
  }
  ChangeRecords records(lines, json_lines);
  const bool started = records.Start(error);
  dry_run_ = records.dry_run();
  if (!started) return false;
  Change change;
  int read = 0;
  while ((read = records.Next(change, error)) == 1) ++count_;
  if (read < 0) return false;
  // Without this a read error part way through would look like the end of a shorter, valid file.
  if (lines.bad()) {
    error = "cannot be read";
    return false;
  }
  // Known for certain once the last record is read. ForEach needs it from its first change on, to
  // choose between handing changes straight on and grouping them, which is why this first pass
  // stores it.
  marked_ = records.marked();
  size_ = SizeOf(path);
  return true;
}

// Opens the file anew, so it can be called repeatedly. Faults, read errors and a different count
// come to light after changes have been handed to each, so on false the caller must treat what it
// received as incomplete.
bool ChangesFile::ForEach(const std::function<void(const Change&)>& each,
                          std::string& error) const {
  constexpr const char* kChanged = "changed while it was read";
  FileLines lines(path_);
  if (!lines.is_open()) {
    error = "cannot be read again";
    return false;
  }
  // Compared before anything is read, so a file whose size differs is refused before each is
  // called.
  if (SizeOf(path_) != size_) {
    error = kChanged;
    return false;
  }
  std::size_t count = 0;
  ChangeRecords records(lines, json_lines_);
  if (!records.Start(error)) return false;
  EntryGroups groups(each);
  Change change;
  int read = 0;
  while ((read = records.Next(change, error)) == 1) {
    ++count;
    if (marked_)
      each(change);
    else
      groups.Add(std::move(change));
  }
  if (read < 0) return false;
  if (lines.bad()) {
    error = "cannot be read again";
    return false;
  }
  // Catches a file of the same size that now has more or fewer changes than Open counted.
  if (count != count_) {
    error = kChanged;
    return false;
  }
  // Hands on the last entry, which no following change has closed. It comes after the checks, so a
  // failed pass does not deliver that entry.
  if (!marked_) groups.Flush();
  return true;
}

}  // namespace zel_api
