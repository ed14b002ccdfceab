#include "api/report_summary.h"

#include <regex>
#include <sstream>

namespace zel_api {
namespace {

// Texts that mark a row of column headings rather than values.
constexpr const char* kHeadingMarks[] = {"After Relocation", "ACTION CODE", "From COA",
                                         "Before |                 After"};
// Subsection headings that belong to the card before them.
const std::regex kPowerDistributionPart("PD (LINE|MAIN|UNIT)");

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool IsHeading(const std::string& line, std::string& name) {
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

std::vector<std::string> Columns(const std::string& line) {
  std::vector<std::string> columns;
  std::stringstream stream(line);
  std::string column;
  while (std::getline(stream, column, '|')) columns.push_back(Trim(column));
  if (!line.empty() && line.back() == '|') columns.push_back("");
  return columns;
}

bool IsValueRow(const std::string& line) {
  int bars = 0;
  for (char c : line) bars += c == '|';
  if (bars < 3) return false;
  for (const char* mark : kHeadingMarks) {
    if (line.find(mark) != std::string::npos) return false;
  }
  return true;
}

}  // namespace

std::vector<SectionCount> CountReportSections(const std::string& report) {
  std::vector<SectionCount> sections;
  SectionCount* current = nullptr;
  std::stringstream stream(report);
  std::string line;
  while (std::getline(stream, line)) {
    std::string name;
    if (IsHeading(line, name)) {
      current = nullptr;
      for (SectionCount& section : sections) {
        if (section.section == name) current = &section;
      }
      if (!current) current = &sections.emplace_back(SectionCount{name});
      continue;
    }
    if (!current || !IsValueRow(line)) continue;
    const std::vector<std::string> columns = Columns(line);
    ++current->rows;
    if (columns[columns.size() - 1] != columns[columns.size() - 2]) ++current->changed;
  }
  return sections;
}

std::vector<std::pair<std::string, std::string>> ReportFactors(const std::string& report) {
  static const std::regex factor(R"(^\s*([A-Za-z_]+)\s+=\s+(\S+)\s*$)");
  std::vector<std::pair<std::string, std::string>> factors;
  std::stringstream stream(report);
  std::string line, name;
  while (std::getline(stream, line) && !IsHeading(line, name)) {
    std::smatch match;
    if (std::regex_match(line, match, factor)) factors.emplace_back(match[1], match[2]);
  }
  return factors;
}

}  // namespace zel_api
