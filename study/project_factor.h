// The project location factor: by how much a new plant location (and its
// engineering location) changes this project's own cost, weighed by the mix of
// costs the project holds.
//
// Every part is a group of amounts the project holds in its own currency; its
// weight is its share of their sum, and its factor is what the same work costs
// at the new location over what it costs at the present one, both converted to
// the country base currency. The project factor is the sum of weight x factor:
// 1.10 means the project costs 10 % more at the new location, currency apart.
// docs/guide.md names the parts and works an example through.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/czu_project.h"

class CountryDataCache;

namespace zel_study {

struct FactorPart {
  std::string name;              // "engineering", "site indirects", "equipment"
  double present_cost = 0;       // the project's amounts of this part, its currency
  double weight = 0;             // present_cost / the sum over all parts
  std::optional<double> factor;  // empty when the database lacks an input
};

struct ProjectFactor {
  // Sum of weight x factor; empty when the project holds no cost or a part
  // with weight lacks its factor (note says which).
  std::optional<double> factor;
  std::vector<FactorPart> parts;  // every part, in a fixed order, weight 0 included
  std::string note;               // why there is no factor; "" when there is one
};

// Said of a project whose mix holds no amount: no location has a factor then.
inline constexpr const char* kNoProjectCost =
    "the project holds no engineering hours and rates, indirects or equipment costs";

// Whether mix holds an amount greater than 0.
bool HoldsCost(const std::vector<FactorPart>& mix);

// The amounts of the project's mix, read from project's standard-basis store.
// REQUIRES: project is valid.
std::vector<FactorPart> ReadProjectMix(CzuProject& project);

// The factor of mix (ReadProjectMix) at plantCode, engineering at engrCode
// ("" = plantCode), against presentCode, all in country base base and bulk
// units units; reads the country data through cache.
ProjectFactor EvaluateProjectFactor(CountryDataCache& cache, std::vector<FactorPart> mix,
                                    const std::string& presentCode, const std::string& base,
                                    const std::string& plantCode, const std::string& engrCode);

// The factor of project, which must be the host's current project, at the
// plant and engineering locations given by ZEL code, "" for a location kept
// where the project is now; reads the relocation database itself. For a
// relocation's summary and its review page's header.
ProjectFactor ProjectFactorAt(CzuProject& project, const std::string& plantCode,
                              const std::string& engrCode);

// One line for people: "project factor 1.083 (engineering 62.1 % x 1.120, ...)"
// or "project factor: n/a (" + note + ")".
std::string DescribeProjectFactor(const ProjectFactor& factor);

}  // namespace zel_study
