/*
 * Turns a study into text in one of three formats and maps a format name to its enum value.
 * FormatStudy picks the writer. Table and Csv both walk kColumns, passing each cell function their
 * own text for a missing value and their own index precision, while Json names its fields itself;
 * a new row value must therefore be added in both places to reach all three outputs. Rows are
 * taken in the order given and sortName is merely printed, so the caller sorts beforehand.
 */
#include "study/siting_formats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>

#include "host/csv_text.h"
#include "host/text_buffer.h"

namespace zel_study {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kMissing = "n/a";
constexpr const char* kWarningSeparator = "; ";

// Fixed notation without an exponent: 1.5 with two decimals gives "1.50".
std::string Fixed(const std::optional<double>& value, int decimals, const char* missing) {
  if (!value) return missing;
  char text[64];
  FormatText(text, sizeof text, "%.*f", decimals, *value);
  return text;
}

std::string JoinWarnings(const SitingRow& row) {
  std::string joined;
  for (const std::string& warning : row.warnings) {
    if (!joined.empty()) joined += kWarningSeparator;
    joined += warning;
  }
  return joined;
}

// One column of the table and the CSV file: its two headings and its cell,
// given the text for a missing value and the decimals of the indices.
struct Column {
  const char* table_heading;
  const char* csv_heading;
  bool right_aligned;
  // A plain function pointer, to which the lambdas in kColumns convert because they capture
  // nothing. Text cells ignore both extra arguments, and multiplier cells ignore the decimals.
  std::string (*cell)(const SitingRow& row, const char* missing, int index_decimals);
};

constexpr int kMultiplierDecimals = 6;

// This is the table's order and also sets the CSV field positions. Adding a column at the end and
// raising kCsvColumnsAfterWarnings by one leaves the existing CSV positions as they are; inserting
// it elsewhere shifts them.
constexpr Column kColumns[] = {
    {"Location", "name", false, [](const SitingRow& r, const char*, int) { return r.name; }},
    {"Code", "code", true, [](const SitingRow& r, const char*, int) { return r.code; }},
    {"Currency", "currency", false,
     [](const SitingRow& r, const char*, int) { return r.currency; }},
    {"Hz", "frequency", true, [](const SitingRow& r, const char*, int) { return r.frequency; }},
    {"Wires", "wire_sizes", false,
     [](const SitingRow& r, const char*, int) { return r.wire_sizes; }},
    {"Money", "money_multiplier", true,
     [](const SitingRow& r, const char* m, int) {
       return Fixed(r.money_multiplier, kMultiplierDecimals, m);
     }},
    {"Man-hours", "manhour_multiplier", true,
     [](const SitingRow& r, const char* m, int) {
       return Fixed(r.manhour_multiplier, kMultiplierDecimals, m);
     }},
    {"Productivity", "productivity_multiplier", true,
     [](const SitingRow& r, const char* m, int) {
       return Fixed(r.productivity_multiplier, kMultiplierDecimals, m);
     }},
    {"Engr rate", "engr_exchange_rate", true,
     [](const SitingRow& r, const char* m, int) {
       return Fixed(r.engr_exchange_rate, kMultiplierDecimals, m);
     }},
    {"Labour idx", "labour_index", true,
     [](const SitingRow& r, const char* m, int d) { return Fixed(r.labour_index, d, m); }},
    {"Bulk idx", "bulk_index", true,
     [](const SitingRow& r, const char* m, int d) { return Fixed(r.bulk_index, d, m); }},
    {"Project", "project_factor", true,
     [](const SitingRow& r, const char* m, int) {
       return Fixed(r.project.factor, kMultiplierDecimals, m);
     }},
};

std::string EngineeringText(const SitingStudy& study) {
  // An empty code means that each row was evaluated with its own location as the engineering
  // location.
  return study.engr_code.empty() ? "each plant location" : study.engr_code;
}

void Pad(std::string& line, const std::string& cell, std::size_t width, bool right) {
  // The comparison comes first because the unsigned subtraction would wrap round for a cell longer
  // than width. Such a cell is kept whole and gets no fill.
  const std::string fill(width > cell.size() ? width - cell.size() : 0, ' ');
  line += right ? fill + cell : cell + fill;
}

// Works in two passes: the first builds the cells and finds the widest per column, the second
// prints with those widths. cells[r] belongs to study.rows[r], so both passes must take the rows
// in the same order.
std::string Table(const SitingStudy& study, const std::string& sortName) {
  constexpr int kIndexDecimals = 2;
  constexpr std::size_t kColumnCount = std::size(kColumns);
  std::vector<std::vector<std::string>> cells;
  std::size_t widths[kColumnCount];
  // The heading is the least width: "Money" starts at 5, and a cell "1.000000" raises it to 8.
  for (std::size_t c = 0; c < kColumnCount; ++c) widths[c] = std::strlen(kColumns[c].table_heading);
  for (const SitingRow& row : study.rows) {
    std::vector<std::string> line;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      line.push_back(kColumns[c].cell(row, kMissing, kIndexDecimals));
      widths[c] = std::max(widths[c], line.back().size());
    }
    cells.push_back(std::move(line));
  }

