/*
 * Keeps one observer pointer per thread; each scope saves the pointer it replaces and puts it
 * back, so scopes nest.
 */
#include "report/report_observer.h"

namespace {
ReportObserver*& Current() {
  thread_local ReportObserver* observer = nullptr;
  return observer;
}
}  // namespace

ReportObserver* CurrentReportObserver() { return Current(); }

ScopedReportObserver::ScopedReportObserver(ReportObserver* observer) : previous_(Current()) {
  Current() = observer;
}

ScopedReportObserver::~ScopedReportObserver() { Current() = previous_; }
