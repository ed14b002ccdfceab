// What a run's report says, counted: the values each card section lists and
// how many of them changed, and the factors in the report's heading.
//
// A value row is a row of column bars ("ZEQ#|name | before | after") that is
// not a column heading; it changed when its last two columns (before and after
// the run) differ, blanks aside. The subsections of the power-distribution card
// count towards that card.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel_api {

struct SectionCount {
  std::string section;  // the heading without its dashes and " information"
  int rows = 0;
  int changed = 0;
};

// The counts and the factors of a report, taken a line at a time, so that a
// report read in pieces need not be held whole.
class ReportTally {
 public:
  // One line of the report, without its line feed.
  void Line(std::string_view line);
  // Lines of text: the pieces between line feeds, and after the last one.
  void Text(std::string_view text);
  // The lines of the file at path from byte offset on. false when it cannot
  // be read (the tally then holds what was read before).
  bool File(const std::string& path, long offset = 0);

  // What a line stands for, as the report's writer tells it: a section
  // heading's title (between its dashes), a value row's before and after
  // columns (blanks at their ends aside) and a factor of the opening. Rows
  // and factors count only before (factors) or after (rows) the first section.
  void Section(std::string_view title);
  void Value(std::string_view before, std::string_view after);
  void Factor(std::string_view name, std::string_view value);

  // One entry per section, in the order the report first gives each.
  const std::vector<SectionCount>& sections() const { return sections_; }
  // The "NAME = VALUE" lines before the first section, in report order.
  const std::vector<std::pair<std::string, std::string>>& factors() const { return factors_; }

 private:
  std::vector<SectionCount> sections_;
  std::vector<std::pair<std::string, std::string>> factors_;
  bool in_heading_ = true;   // no section has begun yet
  std::size_t current_ = 0;  // the section rows count towards
  std::string heading_line_, name_;
};

// One entry per section, in the order the report first gives each.
std::vector<SectionCount> CountReportSections(const std::string& report);

// The "NAME = VALUE" lines before the first section (the relocation's
// factors), in report order.
std::vector<std::pair<std::string, std::string>> ReportFactors(const std::string& report);

}  // namespace zel_api
