// The siting study as a plain SVG bar chart: one band per location, in the
// order the study holds its rows, with a bar for the labour cost index and one
// for the civil bulk-material index, the present location highlighted, a
// reference line at 100 and labelled axes.
//
// Every location is an element <g class="location"> (class "location present"
// for the present one) holding a <rect class="bar labour"> and a
// <rect class="bar bulk"> for each index it has; an index that is not
// available is a <text class="na"> "n/a" instead. Texts are written as UTF-8
// (8-bit bytes that are not UTF-8 are read as Latin-1) and XML-escaped, so the
// file is well-formed whatever the database holds.
#pragma once

#include <string>

#include "study/siting_study.h"

namespace zel_study {

// The whole SVG document.
std::string RenderSitingChart(const SitingStudy& study, const std::string& sortName);

// Writes the chart to path. Returns 1, or 0 when the file cannot be written.
int WriteSitingChart(const SitingStudy& study, const std::string& sortName,
                     const std::string& path);

}  // namespace zel_study
