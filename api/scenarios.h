// Scenarios side by side: the project relocated to each of several plant
// locations as dry runs, and every value any of them changes in one table,
// with its value before and one after column per scenario.
//
// Each scenario is a dry run of its own (api/guarded_run.h): it takes the
// project's run lock, relocates, lists its changes and rolls back, so the
// project is never changed; its report and review go to a private scratch
// folder that is removed afterwards. A value a scenario leaves alone is shown
// there as its value before.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "api/host_checks.h"
#include "api/outcome.h"
#include "pages/scenarios_page.h"

namespace zel_api {

// Dry runs of relocating the project in dir (the host's current project) to
// each of plants, with engineering at engineering (code "" keeps each
// scenario's engineering location where the project has it). OK with study
// filled; else the first run's failure, naming the scenario.
Outcome RunScenarios(const std::string& dir, const std::vector<Location>& plants,
                     const Location& engineering, ScenarioStudy& study);

}  // namespace zel_api
