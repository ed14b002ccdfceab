// Wire sizes between the gauge system ("AWG": AWG gauges, then kcmil) and the
// metric system ("MM2WG": IEC 60228 sizes in square millimetres). A size turns
// into the smallest standard size of the other system whose cross-section is at
// least as large, so a converted conductor never carries less current.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>

#include "host/services.h"
#include "host/text_buffer.h"
#include "host/units.h"

namespace {

constexpr double kSquareMmPerKcmil = 0.506707479097875;  // (pi/4) * 0.0254^2 * 1000

struct GaugeSize {
  const char* text;  // as written on the card
  int gauge;         // AWG number (1/0 is 0, 4/0 is -3); 0 for kcmil sizes
  int kcmil;         // 0 for gauge sizes
};

// Smallest to largest.
constexpr GaugeSize kGaugeSeries[] = {
    {"22", 22, 0},     {"20", 20, 0},     {"18", 18, 0},     {"16", 16, 0},     {"14", 14, 0},
    {"12", 12, 0},     {"10", 10, 0},     {"8", 8, 0},       {"6", 6, 0},       {"4", 4, 0},
    {"3", 3, 0},       {"2", 2, 0},       {"1", 1, 0},       {"1/0", 0, 0},     {"2/0", -1, 0},
    {"3/0", -2, 0},    {"4/0", -3, 0},    {"250", 0, 250},   {"300", 0, 300},   {"350", 0, 350},
    {"400", 0, 400},   {"500", 0, 500},   {"600", 0, 600},   {"750", 0, 750},   {"1000", 0, 1000},
    {"1250", 0, 1250}, {"1500", 0, 1500}, {"1750", 0, 1750}, {"2000", 0, 2000},
};

// IEC 60228 nominal cross-sections, smallest to largest.
constexpr double kMetricSeries[] = {0.5, 0.75, 1,   1.5, 2.5, 4,   6,   10,  16,  25,  35,  50,
                                    70,  95,   120, 150, 185, 240, 300, 400, 500, 630, 800, 1000};

double CrossSectionSquareMm(const GaugeSize& size) {
  if (size.kcmil) return size.kcmil * kSquareMmPerKcmil;
  const double diameter_mm = 0.127 * std::pow(92.0, (36.0 - size.gauge) / 39.0);
  return std::numbers::pi / 4 * diameter_mm * diameter_mm;
}

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Removes a trailing units word (ignoring case and blanks before it).
std::string WithoutSuffix(std::string text, const char* suffix) {
  const std::size_t n = std::char_traits<char>::length(suffix);
  if (text.size() > n && EqualsNoCase(text.substr(text.size() - n).c_str(), suffix)) {
    text.resize(text.size() - n);
    return Trimmed(text.c_str());
  }
  return text;
}

std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

const GaugeSize* FindGaugeSize(const char* sizeText) {
  std::string text = Trimmed(sizeText);
  text = WithoutSuffix(WithoutSuffix(WithoutSuffix(text, "KCMIL"), "MCM"), "AWG");
  // "0", "00", "000", "0000" are the older way of writing 1/0 to 4/0.
  static constexpr const char* kZeros[] = {"0", "00", "000", "0000"};
  for (int k = 0; k < 4; ++k) {
    if (text == kZeros[k]) text = std::to_string(k + 1) + "/0";
  }
  for (const GaugeSize& size : kGaugeSeries) {
    if (text == size.text) return &size;
  }
  return nullptr;
}

std::optional<double> FindMetricSize(const char* sizeText) {
  const auto value = ParseNumber(WithoutSuffix(Trimmed(sizeText), "MM2"));
  if (!value) return std::nullopt;
  for (double size : kMetricSeries) {
    if (std::fabs(*value - size) <= 1e-9 * size) return size;
  }
  return std::nullopt;
}

std::string MetricText(double size) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", size);
  return text;
}

// The least size of the target series with at least crossSection; nothing when
// even the largest is smaller. Cross-sections within a part in a million count
// as equal, so that a size does not step up for rounding alone.
std::optional<std::string> MetricAtLeast(double crossSection) {
  for (double size : kMetricSeries) {
    if (size >= crossSection * (1 - 1e-6)) return MetricText(size);
  }
  return std::nullopt;
}

std::optional<std::string> GaugeAtLeast(double crossSection) {
  for (const GaugeSize& size : kGaugeSeries) {
    if (CrossSectionSquareMm(size) >= crossSection * (1 - 1e-6)) return std::string(size.text);
  }
  return std::nullopt;
}

enum class WireSystem { kGauge, kMetric };

std::optional<WireSystem> SystemNamed(const char* name) {
  if (EqualsNoCase(name, "AWG")) return WireSystem::kGauge;
  if (EqualsNoCase(name, "MM2WG")) return WireSystem::kMetric;
  return std::nullopt;
}

int KeepUnchanged(const char* size, char* result, std::size_t resultSize, int status) {
  // size may be result itself; CopyText of a buffer onto itself is a no-op copy.
  const std::string kept = size ? size : "";
  CopyText(result, resultSize, kept);
  return status;
}

}  // namespace

int units_factor_ver2_lookup_WireSizes(const char* from, const char* to, const char* size,
                                       char* result, std::size_t resultSize) {
  if (!result || resultSize == 0) return 0;
  const auto from_system = SystemNamed(from);
  const auto to_system = SystemNamed(to);
  const char* shown_size = size ? size : "";
  if (!from_system || !to_system) {
    m_printf("Unknown wire size system %s or %s: wire size %s left unchanged\n", from ? from : "",
             to ? to : "", shown_size);
    return KeepUnchanged(size, result, resultSize, 0);
  }
  double cross_section = 0;
  if (*from_system == WireSystem::kGauge) {
    const GaugeSize* gauge = FindGaugeSize(size);
    if (!gauge) {
      m_printf("Wire size %s is not a standard %s size: left unchanged\n", shown_size, from);
      return KeepUnchanged(size, result, resultSize, 0);
    }
    if (*to_system == WireSystem::kGauge) return KeepUnchanged(gauge->text, result, resultSize, 1);
    cross_section = CrossSectionSquareMm(*gauge);
  } else {
    const auto metric = FindMetricSize(size);
    if (!metric) {
      m_printf("Wire size %s is not a standard %s size: left unchanged\n", shown_size, from);
      return KeepUnchanged(size, result, resultSize, 0);
    }
    if (*to_system == WireSystem::kMetric)
      return KeepUnchanged(MetricText(*metric).c_str(), result, resultSize, 1);
    cross_section = *metric;
  }
  const auto converted = *to_system == WireSystem::kMetric ? MetricAtLeast(cross_section)
                                                           : GaugeAtLeast(cross_section);
  if (!converted) {
    m_printf("Wire size %s %s is larger than every standard %s size: left unchanged\n", shown_size,
             from, to);
    return KeepUnchanged(size, result, resultSize, 0);
  }
  CopyText(result, resultSize, *converted);
  return 1;
}
