#include "pages/report_summary.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "host/platform/open_file.h"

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
constexpr std::string_view kPowerDistributionParts[] = {"PD LINE", "PD MAIN", "PD UNIT"};

// Headings that name a card otherwise than the changes file does (scaling's
// report shortens some names): each section is counted under the card's one
// name, so that the report's rows and the changes of a card meet.
struct SectionName {
  const char* heading;
  const char* card;
};
constexpr SectionName kSectionNames[] = {
    {"Updating Manhours and Costs(Project Level Info)", "Standard basis"},
    {"EQUIP Card", "GEQUIP Card"},
    {"CIVIL Card", "GCIVIL Card"},
    {"STEEL Card", "GSTEEL Card"},
    {"ELEC Card", "GELEC Card"},
    {"INSTR Card", "GINSTR Card"},
    {"EN P Card", "ENP Card"},
    {"EN D Card", "END Card"},
};

// The lines are read by hand: regular expressions built for them cost more
// than the whole count of a small project's report.
bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || IsLineBreak(c); }
bool IsNameLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// A heading is dashes, a name that neither begins nor ends with one, and
// dashes again: "----Power information----".
bool IsHeading(const std::string& line, std::string& name) {
  // Most lines are rows: only a line that starts and ends with a dash can be
  // a heading.
  if (line.size() < 4 || line.front() != '-' || line.back() != '-') return false;
  const std::size_t first = line.find_first_not_of('-');
  const std::size_t last = line.find_last_not_of('-');
  if (first == std::string::npos || last <= first) return false;
  const std::string_view inside = std::string_view(line).substr(first, last - first + 1);
  // Between its first and last characters a name holds no line break.
  const std::string_view middle = inside.substr(1, inside.size() - 2);
  if (std::any_of(middle.begin(), middle.end(), IsLineBreak)) return false;
  name.assign(inside);
  return true;
}

// The name a section is counted under: its title without " information";
// the power-distribution subsections count towards their card.
void CountedName(std::string& name) {
  const std::string suffix = " information";
  if (name.size() > suffix.size() && name.ends_with(suffix))
    name.resize(name.size() - suffix.size());
  for (std::string_view part : kPowerDistributionParts)
    if (name == part) name = "PD Card";
  for (const SectionName& known : kSectionNames) {
    if (name == known.heading) name = known.card;
  }
}

// A factor of the report's heading: "  NAME = VALUE", the name of letters and
// underscores, the value without blanks. false for any other line.
bool IsFactor(std::string_view line, std::string_view& name, std::string_view& value) {
  std::size_t at = 0;
  const auto skip_spaces = [&] {
    const std::size_t from = at;
    while (at < line.size() && IsSpace(line[at])) ++at;
    return at > from;
  };
  skip_spaces();
  const std::size_t name_start = at;
  while (at < line.size() && IsNameLetter(line[at])) ++at;
  if (at == name_start) return false;
  name = line.substr(name_start, at - name_start);
  if (!skip_spaces() || at >= line.size() || line[at] != '=') return false;
  ++at;
  if (!skip_spaces()) return false;
  const std::size_t value_start = at;
  while (at < line.size() && !IsSpace(line[at])) ++at;
  if (at == value_start) return false;
  value = line.substr(value_start, at - value_start);
  skip_spaces();
  return at == line.size();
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

// Calls visit(line) for each line of text: the pieces between line feeds, and
// the piece after the last one when it is not empty.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    visit(text.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

void ReportTally::Line(std::string_view line) {
  // The report is a text file: on Windows its lines end in CRLF.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Only a line that starts and ends with a dash can be a heading (some
  // headings end in a blank); the others, nearly all of them, are looked at
  // in place.
  std::string_view heading = line;
  while (!heading.empty() && heading.back() == ' ') heading.remove_suffix(1);
  if (heading.size() >= 4 && heading.front() == '-' && heading.back() == '-') {
    heading_line_.assign(heading);
    std::string title;
    if (IsHeading(heading_line_, title)) {
      Section(title);
      return;
    }
  }
  if (in_heading_) {
    // The factors stand in the report's heading, before the first section.
    std::string_view name, value;
    if (IsFactor(line, name, value)) Factor(name, value);
    return;
  }
  if (!IsValueRow(line)) return;
  const auto [before, after] = LastTwoColumns(line);
  Value(before, after);
}

void ReportTally::Section(std::string_view title) {
  name_.assign(title);
  CountedName(name_);
  in_heading_ = false;
  current_ = sections_.size();
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (sections_[i].section == name_) current_ = i;
  }
  if (current_ == sections_.size()) sections_.push_back(SectionCount{name_});
}

void ReportTally::Value(std::string_view before, std::string_view after) {
  if (in_heading_) return;
  SectionCount& section = sections_[current_];
  ++section.rows;
  if (TrimView(before) != TrimView(after)) ++section.changed;
}

void ReportTally::Factor(std::string_view name, std::string_view value) {
  if (in_heading_) factors_.emplace_back(name, value);
}

void ReportTally::Text(std::string_view text) {
  ForEachLine(text, [this](std::string_view line) { Line(line); });
}

bool ReportTally::File(const std::string& path, long offset) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(zu::platform::OpenFile(path, "rb"), &std::fclose);
  if (!file || std::fseek(file.get(), offset, SEEK_SET) != 0) return false;
  // A piece at a time: the report of a large run is as large as its store,
  // and holding it whole would add its size to the command's memory.
  std::vector<char> piece(1 << 20);
  std::string partial;  // a line cut by the end of a piece
  std::size_t read;
  while ((read = std::fread(piece.data(), 1, piece.size(), file.get())) > 0) {
    const std::string_view text(piece.data(), read);
    std::size_t at = 0;
    if (!partial.empty()) {
      const std::size_t feed = text.find('\n');
      if (feed == std::string_view::npos) {
        partial.append(text);
        continue;
      }
      partial.append(text.substr(0, feed));
      Line(partial);
      partial.clear();
      at = feed + 1;
    }
    const std::size_t last_feed = text.rfind('\n');
    if (last_feed == std::string_view::npos || last_feed < at) {
      partial.assign(text.substr(at));
      continue;
    }
    Text(text.substr(at, last_feed + 1 - at));  // whole lines, each with its feed
    partial.assign(text.substr(last_feed + 1));
  }
  if (std::ferror(file.get())) return false;
  if (!partial.empty()) Line(partial);
  return true;
}

std::vector<SectionCount> CountReportSections(const std::string& report) {
  ReportTally tally;
  tally.Text(report);
  return tally.sections();
}

std::vector<std::pair<std::string, std::string>> ReportFactors(const std::string& report) {
  ReportTally tally;
  tally.Text(report);
  return tally.factors();
}

}  // namespace zel_api
