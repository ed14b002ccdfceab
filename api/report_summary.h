// What a run's report says, counted: the values each card section lists and
// how many of them changed, and the factors in the report's heading.
//
// A value row is a row of column bars ("ZEQ#|name | before | after") that is
// not a column heading; it changed when its last two columns (before and after
// the run) differ, blanks aside. The subsections of the power-distribution card
// count towards that card.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zel_api {

struct SectionCount {
  std::string section;  // the heading without its dashes and " information"
  int rows = 0;
  int changed = 0;
};

// One entry per section, in the order the report first gives each.
std::vector<SectionCount> CountReportSections(const std::string& report);

// The "NAME = VALUE" lines before the first section (the relocation's
// factors), in report order.
std::vector<std::pair<std::string, std::string>> ReportFactors(const std::string& report);

}  // namespace zel_api
