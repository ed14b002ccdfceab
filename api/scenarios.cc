#include "api/scenarios.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "api/change_list.h"
#include "api/change_terms.h"
#include "api/guarded_run.h"
#include "api/page_template.h"
#include "api/review_page.h"
#include "exports/entry_points.h"
#include "host/czu_project.h"
#include "host/markup_text.h"
#include "host/path_text.h"
#include "host/quandex.h"
#include "host/staged_output.h"
#include "host/text_buffer.h"
#include "host/utf8_text.h"
#include "study/project_factor.h"

namespace zel_api {
namespace {

using ordered_json = nlohmann::ordered_json;

std::string Described(const Location& location) {
  return location.name.empty() ? "ZEL code " + location.code
                               : location.name + " (" + location.code + ")";
}

// The summary's line without its leading name, as the review page shows it.
std::string FactorFact(const zel_study::ProjectFactor& factor) {
  std::string line = zel_study::DescribeProjectFactor(factor);
  for (const std::string_view name : {"project factor: ", "project factor "}) {
    if (line.starts_with(name)) return line.substr(name.size());
  }
  return line;
}

Outcome RunOne(const std::string& dir, const std::string& scratch, const Location& plant,
               const Location& engineering, Scenario& scenario, ReviewHeader& header) {
  RunSettings settings;
  settings.dry_run = true;
  settings.report = scratch + "/ZelReport.dry-run.txt";
  // The review page's maker is handed the run's changes: the page itself is
  // never shown.
  settings.review = scratch + "/review.html";
  zel_study::ProjectFactor project_factor;
  RunRecord record;
  const Outcome outcome = GuardedRun(
      dir, settings, /*append=*/false,
      [&] {
        CzuProject project = CzuProject::FromDirectory(dir);
        project_factor = zel_study::ProjectFactorAt(project, plant.code, engineering.code);
        QUANDEX quandex{};
        CopyText(quandex.szPlantLocation, plant.name);
        CopyText(quandex.szEngrLocation,
                 engineering.code.empty() ? std::string(kRetainSentinel) : engineering.name);
        return ZEL_RelocateProject(&project, &quandex) != 0;
      },
      record,
      [&](const RunRecord& run, const ChangeList& changes, const PageSink&) {
        scenario.changes = changes.ToVector();
        TakeReportedHeader(run.opening, run.factors, header);
        return true;
      });
  if (!outcome.ok()) return outcome;
  scenario.label = Described(plant);
  scenario.factors = record.factors;
  scenario.project_factor = FactorFact(project_factor);
  scenario.messages = record.messages;
  return Outcome::Ok();
}

std::string Key(const Change& change) {
  return change.card + '\x1f' + change.set + '\x1f' + change.entry + '\x1f' + change.field;
}

std::string Html(const std::string& text) { return zu::EscapeMarkup(text, zu::Markup::kHtml); }

std::string ScriptJson(const ordered_json& value) {
  const std::string text = value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  std::string out;
  for (char c : text) out += c == '<' ? std::string("\\u003c") : std::string(1, c);
  return out;
}

std::string Utf8(const std::string& text) { return Latin1FallbackUtf8(text); }

// Extra rules of this page over the shared style: the marked cells.
constexpr const char* kScenarioStyle =
    "td.differs{background:#fff3c4;font-weight:600}td.kept{color:#777}"
    "table.scenarios td,table.scenarios th{padding:2px 6px;text-align:left}";

// Values of the kinds that are numbers are number cells, as in the changes
// workbook; codes and texts keep their text.
WorkbookCell ValueCell(const ScenarioRow& row, const std::string& value) {
  return row.numeric ? NumberOrTextCell(value) : TextCell(value);
}

}  // namespace

Outcome RunScenarios(const std::string& dir, const std::vector<Location>& plants,
                     const Location& engineering, ScenarioStudy& study) {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return Outcome::Fail(ZEL_WRITE_ERROR, "no temporary folder: " + error.message());
  zu::StagedOutput scratch("the scenarios' scratch folder");
  if (const zu::Status made =
          scratch.Prepare(zu::TextOf(temp / "zel-scenarios"), /*open_file=*/false);
      !made.ok)
    return Outcome::Fail(ZEL_WRITE_ERROR, made.error);
  study.engineering =
      engineering.code.empty() ? "kept where the project has it" : Described(engineering);
  for (const Location& plant : plants) {
    Scenario scenario;
    ReviewHeader header;
    Outcome outcome = RunOne(dir, scratch.folder(), plant, engineering, scenario, header);
    if (!outcome.ok()) {
      outcome.message = "scenario " + Described(plant) + ": " + outcome.message;
      return outcome;
    }
    if (study.project.empty()) {
      study.project = header.project;
      study.scenario = header.scenario;
    }
    study.scenarios.push_back(std::move(scenario));
  }
  return Outcome::Ok();
}

std::vector<ScenarioRow> ScenarioRows(const ScenarioStudy& study) {
  const std::size_t count = study.scenarios.size();
  std::vector<ScenarioRow> rows;
  std::map<std::string, std::size_t> row_of;
  for (std::size_t s = 0; s < count; ++s) {
    const Scenario& scenario = study.scenarios[s];
    const RunCurrency currency = RunCurrencyOf(scenario.changes);
    for (const Change& change : scenario.changes) {
      auto [at, added] = row_of.emplace(Key(change), rows.size());
      if (added) {
        const ChangeTerms terms = TermsOf(change, currency);
        ScenarioRow row{change.card,
                        terms.label,
                        FieldKindName(terms.kind),
                        change.set,
                        change.entry,
                        change.field,
                        change.units_before,
                        change.before,
                        {},
                        false,
                        terms.in_table && IsComparableKind(terms.kind)};
        // Until a scenario lists it, a value stays as it was.
        row.cells.assign(count, ScenarioCell{change.before, change.units_before, "", false});
        rows.push_back(std::move(row));
      }
      rows[at->second].cells[s] = {change.after, change.units_after,
                                   RelativeText(TermsOf(change, currency)), true};
    }
  }
  for (ScenarioRow& row : rows) {
    for (const ScenarioCell& cell : row.cells) {
      row.differs = row.differs || cell.after != row.cells.front().after ||
                    cell.units_after != row.cells.front().units_after;
    }
  }
  return rows;
}

std::string RenderScenariosPage(const ScenarioStudy& study) {
  const std::vector<ScenarioRow> rows = ScenarioRows(study);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n<title>Scenarios side by side</title>\n<style>" +
      std::string(kPageStyle) + kScenarioStyle + "</style>\n</head>\n<body>\n";
  html +=
      "<header><h1>Scenarios side by side</h1>\n<p class=\"dry-run\">Every scenario is a dry "
      "run: nothing in the project was changed.</p>\n<dl>";
  const std::pair<const char*, std::string> facts[] = {{"Project", study.project},
                                                       {"Scenario", study.scenario},
                                                       {"Present plant location", study.present},
                                                       {"Engineering location", study.engineering}};
  for (const auto& [name, value] : facts) {
    html += "<dt>" + std::string(name) + "</dt><dd>" +
            (value.empty() ? std::string("not known") : Html(value)) + "</dd>";
  }
  html +=
      "</dl></header>\n<main>\n<section><h2>Factors</h2>\n<div class=\"scroll\"><table "
      "class=\"scenarios\" id=\"factors\"><thead><tr><th>Plant location</th><th>Project "
      "factor</th><th>Factors</th><th>Messages of the system</th></tr></thead><tbody>";
  ordered_json data = {{"project", Utf8(study.project)},
                       {"scenarios", ordered_json::array()},
                       {"rows", ordered_json::array()}};
  for (const Scenario& scenario : study.scenarios) {
    std::string factors;
    ordered_json factor_data = ordered_json::object();
    for (const auto& [name, value] : scenario.factors) {
      factors += (factors.empty() ? "" : ", ") + name + " " + value;
      factor_data[Utf8(name)] = Utf8(value);
    }
    std::string messages;
    for (const std::string& message : scenario.messages) {
      messages += (messages.empty() ? "" : "; ") + message;
    }
    html += "<tr><td>" + Html(scenario.label) + "</td><td>" + Html(scenario.project_factor) +
            "</td><td>" + Html(factors) + "</td><td>" + Html(messages) + "</td></tr>";
    data["scenarios"].push_back({{"plant", Utf8(scenario.label)},
                                 {"project_factor", Utf8(scenario.project_factor)},
                                 {"factors", factor_data},
                                 {"values_changed", scenario.changes.size()}});
  }
  html += "</tbody></table></div></section>\n<section><h2>Values</h2>\n<p>" +
          std::to_string(rows.size()) +
          " values changed in at least one scenario; a marked cell is one the scenarios do not "
          "all leave the same; a grey one a scenario leaves as it was.</p>\n<div "
          "class=\"scroll\"><table class=\"scenarios\" id=\"values\"><thead><tr><th>Card</th>"
          "<th>Label</th><th>Set</th><th>Entry</th><th>Units</th><th>Before</th>";
  for (const Scenario& scenario : study.scenarios) {
    html += "<th>" + Html(scenario.label) + "</th><th>Units</th><th>Relative</th>";
  }
  html += "</tr></thead><tbody>\n";
  for (const ScenarioRow& row : rows) {
    html += "<tr" + std::string(row.differs ? " class=\"differs\"" : "") + "><td>" +
            Html(row.card) + "</td><td title=\"" + Html(row.field) + "\">" + Html(row.label) +
            "</td><td>" + Html(row.set) + "</td><td>" + Html(row.entry) + "</td><td>" +
            Html(row.units_before) + "</td><td>" + Html(row.before) + "</td>";
    ordered_json cells = ordered_json::array();
    for (const ScenarioCell& cell : row.cells) {
      const std::string marked = row.differs     ? " class=\"differs\""
                                 : !cell.changed ? " class=\"kept\""
                                                 : "";
      html += "<td" + marked + ">" + Html(cell.after) + "</td><td>" + Html(cell.units_after) +
              "</td><td>" + Html(cell.relative) + "</td>";
      cells.push_back({{"after", Utf8(cell.after)},
                       {"units_after", Utf8(cell.units_after)},
                       {"relative", cell.relative},
                       {"changed", cell.changed}});
    }
    html += "</tr>\n";
    data["rows"].push_back({{"card", Utf8(row.card)},
                            {"set", Utf8(row.set)},
                            {"entry", Utf8(row.entry)},
                            {"field", Utf8(row.field)},
                            {"label", Utf8(row.label)},
                            {"kind", row.kind},
                            {"units_before", Utf8(row.units_before)},
                            {"before", Utf8(row.before)},
                            {"differs", row.differs},
                            {"scenarios", cells}});
  }
  html +=
      "</tbody></table></div></section>\n</main>\n<script type=\"application/json\" "
      "id=\"scenarios-data\">" +
      ScriptJson(data) + "</script>\n</body>\n</html>\n";
  return html;
}

std::vector<WorkbookSheet> ScenariosWorkbook(const ScenarioStudy& study) {
  WorkbookSheet facts{"Scenarios",
                      {"Plant location", "Engineering location", "Project factor", "Factors",
                       "Values changed", "Messages"},
                      {}};
  for (const Scenario& scenario : study.scenarios) {
    std::string factors, messages;
    for (const auto& [name, value] : scenario.factors)
      factors += (factors.empty() ? "" : ", ") + name + " " + value;
    for (const std::string& message : scenario.messages)
      messages += (messages.empty() ? "" : "; ") + message;
    facts.rows.push_back({TextCell(scenario.label), TextCell(study.engineering),
                          TextCell(scenario.project_factor), TextCell(factors),
                          NumberCell(double(scenario.changes.size())), TextCell(messages)});
  }
  WorkbookSheet values{
      "Values",
      {"Card", "Label", "Field", "Set", "Entry", "Kind", "Units before", "Before", "Differs"},
      {}};
  for (const Scenario& scenario : study.scenarios) {
    values.heading.push_back(scenario.label);
    values.heading.push_back(scenario.label + " units");
    values.heading.push_back(scenario.label + " relative change");
  }
  for (const ScenarioRow& row : ScenarioRows(study)) {
    std::vector<WorkbookCell> cells = {
        TextCell(row.card),         TextCell(row.label),        TextCell(row.field),
        TextCell(row.set),          TextCell(row.entry),        TextCell(row.kind),
        TextCell(row.units_before), ValueCell(row, row.before), TextCell(row.differs ? "yes" : "")};
    for (const ScenarioCell& cell : row.cells) {
      cells.push_back(ValueCell(row, cell.after));
      cells.push_back(TextCell(cell.units_after));
      cells.push_back(cell.relative.empty()
                          ? TextCell("")
                          : FractionCell(std::strtod(cell.relative.c_str(), nullptr)));
    }
    values.rows.push_back(std::move(cells));
  }
  std::vector<WorkbookSheet> sheets;
  sheets.push_back(std::move(facts));
  sheets.push_back(std::move(values));
  return sheets;
}

}  // namespace zel_api
