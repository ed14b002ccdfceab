// ReportObserver: what the report writer tells, as data, while it writes: the
// opening facts of a relocation, each section heading and each value row with
// the texts its columns show. A run's summary and review page are made from
// it rather than from reading the report back.
//
// One observer per thread, set for a scope (ScopedReportObserver) as the
// report's folder is, so a run on one thread hears nothing of another's. It
// is told only of what reaches a stream: a helper given nullptr tells nothing.
#pragma once

#include <cstddef>
#include <string_view>

// The factors a relocation's report opens with, in its order.
inline constexpr std::size_t kReportFactorCount = 5;
inline constexpr const char* kReportFactorNames[kReportFactorCount] = {
    "IPCEX_wrtoCB", "ELCEX_wrtoCB", "PLCEX_wrtoCB", "ConvRatePLCUperELCU", "ConvRatePLCUperILCU"};

// A factor with the text the report shows for it.
struct ReportFactor {
  const char* name;
  const char* shown;
};

// The facts a relocation's report opens with.
struct ReportOpening {
  const char* project;
  const char* scenario;
  const char* date;  // as asctime gives it, with its line feed
  const char* plant_name;
  const char* plant_code;
  const char* engineering_name;
  const char* engineering_code;
  double factors[kReportFactorCount];  // in kReportFactorNames' order
};

class ReportObserver {
 public:
  virtual ~ReportObserver() = default;
  // The opening; shown holds its kReportFactorCount factors as written.
  virtual void Opening(const ReportOpening& opening, const ReportFactor* shown) = 0;
  // A section heading; title is its text between the dashes ("T Card
  // information", "Product Specification").
  virtual void Section(std::string_view title) = 0;
  // A value row: its field and its before and after columns as the row shows
  // them, cut to their widths (the padding is not part of them).
  virtual void Row(std::string_view field, std::string_view before, std::string_view after) = 0;
};

// The calling thread's observer; nullptr when none listens.
ReportObserver* CurrentReportObserver();

// Makes observer the calling thread's for its lifetime, then restores the one
// before.
class ScopedReportObserver {
 public:
  explicit ScopedReportObserver(ReportObserver* observer);
  ~ScopedReportObserver();
  ScopedReportObserver(const ScopedReportObserver&) = delete;
  ScopedReportObserver& operator=(const ScopedReportObserver&) = delete;

 private:
  ReportObserver* previous_;
};