  std::string out = "Siting study of " + study.project + " (" + study.scenario +
                    "): country base " + study.country_base + ", present location " +
                    study.present_code + ", engineering location " + EngineeringText(study) +
                    ", sorted by " + sortName + "\n";
  // Two blanks stand above the row marker, "* " or two spaces, to keep the columns aligned.
  std::string heading = "  ";
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    Pad(heading, kColumns[c].table_heading, widths[c], kColumns[c].right_aligned);
    heading += "  ";
  }
  out += heading + "Warnings\n";
  for (std::size_t r = 0; r < study.rows.size(); ++r) {
    std::string line = study.rows[r].present ? "* " : "  ";
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      Pad(line, cells[r][c], widths[c], kColumns[c].right_aligned);
      line += "  ";
    }
    // Warnings come last and need no padding. A row without them would end in separator blanks,
    // which the next loop strips.
    line += JoinWarnings(study.rows[r]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  out += "* present location; indices: present location = 100\n";
  if (!study.project_note.empty()) out += "Project factor: n/a, " + study.project_note + "\n";
  return out;
}

// The last columns of kColumns that CSV writes after "warnings": they came
// later, and programs read the earlier columns by position.
constexpr std::size_t kCsvColumnsAfterWarnings = 1;

std::string Csv(const SitingStudy& study) {
  constexpr int kIndexDecimals = 6;
  const std::span<const Column> columns(kColumns);
  // With 12 columns, before holds the first 11 and after holds project_factor. A line thus has 14
  // fields: present, the 11, warnings as field 13 and project_factor as field 14.
  const auto before = columns.first(columns.size() - kCsvColumnsAfterWarnings);
  const auto after = columns.last(kCsvColumnsAfterWarnings);
  std::string out = "present";
  for (const Column& column : before) out += std::string(",") + column.csv_heading;
  out += ",warnings";
  for (const Column& column : after) out += std::string(",") + column.csv_heading;
  out += '\n';
  for (const SitingRow& row : study.rows) {
    out += row.present ? "1" : "0";
    for (const Column& column : before) {
      out += ',';
      out += zu::CsvCell(column.cell(row, "", kIndexDecimals));
    }
    out += ',';
    out += zu::CsvCell(JoinWarnings(row));
    for (const Column& column : after) {
      out += ',';
      out += zu::CsvCell(column.cell(row, "", kIndexDecimals));
    }
    out += '\n';
  }
  return out;
}

// Both branches are made json so that the conditional has one type. The library also writes a NaN
// or an infinity as null.
json Number(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

std::string Json(const SitingStudy& study, const std::string& sortName) {
  // ordered_json keeps keys in insertion order, so the order of the assignments is the order in
  // the output.
  json document;
  document["project"] = study.project;
  document["scenario"] = study.scenario;
  document["country_base"] = study.country_base;
  document["present_code"] = study.present_code;
  document["units"] = study.units;
  document["engineering_code"] = study.engr_code.empty() ? json(nullptr) : json(study.engr_code);
  document["sort"] = sortName;
  document["project_note"] = study.project_note.empty() ? json(nullptr) : json(study.project_note);
  // Made an array explicitly because a default json is null: a study without rows gives [], and so
  // do empty parts below.
  json rows = json::array();
  for (const SitingRow& row : study.rows) {
    json entry;
    entry["name"] = row.name;
    entry["code"] = row.code;
    entry["present"] = row.present;
    entry["currency"] = row.currency;
    entry["frequency"] = row.frequency;
    entry["wire_sizes"] = row.wire_sizes;
    entry["money_multiplier"] = Number(row.money_multiplier);
    entry["manhour_multiplier"] = Number(row.manhour_multiplier);
    entry["productivity_multiplier"] = Number(row.productivity_multiplier);
    entry["engr_exchange_rate"] = Number(row.engr_exchange_rate);
    entry["labour_index"] = Number(row.labour_index);
    entry["bulk_index"] = Number(row.bulk_index);
    entry["warnings"] = row.warnings;
    entry["project_factor"] = Number(row.project.factor);
    json parts = json::array();
    for (const FactorPart& part : row.project.parts) {
      // The library reads a braced list of pairs that each begin with a string as an object, so a
      // part becomes one object with four keys.
      parts.push_back({{"part", part.name},
                       {"present_cost", part.present_cost},
                       {"weight", part.weight},
                       {"factor", Number(part.factor)}});
    }
    entry["project_parts"] = std::move(parts);
    rows.push_back(std::move(entry));
  }
  document["locations"] = std::move(rows);
  // Database texts are 8-bit: bytes that are not UTF-8 must not stop the output.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

// The match is exact, so "CSV" is refused, and format keeps its old value when nothing matches.
bool ParseStudyFormat(const std::string& name, StudyFormat& format) {
  static constexpr std::pair<const char*, StudyFormat> kFormats[] = {
      {"table", StudyFormat::kTable}, {"csv", StudyFormat::kCsv}, {"json", StudyFormat::kJson}};
  for (const auto& [text, value] : kFormats) {
    if (name == text) {
      format = value;
      return true;
    }
  }
  return false;
}

std::string FormatStudy(const SitingStudy& study, StudyFormat format, const std::string& sortName) {
  switch (format) {
    case StudyFormat::kCsv:
      return Csv(study);
    case StudyFormat::kJson:
      return Json(study, sortName);
    // Takes kTable and any value outside the enumerators, so that each path returns a text.
    default:
      return Table(study, sortName);
  }
}

}  // namespace zel_study
