// Reading a changes file (as FormatChanges writes it, pages/changes.h) a
// change at a time, from a text in memory or from a file read in pieces, so
// that what is made of a large file (the review page) never holds the file or
// a list of its changes. ParseChanges reads through the same records.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/changes.h"

namespace zel_api {

// The lines of a changes file, each without its line feed (a carriage return
// before it is kept); ended tells whether a line feed ended the line. false at
// the end of the text.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual bool Next(std::string& line, bool& ended) = 0;
};

// The records of a changes file in order: the dry-run line and the heading
// (CSV) first, then one change a record. Faults are named as ParseChanges
// names them ("line N: ...", N counting records).
class ChangeRecords {
 public:
  ChangeRecords(LineSource& lines, bool json_lines);
  ~ChangeRecords();
  ChangeRecords(const ChangeRecords&) = delete;
  ChangeRecords& operator=(const ChangeRecords&) = delete;

  // Takes the dry-run line, if any, and the CSV heading; false, with error,
  // when the heading is not a changes file's. dry_run() is known either way.
  bool Start(std::string& error);
  bool dry_run() const { return dry_run_; }
  // 1 with the next change, 0 at the end, -1 with error at a fault.
  int Next(Change& change, std::string& error);
  // Whether every record so far carried its entry marker (a file without
  // markers tells what became of an entry only by its values).
  bool marked() const { return marked_; }

 private:
  class CsvRecords;
  // The next line: the first one again when Start did not take it.
  bool NextLine(std::string& line, bool& ended);

  LineSource& lines_;
  bool json_lines_;
  std::unique_ptr<CsvRecords> csv_;
  bool dry_run_ = false;
  bool marked_ = true;
  std::size_t columns_ = 8;
  int line_number_ = 0;
  std::string first_line_;  // a first line that was not the dry-run line
  bool first_ended_ = false, has_first_ = false;
  std::vector<std::string> cells_;
};

// A changes file on disk, read through as often as a caller needs it.
class ChangesFile {
 public:
  // Reads path (JSON lines when json_lines) through once: false, with error
  // naming the line that is wrong or saying it cannot be read, when it is not
  // a changes file.
  bool Open(const std::string& path, bool json_lines, std::string& error);
  bool dry_run() const { return dry_run_; }
  // Each change in order, its entry marker as ParseChanges gives it (inferred
  // an entry at a time for a file without markers). false, with error, when
  // the file can no longer be read, or was changed since Open (its size, or
  // the number of its changes, differs).
  bool ForEach(const std::function<void(const Change&)>& each, std::string& error) const;

 private:
  std::string path_;
  bool json_lines_ = false;
  bool dry_run_ = false;
  bool marked_ = true;
  std::uintmax_t size_ = 0;
  std::size_t count_ = 0;
};

// Sets the entry markers of changes (one entry's, or a whole file's in
// order) whose file had none: an entry whose every change is a value that is
// new (or gone) is added (removed).
void InferEntryChanges(std::vector<Change>& changes);

}  // namespace zel_api
