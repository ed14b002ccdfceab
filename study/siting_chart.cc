/*
 * Renders a study as one SVG string and can write that string to a file. RenderSitingChart first
 * scans the finite indices to fix the horizontal scale, then appends elements from back to front,
 * because SVG paints in document order: background, title, legend, grid, location bands, and last
 * the reference line and axes. The kSeries table drives the scale, the legend and the bars alike.
 * No state is kept between calls.
 */
#include "study/siting_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "host/markup_text.h"
#include "host/platform/path_text.h"
#include "host/text_buffer.h"

namespace zel_study {
namespace {

// Layout, in SVG user units (pixels).
constexpr double kLabelWidth = 260;  // location names left of the plot
constexpr double kPlotWidth = 560;
constexpr double kRightMargin = 40;
constexpr double kTopMargin = 78;   // title and legend
constexpr double kBandHeight = 26;  // one location
constexpr double kBarHeight = 10;
constexpr double kBottomMargin = 56;  // tick labels and axis title
constexpr double kReference = 100;    // the present location's index

// One index as the chart shows it. The member pointer lets the loops read an index with
// row.*series.value, so they need no code per series.
struct Series {
  const char* css_class;
  const char* legend;
  const char* colour;
  const char* present_colour;
  std::optional<double> SitingRow::*value;
};
// The first entry is the upper bar of a band and the left legend entry. Legend texts go into the
// SVG unescaped, so they must hold no markup characters. Two bars of 10 fit a band of 26; a third
// would not.
constexpr Series kSeries[] = {
    {"labour", "Labour cost index", "#4a7ab8", "#1f3f6e", &SitingRow::labour_index},
    {"bulk", "Civil bulk-material index", "#d59a3c", "#8a5a10", &SitingRow::bulk_index},
};

std::string Xml(const std::string& text) { return zu::EscapeMarkup(text, zu::Markup::kXml); }

std::string Num(double value) {
  char text[64];
  FormatText(text, sizeof text, "%.1f", value);
  return text;
}

std::string TickLabel(double value) {
  char text[64];
  FormatText(text, sizeof text, "%g", value);
  return text;
}

// A tick step of 1, 2 or 5 times a power of ten that gives about six ticks.
double TickStep(double top) {
  // For top = 130, rough is 21.67 and power 10; 10 and 20 are too small, so the step is 50. For
  // top = 400, rough is 66.67 and even 50 falls short, which leaves 10 * power = 100. The
  // logarithm needs top above zero; the caller starts it at 100.
  const double rough = top / 6;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10 * power;
}

}  // namespace

std::string RenderSitingChart(const SitingStudy& study, const std::string& sortName) {
  // Starting at the reference keeps the line at 100 inside the plot even when all indices are
  // lower. Infinite and NaN values are passed over, since they would spoil the scale.
  double top = kReference;
  for (const SitingRow& row : study.rows) {
    for (const Series& series : kSeries) {
      if (const auto& value = row.*series.value; value && std::isfinite(*value))
        top = std::max(top, *value);
    }
  }
  const double step = TickStep(top);
  // Rounding up to whole steps puts the last tick on the right edge: top = 130 with step 50 gives
  // 150, and x_of(100) is then 260 + 560 * 100 / 150 = 633.3.
  const double axis_max = std::ceil(top / step) * step;
  const auto x_of = [&](double value) {
    return kLabelWidth + kPlotWidth * std::clamp(value, 0.0, axis_max) / axis_max;
  };
  const double plot_height = kBandHeight * static_cast<double>(study.rows.size());
  const double width = kLabelWidth + kPlotWidth + kRightMargin;
  const double height = kTopMargin + plot_height + kBottomMargin;
  const double plot_bottom = kTopMargin + plot_height;

  std::string present_name = study.present_code;
  for (const SitingRow& row : study.rows) {
    // Without a row marked present, the code set above stays in the title.
    if (row.present) present_name = row.name;
  }
  const std::string title = "Siting study of " + study.project + " (" + study.scenario +
                            "): present location " + present_name + ", sorted by " + sortName;

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" +
         Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<title>" + Xml(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text class=\"chart-title\" x=\"12\" y=\"24\" font-size=\"15\" font-weight=\"bold\">" +
         Xml(title) + "</text>\n";

  // Legend.
  double legend_x = kLabelWidth;
  for (const Series& series : kSeries) {
    svg += "<rect x=\"" + Num(legend_x) + "\" y=\"40\" width=\"14\" height=\"10\" fill=\"" +
           series.colour + "\"/>\n";
    svg += "<text x=\"" + Num(legend_x + 20) + "\" y=\"49\">" + series.legend + "</text>\n";
    legend_x += 200;
  }

  // Grid and tick labels.
  svg += "<g class=\"x-axis\" fill=\"#444\">\n";
  // The half step of slack keeps the last tick if the repeated addition drifts slightly, and is
  // too small to let in another one.
  for (double tick = 0; tick <= axis_max + step / 2; tick += step) {
    const std::string x = Num(x_of(tick));
    svg += "<line x1=\"" + x + "\" y1=\"" + Num(kTopMargin) + "\" x2=\"" + x + "\" y2=\"" +
           Num(plot_bottom) + "\" stroke=\"#e2e2e2\"/>\n";
    svg += "<text x=\"" + x + "\" y=\"" + Num(plot_bottom + 16) + "\" text-anchor=\"middle\">" +
           TickLabel(tick) + "</text>\n";
  }
  svg += "</g>\n";

  // One band per location.
  for (std::size_t i = 0; i < study.rows.size(); ++i) {
    const SitingRow& row = study.rows[i];
    const double band_top = kTopMargin + kBandHeight * static_cast<double>(i);
    svg += std::string("<g class=\"location") + (row.present ? " present" : "") +
           "\" data-code=\"" + Xml(row.code) + "\">\n";
    if (row.present) {
      // Comes before the label and bars of its group so that it lies behind them.
      svg += "<rect class=\"highlight\" x=\"0\" y=\"" + Num(band_top) + "\" width=\"" + Num(width) +
             "\" height=\"" + Num(kBandHeight) + "\" fill=\"#fff3c4\"/>\n";
    }
    svg += "<text class=\"label\" x=\"" + Num(kLabelWidth - 8) + "\" y=\"" +
           Num(band_top + kBandHeight / 2 + 4) + "\" text-anchor=\"end\"" +
           (row.present ? " font-weight=\"bold\"" : "") + ">" + Xml(row.name) +
           (row.present ? " (present)" : "") + "</text>\n";
    // Centres the pair of bars: (26 - 2 * 10) / 2 leaves 3 units above and below.
    double bar_top = band_top + (kBandHeight - 2 * kBarHeight) / 2;
    for (const Series& series : kSeries) {
      const std::optional<double>& value = row.*series.value;
      if (value && std::isfinite(*value)) {
        // x_of clamps a negative value to a bar of zero width, while the tooltip still gives the
        // value itself.
        svg += std::string("<rect class=\"bar ") + series.css_class + "\" x=\"" + Num(kLabelWidth) +
               "\" y=\"" + Num(bar_top) + "\" width=\"" + Num(x_of(*value) - kLabelWidth) +
               "\" height=\"" + Num(kBarHeight) + "\" fill=\"" +
               (row.present ? series.present_colour : series.colour) + "\"><title>" +
               Xml(row.name) + ": " + series.legend + " " + Num(*value) + "</title></rect>\n";
      } else {
        svg += "<text class=\"na\" x=\"" + Num(kLabelWidth + 4) + "\" y=\"" +
               Num(bar_top + kBarHeight - 1) + "\" font-size=\"10\" fill=\"#999\">n/a</text>\n";
      }
      // Advances for a missing index too, so the bulk bar keeps its place when labour is n/a.
      bar_top += kBarHeight;
    }
    svg += "</g>\n";
  }

  // Reference line and axes.
  const std::string ref_x = Num(x_of(kReference));
  // Drawn after the bands so that bars longer than 100 do not cover it.
  svg += "<line class=\"reference\" x1=\"" + ref_x + "\" y1=\"" + Num(kTopMargin - 4) + "\" x2=\"" +
         ref_x + "\" y2=\"" + Num(plot_bottom) +
         "\" stroke=\"#c0392b\" stroke-dasharray=\"4 3\"/>\n";
  svg += "<line x1=\"" + Num(kLabelWidth) + "\" y1=\"" + Num(plot_bottom) + "\" x2=\"" +
         Num(kLabelWidth + kPlotWidth) + "\" y2=\"" + Num(plot_bottom) + "\" stroke=\"#333\"/>\n";
  svg += "<line x1=\"" + Num(kLabelWidth) + "\" y1=\"" + Num(kTopMargin) + "\" x2=\"" +
         Num(kLabelWidth) + "\" y2=\"" + Num(plot_bottom) + "\" stroke=\"#333\"/>\n";
  svg += "<text class=\"axis-label\" x=\"" + Num(kLabelWidth + kPlotWidth / 2) + "\" y=\"" +
         Num(plot_bottom + 40) +
         "\" text-anchor=\"middle\">Index (present location = 100)</text>\n";
  svg += "<text class=\"axis-label\" x=\"" + Num(kLabelWidth - 8) + "\" y=\"" +
         Num(kTopMargin - 8) + "\" text-anchor=\"end\" font-weight=\"bold\">Location</text>\n";
  svg += "</svg>\n";
  return svg;
}

int WriteSitingChart(const SitingStudy& study, const std::string& sortName,
                     const std::string& path) {
  std::ofstream file(zu::platform::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  if (!file) return 0;
  file << RenderSitingChart(study, sortName);
  // Closing flushes the buffered text, so a write that fails only now, as on a full disk, still
  // marks the stream as failed and gives 0.
  file.close();
  return file ? 1 : 0;
}

}  // namespace zel_study
