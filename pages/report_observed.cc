#include "pages/report_observed.h"

namespace zel_api {
namespace {

// A fact's text as its line in the report shows it: up to the first line
// feed, blanks at the ends aside.
std::string AsShown(const char* text) {
  std::string_view shown = text ? text : "(null)";
  shown = shown.substr(0, shown.find('\n'));
  constexpr const char* kBlanks = " \t\r\v\f";
  const std::size_t first = shown.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return "";
  return std::string(shown.substr(first, shown.find_last_not_of(kBlanks) - first + 1));
}

std::string Location(const char* name, const char* code) {
  return AsShown(name) + " (" + AsShown(code) + ")";
}

}  // namespace

void ObservedReport::Opening(const ReportOpening& opening, const ReportFactor* shown) {
  for (std::size_t i = 0; i < kReportFactorCount; ++i) tally_.Factor(shown[i].name, shown[i].shown);
  if (opening_.seen) return;
  opening_.seen = true;
  opening_.project = AsShown(opening.project);
  opening_.scenario = AsShown(opening.scenario);
  opening_.date = AsShown(opening.date);
  opening_.new_plant = Location(opening.plant_name, opening.plant_code);
  opening_.new_engineering = Location(opening.engineering_name, opening.engineering_code);
}

}  // namespace zel_api
