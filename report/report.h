// The relocation report "ZelReport.txt": writing helpers and shared line shapes.
//
// Every line is written with its line feed first, so the file begins with line
// feeds and never ends with one. Both helpers do nothing when stream is nullptr.
#pragma once

#include <cstdio>

inline constexpr const char* kReportFileName = "ZelReport.txt";
// The report of a dry run when no path is given: never the real run's name.
inline constexpr const char* kDryRunReportFileName = "ZelReport.dry-run.txt";

// Opens the report with fopen's mode ("w" or "a") in the calling thread's
// report folder (host/report_folder.h): a run's staging folder, else the
// current directory. nullptr when it cannot be opened; that is noted as a
// failed write.
FILE* OpenReport(const char* mode);
// Closes a stream of OpenReport (nullptr: nothing). A write error on the
// stream or a close that did not reach the file is noted as a failed write.
void CloseReport(FILE* stream);
// True when a write of the report on the calling thread failed since its last
// reset: the report on disk is not the whole report. The host resets it before
// a run and reads it after, so that a cut report fails the run instead of
// passing unseen.
bool ReportWritesFailed();
void ResetReportWriteFailures();

// Writes text exactly, adding nothing.
void ReportText(FILE* stream, const char* text);
// Writes the numeric value row "\n%4.4s |%-40.40s | %21.3f | %21.3f" with " ",
// name, before and after.
void ReportValueRow(FILE* stream, const char* name, double before, double after);
// Formats with printf conventions into a 512-byte buffer (cut to fit) and writes
// it with ReportText.
void ReportFormat(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
