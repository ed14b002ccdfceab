#include "api/report_summary.h"

#include <algorithm>
#include <regex>
#include <string_view>

namespace zel_api {
namespace {

// Texts that mark a row of column headings rather than values.
constexpr const char* kHeadingMarks[] = {"After Relocation", "ACTION CODE", "From COA",
                                         "Before |                 After"};
// IsValueRow looks for the marks only in rows that hold a capital A.
constexpr bool EveryMarkHoldsCapitalA() {
  for (const char* mark : kHeadingMarks) {
    bool holds = false;
    for (const char* c = mark; *c; ++c) holds = holds || *c == 'A';
    if (!holds) return false;
  }
  return true;
}
static_assert(EveryMarkHoldsCapitalA());
// Subsection headings that belong to the card before them.
const std::regex kPowerDistributionPart("PD (LINE|MAIN|UNIT)");

bool IsHeading(const std::string& line, std::string& name) {
  // Most lines are rows: only a line that starts and ends with a dash can be
  // a heading.
  if (line.size() < 4 || line.front() != '-' || line.back() != '-') return false;
  static const std::regex heading("^-+([^-].*[^-])-+$");
  std::smatch match;
  if (!std::regex_match(line, match, heading)) return false;
  name = match[1].str();
  const std::string suffix = " information";
  if (name.size() > suffix.size() && name.ends_with(suffix))
    name.resize(name.size() - suffix.size());
  if (std::regex_match(name, kPowerDistributionPart)) name = "PD Card";
  return true;
}

bool IsPadding(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Blanks of a column's ends, as the rows pad them. (A report has a few
// hundred thousand rows: a plain loop over the padding costs a fraction of
// find_first_not_of's.)
std::string_view TrimView(std::string_view text) {
  std::size_t first = 0, end = text.size();
  while (first < end && IsPadding(text[first])) ++first;
  while (end > first && IsPadding(text[end - 1])) --end;
  return text.substr(first, end - first);
}

// The last two columns of a row of at least three bars ("" after a closing
// bar). Views into line: a report has a row for every value it shows, and
// copying each row's columns cost more than the rest of the count.
std::pair<std::string_view, std::string_view> LastTwoColumns(std::string_view line) {
  const std::size_t last_bar = line.rfind('|');
  const std::size_t bar_before = line.rfind('|', last_bar - 1);
  return {TrimView(line.substr(bar_before + 1, last_bar - bar_before - 1)),
          TrimView(line.substr(last_bar + 1))};
}

bool IsValueRow(std::string_view line) {
  std::size_t bars = 0;
  for (std::size_t at = line.find('|'); at != std::string_view::npos && bars < 3;
       at = line.find('|', at + 1))
    ++bars;
  if (bars < 3) return false;
  // Every mark holds a capital A: most rows hold none and need no search.
  if (line.find('A') == std::string_view::npos) return true;
  for (const char* mark : kHeadingMarks) {
    if (line.find(mark) != std::string_view::npos) return false;
  }
  return true;
}

// Calls visit(line) for each line of text, split as std::getline splits
// them, without copying the text, until visit returns false.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit) {
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    line.assign(text, at, end - at);
    at = end + 1;
    if (!visit(line)) return;
  }
}

}  // namespace

std::vector<SectionCount> CountReportSections(const std::string& report) {
  std::vector<SectionCount> sections;
  SectionCount* current = nullptr;
  std::string heading_line, name;
  const std::string_view text(report);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Only a line that starts and ends with a dash can be a heading; the
    // others, nearly all of them, are looked at in place.
    if (line.size() >= 4 && line.front() == '-' && line.back() == '-') {
      heading_line.assign(line);
      if (IsHeading(heading_line, name)) {
        current = nullptr;
        for (SectionCount& section : sections) {
          if (section.section == name) current = &section;
        }
        if (!current) current = &sections.emplace_back(SectionCount{name});
        continue;
      }
    }
    if (!current || !IsValueRow(line)) continue;
    const auto [before, after] = LastTwoColumns(line);
    ++current->rows;
    if (before != after) ++current->changed;
  }
  return sections;
}

std::vector<std::pair<std::string, std::string>> ReportFactors(const std::string& report) {
  static const std::regex factor(R"(^\s*([A-Za-z_]+)\s+=\s+(\S+)\s*$)");
  std::vector<std::pair<std::string, std::string>> factors;
  std::string name;
  ForEachLine(report, [&](const std::string& line) {
    if (IsHeading(line, name)) return false;
    std::smatch match;
    if (std::regex_match(line, match, factor)) factors.emplace_back(match[1], match[2]);
    return true;
  });
  return factors;
}

}  // namespace zel_api
