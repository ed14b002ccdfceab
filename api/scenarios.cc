/*
 * Relocates one project to several plant locations as dry runs and gathers what each would change
 * into a study. RunScenarios makes one scratch folder for all the runs and calls RunOne for each
 * plant in turn; RunOne collects its results through the callbacks it gives GuardedRun. The first
 * failure ends the loop, and scenarios gathered before it stay in study.
 */
#include "api/scenarios.h"

#include <filesystem>
#include <system_error>

#include "api/guarded_run.h"
#include "exports/entry_points.h"
#include "host/czu_project.h"
#include "host/path_text.h"
#include "host/quandex.h"
#include "host/staged_output.h"
#include "host/text_buffer.h"
#include "pages/change_list.h"
#include "pages/change_terms.h"
#include "pages/review_page.h"
#include "study/project_factor.h"

namespace zel_api {
namespace {

// Name "North" with code "12" gives "North (12)"; without a name it is "ZEL code 12".
std::string Described(const Location& location) {
  return location.name.empty() ? "ZEL code " + location.code
                               : location.name + " (" + location.code + ")";
}

// The summary's line without its leading name, as the review page shows it.
std::string FactorFact(const zel_study::ProjectFactor& factor) {
  std::string line = zel_study::DescribeProjectFactor(factor);
  // "project factor: 1.05" becomes "1.05"; a line with neither beginning is returned whole.
  for (const std::string_view name : {"project factor: ", "project factor "}) {
    if (line.starts_with(name)) return line.substr(name.size());
  }
  return line;
}

Outcome RunOne(const std::string& dir, const std::string& scratch, const Location& plant,
               const Location& engineering, Scenario& scenario, ReviewHeader& header) {
  // The file names are the same for each plant, which works because the runs follow one another
  // and their results are kept in memory.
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
        // Taken before the relocation call, which works on this same project object.
        project_factor = zel_study::ProjectFactorAt(project, plant.code, engineering.code);
        QUANDEX quandex{};
        CopyText(quandex.szPlantLocation, plant.name);
        // An empty code sends the retain sentinel in place of a name, so the engineering location
        // stays as the project has it.
        CopyText(quandex.szEngrLocation,
                 engineering.code.empty() ? std::string(kRetainSentinel) : engineering.name);
        return ZEL_RelocateProject(&project, &quandex) != 0;
      },
      record,
      [&](const RunRecord& run, const ChangeList& changes, const PageSink&) {
        // Copied out here because the list is only lent to this callback, while the scenario
        // outlives the run.
        scenario.changes = changes.ToVector();
        TakeReportedHeader(run.opening, run.factors, header);
        return true;
      });
  if (!outcome.ok()) return outcome;
  // Filled only after a successful run; project_factor was set inside the first callback.
  scenario.label = Described(plant);
  scenario.factors = record.factors;
  scenario.project_factor = FactorFact(project_factor);
  scenario.messages = record.messages;
  return Outcome::Ok();
}

}  // namespace

Outcome RunScenarios(const std::string& dir, const std::vector<Location>& plants,
                     const Location& engineering, ScenarioStudy& study) {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return Outcome::Fail(ZEL_WRITE_ERROR, "no temporary folder: " + error.message());
  zu::StagedOutput scratch("the scenarios' scratch folder");
  // Place is never called, so the target name itself is not created: only the private folder is
  // used, and it lasts until scratch goes out of scope at return.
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
    // The heading comes from the first run that reports a project name; later runs do not replace
    // it.
    if (study.project.empty()) {
      study.project = header.project;
      study.scenario = header.scenario;
    }
    study.scenarios.push_back(std::move(scenario));
  }
  return Outcome::Ok();
}

}  // namespace zel_api
