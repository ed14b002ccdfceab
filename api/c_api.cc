// The library's C interface (include/zel/zel.h) over the system's entry
// points, the host's checks and the guarded run.
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "api/c_records.h"
#include "api/call_gate.h"
#include "api/guarded_run.h"
#include "api/host_checks.h"
#include "api/output_checks.h"
#include "api/project_diff.h"
#include "api/project_history.h"
#include "api/relocdb_import.h"
#include "api/relocdb_versions.h"
#include "api/scenarios.h"
#include "exports/entry_points.h"
#include "host/czu_config.h"
#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/object_snapshot.h"
#include "host/own_cache_dir.h"
#include "host/path_text.h"
#include "host/per_thread.h"
#include "host/platform/open_file.h"
#include "host/quandex.h"
#include "host/services.h"
#include "host/staged_output.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "pages/card_order.h"
#include "pages/change_list.h"
#include "pages/changes_reader.h"
#include "pages/report_summary.h"
#include "pages/review_page.h"
#include "pages/study_workbook.h"
#include "pages/workbook.h"
#include "relocdb/check_findings_text.h"
#include "relocdb/relocdb.h"
#include "relocdb/relocdb_check.h"
#include "report/report.h"
#include "scaling/multipliers.h"
#include "scaling/project_scaling.h"
#include "study/location_facts.h"
#include "study/project_factor.h"
#include "study/siting_chart.h"
#include "study/siting_formats.h"
#include "study/siting_study.h"
#include "zel/zel.h"

// Carries calls from C to the system's entry points and answers with a status, a message kept for
// the calling thread and text the caller frees. The functions that run, read or write a project or
// a database pass through Guarded, which turns exceptions into statuses, then Gated, which may
// refuse them, and then a body defined after the extern "C" block. The bodies check arguments,
// choose the cache directory, check the database or project and resolve locations before they
// start work. Relocate and Scale hand their change to GuardedRun and store a summary both in the
// handle and for the thread. A handle comes from zel_project_open and ends with zel_project_close.
struct zel_project {
  std::string dir;                // absolute
  // ProjectOpen makes a given directory absolute, so a later change of the working directory does
  // not move it. Enter chooses it again for later calls, because another handle or a call without
  // one may have chosen a different directory meanwhile.
  std::string cache_dir;          // as the caller gave it ("" for the default)
  // Written by Relocate and Scale after GuardedRun has answered well, so a failed run leaves the
  // earlier text in place. zel_project_last_run_summary reads it inside the gate.
  std::string last_summary;       // of this handle's last run that succeeded
  // Atomic because zel_project_close reads it without entering the gate, possibly while another
  // thread's call on the same handle is setting it.
  std::atomic<bool> busy{false};  // in a call (see zel_api::CallGate)
};

namespace {

using zel_api::Location;
using zel_api::Outcome;

// Each thread reads the message and the summary of its own calls.
std::string& LastError() {
  // zel_last_error hands out a pointer into this string, so that pointer holds until the same
  // thread's next call sets the message again.
  static zu::PerThread<std::string> text;
  return text.Mine();
}
// Replaced when a relocation, a scaling, an undo or a redo succeeds. A failed one returns before
// the assignment, so the thread still reads the summary of its last success.
std::string& LastSummary() {
  static zu::PerThread<std::string> text;
  return text.Mine();
}

// The header's version is the build's: a release that forgets one of them
// does not build.
static_assert(std::string_view(ZEL_VERSION) == ZEL_VERSION_STRING,
              "ZEL_VERSION_STRING in zel.h differs from the project's version");

// Successful calls come through here too, by way of Done, so the message is replaced on success as
// well as on failure and a caller does not read an older call's text as this one's.
zel_status Answer(const Outcome& outcome) {
  LastError() = outcome.message;
  return outcome.status;
}

// Sets the message of a fault; with no memory left for it, an empty one.
zel_status AnswerFault(zel_status status, const char* function, const char* what) noexcept {
  // Joining the text allocates, and this runs from Guarded's handlers, where memory may be what
  // ran out. Since the function is noexcept, an exception leaving it would end the host's process.
  try {
    // A scaling that runs out of memory reads "zel_scale: out of memory".
    LastError() = std::string(function) + ": " + what;
  } catch (...) {
    // Clearing a string needs no memory, and it keeps the caller from taking an earlier message
    // for the text of this fault.
    LastError().clear();
  }
  return status;
}

// Every function of the C interface runs its body through this: an exception
// becomes a status with a message, never an unwinding into the host's C.
// A run the fault cuts short rolls back as its guards unwind; a fault after
// a run committed (while its summary is made) leaves the project changed.
template <typename Body>
zel_status Guarded(const char* function, Body&& body) noexcept {
  // The order of the handlers matters: std::bad_alloc is itself a std::exception, so it has to be
  // caught first to become ZEL_NO_MEMORY instead of ZEL_INTERNAL. The last handler takes whatever
  // is not a std::exception.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return AnswerFault(ZEL_NO_MEMORY, function, "out of memory");
  } catch (const std::exception& error) {
    // This text is joined outside AnswerFault, so it needs a guard of its own. When memory runs
    // out here, the answer becomes ZEL_NO_MEMORY and the original fault's text is lost.
    try {
      const std::string what = std::string("internal fault (") + error.what() + ")";
      return AnswerFault(ZEL_INTERNAL, function, what.c_str());
    } catch (...) {
      return AnswerFault(ZEL_NO_MEMORY, function, "out of memory");
    }
  } catch (...) {
    // An object thrown that is not a std::exception has no what() to quote, so the message is
    // fixed.
    return AnswerFault(ZEL_INTERNAL, function, "internal fault");
  }
}
zel_status Done() { return Answer(Outcome::Ok()); }

// Runs body once the call gate lets it in (project: the handle the call is
// on, or nullptr); a refused call changes nothing.
template <typename Body>
zel_status Gated(const char* function, zel_project* project, Body&& body) {
  // The gate is a local, so it spans the whole body and ends on a return as well as on an
  // exception. With Guarded outside it, the gate is already gone when a fault is turned into a
  // status. A null flag means the call is tied to no handle.
  zel_api::CallGate gate(project ? &project->busy : nullptr);
  // A refusal comes before the body, so the caller's output arguments are not even cleared. After
  // ZEL_BUSY they hold what they held before the call.
  if (!gate.entered()) {
    return Answer(Outcome::Fail(ZEL_BUSY, std::string(function) + ": " + gate.refusal()));
  }
  return body();
}
// Sets the message and gives the status in one step, so a body can return it directly from an
// argument check.
zel_status BadArgument(const std::string& what) {
  return Answer(Outcome::Fail(ZEL_BAD_ARGUMENT, what));
}

// A text the caller releases with zel_free.
char* CopyOut(const std::string& text) {
  // The memory must come from malloc because zel_free releases it with std::free. The extra byte
  // is for the terminator: "abc" takes 4 bytes, and an empty text still takes 1.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  // c_str() ends in a zero byte just past size(), so copying size() + 1 bytes brings the
  // terminator along.
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Works on the text of the path: "/a/b/../c" becomes "/a/c" without symbolic links being followed,
// and the path need not exist. When the system cannot make it absolute, the path comes back as
// given.
std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(zu::PathOf(path), error);
  return error ? path : zu::TextOf(absolute.lexically_normal());
}

// Makes the project's database and directory the host's current ones.
void Enter(const zel_project& project) {
  // Both settings outlive the call, so a body working on a handle must call this before
  // CheckRunInputs. Otherwise the check would look at the database that an earlier call chose.
  zel_api::UseCacheDirectory(project.cache_dir);
  // The result is not looked at here. Compare makes the same call again where it needs to know
  // whether the project could be made current.
  zu::SetCurrentProject(project.dir);
}

// A null pointer and the sentinel, in upper or lower case, both mean that the location stays. An
// empty string is neither, so ResolveKept passes it on to be resolved.
bool IsRetained(const char* location) {
  return location == nullptr || EqualsNoCase(location, kRetainSentinel);
}

// Resolves a location that may be kept: text becomes the name as listed.
Outcome ResolveKept(const char* option, const char* given, std::string& text, Location& location) {
  // A null choice becomes the sentinel's text, because Relocate copies this text into the QUANDEX
  // record whether or not the location is kept.
  text = given ? given : kRetainSentinel;
  // A kept location leaves the Location untouched, so it stays empty. Callers therefore test
  // IsRetained before they describe it or use its code.
  if (IsRetained(given)) return Outcome::Ok();
  Outcome outcome = zel_api::ResolveLocation(option, text, location);
  // The caller may have given another spelling or a code. From here on the run works with the name
  // that the resolver answered.
  if (outcome.ok()) text = location.name;
  return outcome;
}

// With name "Xland" and code "AB" the text is "Xland (AB)". A code alone gives "ZEL code AB", and
// an empty Location, as PresentLocation returns when it finds no record, gives "unknown".
std::string Described(const Location& location) {
  if (location.name.empty() && location.code.empty()) return "unknown";
  if (location.name.empty()) return "ZEL code " + location.code;
  return location.name + " (" + location.code + ")";
}

// The project's present location, as its standard-basis record gives it.
Location PresentLocation(const std::string& dir) {
  CzuProject project = CzuProject::FromDirectory(dir);
  // The record object works on the project opened just above, so that project has to stay alive
  // until the value has been read.
  CzuProjectConfig record(project, kStandardBasisRecord);
  char symbol[kTextSize] = "";
  // A record that is missing or has no country symbol is not an error here. The caller gets an
  // empty Location, and its summary or page says so.
  if (!record.IsValid() || !record.GetValue("Country Symbol", symbol)) return {};
  // Blanks on both sides are dropped before the lookup, so " AB  " is looked up as "AB". A symbol
  // of blanks alone ends as an empty code.
  std::string code = symbol;
  while (!code.empty() && code.back() == ' ') code.pop_back();
  while (!code.empty() && code.front() == ' ') code.erase(code.begin());
  return zel_api::LocationOfCode(code);
}

// The project's directory as the caller named it, for messages.
Outcome CheckRunInputs(const zel_project& project) {
  // The database is checked first and the project only if that passes, so when both are wrong the
  // message speaks of the database. Enter must have chosen the cache directory before this.
  Outcome outcome = zel_api::CheckRelocationDatabase();
  if (outcome.ok()) outcome = zel_api::CheckProject(project.dir);
  return outcome;
}

// The outputs of a run in settings, from the request's paths (nullptr: the
// default report, or none). A dry run's default report has a name of its
// own. Refused, before anything changes, when one may not be written.
Outcome RunOutputs(const zel_project& project, const zel_run_options& options,
                   zel_api::RunSettings& settings) {
  // The flags arrive as C integers, and any value other than zero counts as yes.
  const bool dry_run = options.dry_run != 0;
  const char* report = options.report_path;
  const char* changes = options.changes_path;
  const char* review = options.review_path;
  settings.dry_run = dry_run;
  settings.strict = options.strict != 0;
  // A path the caller gave wins, even in a dry run. Without one, a dry run writes under its own
  // default name, so it does not take the place of the report of a real run.
  settings.report = report ? report : dry_run ? kDryRunReportFileName : kReportFileName;
  // An empty text stands for no such output. Relocate and Scale test settings.review that way, and
  // StagedPathOf keeps it empty for the summary.
  settings.changes = changes ? changes : "";
  settings.review = review ? review : "";
  // Each path travels with the words that name it in a message. The report is always in the list,
  // since a run has at least the default one.
  std::vector<zu::OutputPath> outputs = {{"the report", settings.report}};
  if (changes) outputs.push_back({"the changes file", settings.changes});
  if (review) outputs.push_back({"the review page", settings.review});
  // Asked before the run starts, so a build without workbook support refuses the request while the
  // project is still as it was.
  if (changes && zel_api::IsWorkbookPath(settings.changes) && !zel_api::WorkbooksAvailable())
    return Outcome::Fail(ZEL_BAD_ARGUMENT, std::string("the changes file ") + changes + ": " +
                                               zel_api::WorkbooksNotAvailable());
  // The project's directory goes along so that the outputs can be judged against the project they
  // belong to.
  return zel_api::CheckOutputs(outputs, project.dir);
}

// The caller's result record (size checked before the run), when given.
void Fill(zel_run_result* result, const zel_api::RunRecord& record) {
  if (!result) return;
  // Filled first in the library's own record, then handed to WriteRecord, which writes the
  // caller's. Assigning straight through the caller's pointer would assume that both records have
  // the same size.
  zel_run_result filled = ZEL_RUN_RESULT_INIT;
  filled.committed = record.committed ? 1 : 0;
  // The count is of the run's messages, the same list that RunHeader shows as the warnings on the
  // review page.
  filled.warnings = static_cast<int>(record.messages.size());
  filled.values_changed = zel_api::ValuesChanged(record);
  zel_api::WriteRecord(filled, result);
}

// An output the system did not write keeps this value: a NaN with a payload
// that no arithmetic produces, so it cannot be mistaken for a result.
constexpr std::uint64_t kUnsetBits = 0x7ff4'dead'beef'0001ULL;
// bit_cast keeps the payload exactly, which IsSet depends on.
double Unset() { return std::bit_cast<double>(kUnsetBits); }
// Compares bits because a NaN is unequal even to itself, so value == Unset() would be false every
// time. A NaN with other bits counts as a value that was written.
int IsSet(double value) { return std::bit_cast<std::uint64_t>(value) == kUnsetBits ? 0 : 1; }

// An empty path means that there is no such output, so it must stay empty and not be turned into
// the name of some place on disk.
std::string StagedPathOf(const std::string& path) { return path.empty() ? "" : Absolute(path); }

// "%g" keeps six significant digits and drops trailing zeros: 1.0 gives "1" and 0.91812345 gives
// "0.918123". Scale's summary uses the same format, so the page and the summary show the same
// figures.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Used in messages and page texts, so input that came from memory without a name still has
// something to be called.
std::string SourceName(const char* source) { return source && *source ? source : "<input>"; }

// A bad file or a missing store is the caller's input; anything else (in use,
// damaged, after the commit point) is said by the message.
zel_status InterchangeAnswer(const zu::Status& result) {
  // Of the failures, kBadInput alone becomes ZEL_BAD_INPUT and the rest become ZEL_WRITE_ERROR. A
  // caller that needs another status must test the code before coming here, as RelocdbUndo does
  // for kBusy.
  if (result.ok) return Done();
  return Answer(Outcome::Fail(
      result.code == zu::StatusCode::kBadInput ? ZEL_BAD_INPUT : ZEL_WRITE_ERROR, result.error));
}

// The review page's facts that every run knows.
// The review page's "Project location factor": the summary's line without
// its leading name ("1.027 (engineering 50.8 % x 0.918, ...)", "n/a (why)").
std::string ProjectFactorFact(const zel_study::ProjectFactor& factor) {
  std::string line = zel_study::DescribeProjectFactor(factor);
  // The two leads differ at the character after "factor", so a line can match just one of them.
  // "project factor: 1.027 (...)" becomes "1.027 (...)", and "project factor n/a (why)" becomes
  // "n/a (why)".
  for (const std::string_view name : {"project factor: ", "project factor "}) {
    if (line.starts_with(name)) return line.substr(name.size());
  }
  // A line with neither lead is shown whole, so a change of wording costs a repeated name on the
  // page and loses no text.
  return line;
}

zel_api::ReviewHeader RunHeader(const zel_api::RunRecord& record, bool dry_run,
                                const Location& present) {
  // Relocate and Scale start from this header and then set the fields that differ, so what they
  // assign afterwards replaces what was taken from the run.
  zel_api::ReviewHeader header;
  zel_api::TakeReportedHeader(record.opening, record.factors, header);
  // Described would answer "unknown" for an empty Location. Here the field stays empty instead, so
  // the header does not carry that word as if it were a finding.
  header.present_plant = present.code.empty() && present.name.empty() ? "" : Described(present);
  // Set even when the list is empty, so that a run without warnings can be told from a page made
  // out of files, where ReviewPage and ReviewPageFile do not set it.
  header.warnings_known = true;
  header.warnings = record.messages;
  header.dry_run = dry_run;
  header.source =
      dry_run ? "the run itself, a dry run (the project was left as it was)" : "the run itself";
  return header;
}

// The names of the statuses, in the order of their numbers.
constexpr const char* kStatusNames[] = {
    "ZEL_OK",           "ZEL_BAD_ARGUMENT",     "ZEL_NO_DATABASE",
    "ZEL_NO_PROJECT",   "ZEL_UNKNOWN_LOCATION", "ZEL_REPORT_ERROR",
    "ZEL_BUSY",         "ZEL_RUN_FAILED",       "ZEL_STRICT_STOP",
    "ZEL_WRITE_ERROR",  "ZEL_BAD_INPUT",        "ZEL_NOT_FOUND",
    "ZEL_AFTER_COMMIT", "ZEL_DAMAGED",          "ZEL_INTERNAL",
    "ZEL_NO_MEMORY"};
// There are 16 names, so ZEL_NO_MEMORY has to be 15. Inserting a status before it without a name
// stops the build, but the order of the names is not checked and must be kept by hand.
static_assert(std::size(kStatusNames) == ZEL_NO_MEMORY + 1, "a status without a name");

// The bodies are declared here so that the C functions can call them, and are defined after the
// extern "C" block. Each one runs inside the gate and returns its status through Answer.
zel_status ProjectOpen(const char* dir, const char* cache_dir, zel_project** project);
zel_status Relocate(zel_project* project, const zel_relocation* given, zel_run_result* result);
zel_status EvaluateMultipliers(zel_project* project, const char* plant, const char* engineering,
                               zel_multipliers* caller_out);
zel_status Scale(zel_project* project, const zel_scaling* given, zel_run_result* result);
zel_status LastRunSummary(char** text, const std::string& summary);
zel_status Compare(zel_project* project, const char* engineering, const char* sort,
                   const char* const* format_names, size_t count, char** texts);
zel_status CompareWorkbook(const char* study_csv, size_t length, const char* project,
                           const char* engineering, const char* sort, const char* output_path);
zel_status ReviewPage(const char* changes, size_t changes_length, const char* changes_name,
                      const char* report, size_t report_length, const char* report_name,
                      const char* cache_dir, char** html);
zel_status ReviewPageFile(const char* changes_path, const char* report_path, const char* cache_dir,
                          const char* output_path, char** html);
zel_status Diff(const char* before, const char* after, const char* cache_dir,
                const char* output_path, char** csv, size_t* changes);
zel_status Scenarios(zel_project* project, const char* const* plants, size_t count,
                     const char* engineering, const char* output_path, char** html);
zel_status Locations(const char* cache_dir,
                     void (*each)(const char* name, const char* code, void* context),
                     void* context);
zel_status LocationFacts(const char* cache_dir, const char* format, char** text);
zel_status LocationCode(const char* cache_dir, const char* location, char* code, size_t size);
zel_status Currency(const char* cache_dir, const char* location, char* name, char* symbol,
                    size_t size);
zel_status StdVoltage(const char* from, const char* to, const char* units, double voltage,
                      const char* user_voltages, double* result);
zel_status ProjectImport(const char* dir, const char* json, size_t length, const char* source);
// The default stands on this declaration because the C functions see it before the definition.
// zel_project_export relies on it, and zel_project_export_without_history passes false.
zel_status ProjectExport(const char* dir, char** json, bool with_history = true);
zel_status ProjectImportFile(const char* dir, const char* path);
zel_status ProjectExportFile(const char* dir, const char* path);
zel_status ProjectExportFileWith(const char* dir, const char* path, bool with_history);
zel_status ProjectHistory(const char* dir, char** json);
zel_status ProjectUndo(const char* dir, long long to, int force, bool redo);
zel_status RelocdbImport(const char* cache_dir, const char* json, size_t length,
                         const char* source);
zel_status RelocdbExport(const char* cache_dir, char** json);
zel_status RelocdbHistory(const char* cache_dir, int entry, char** json);
zel_status RelocdbUndo(const char* cache_dir);
zel_status RelocdbCheck(const char* cache_dir, const char* format, char** text, size_t* findings,
                        char** summary);

}  // namespace

extern "C" {

// Every function runs its body through Guarded; those without a status
// leave the message of a fault and return their safe value. The few that
// cannot throw (a static text, a free, a delete) need no guard.
const char* zel_version(void) { return ZEL_VERSION; }
// The text belongs to the library and must not go to zel_free. A caller that wants to keep it past
// its next call on this thread has to copy it.
const char* zel_last_error(void) { return LastError().c_str(); }
// Accepts null, as std::free does, so a caller may release an output that a failed call left null.
void zel_free(void* text) { std::free(text); }

const char* zel_status_string(zel_status status) {
  // The cast to an unsigned type lets one comparison cover both ends: 16 is past the table, and a
  // negative number becomes a very large one, so both give "unknown status".
  const auto number = static_cast<std::size_t>(status);
  return number < std::size(kStatusNames) ? kStatusNames[number] : "unknown status";
}

// The settings belong to the calling thread: no lock, and a callback may
// change them for the thread's next call.
void zel_set_host_checks(int enabled) {
  zel_api::CallingThreadSettings().host_checks = enabled != 0;
}
void zel_set_wait_seconds(double seconds) {
  zel_api::CallingThreadSettings().wait_seconds = seconds;
}

void zel_set_message_boxes(int enabled) {
  zel_api::CallingThreadSettings().message_boxes = enabled != 0;
}

void zel_set_message_callback(zel_message_callback callback, void* context) {
  // The function answers nothing to C, so the body's status is dropped. A fault while the sink is
  // made shows itself through zel_last_error alone.
  Guarded(__func__, [&] {
    // A null callback leaves this sink empty, and storing the empty sink removes the callback that
    // was set before.
    zu::MessageSink sink;
    if (callback) {
      // The function pointer and the context are captured by value. The library does not own what
      // the context points to, so the caller must keep it alive until the callback is replaced or
      // no longer called.
      sink = [callback, context](const zu::HostMessage& message) {
        // The texts point into the message and are good only while the callback runs. A printf
        // message without a title passes null as its title, while another kind with an empty title
        // passes "".
        callback(message.text.c_str(), static_cast<zel_message_kind>(message.kind),
                 message.title.empty() && message.kind == zu::HostMessageKind::kPrintf
                     ? nullptr
                     : message.title.c_str(),
                 context);
      };
    }
    // Stored last, so if making the sink fails, the callback set earlier stays in force.
    zel_api::CallingThreadSettings().messages = std::move(sink);
    return ZEL_OK;
  });
}

void zel_set_status_callback(zel_status_callback callback, void* context) {
  Guarded(__func__, [&] {
    // Works as the message sink does: null removes the callback, and the context must outlive its
    // use. The text pointer is passed on as it arrives.
    zu::StatusSink sink;
    if (callback) {
      sink = [callback, context](int percent, int line, const char* text) {
        callback(percent, line, text, context);
      };
    }
    zel_api::CallingThreadSettings().statuses = std::move(sink);
    return ZEL_OK;
  });
}

zel_status zel_project_open(const char* dir, const char* cache_dir, zel_project** project) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return ProjectOpen(dir, cache_dir, project); });
  });
}
void zel_project_close(zel_project* project) {
  Guarded(__func__, [&] {
    // The gate is not used here because it would hold the address of project->busy while the
    // project is deleted. The flag is read instead, so a callback that tries to close the project
    // its own call is working on gets ZEL_BUSY.
    if (project && project->busy.load()) {
      return Answer(Outcome::Fail(
          ZEL_BUSY, std::string(__func__) + ": the project is in a call; it stays open"));
    }
    // A null handle is accepted, since deleting null does nothing. After this the caller's pointer
    // must not be used again, not even for another close.
    delete project;
    return ZEL_OK;
  });
}

zel_status zel_relocate(zel_project* project, const zel_relocation* request,
                        zel_run_result* result) {
  // The nesting is the same for the functions below: Guarded outside, so that a fault in the gate
  // or in the body becomes a status, and Gated inside with the handle's busy flag.
  return Guarded(__func__, [&] {
    return Gated(__func__, project, [&] { return Relocate(project, request, result); });
  });
}
zel_status zel_evaluate_multipliers(zel_project* project, const char* plant,
                                    const char* engineering, zel_multipliers* out) {
  return Guarded(__func__, [&] {
    return Gated(__func__, project,
                 [&] { return EvaluateMultipliers(project, plant, engineering, out); });
  });
}
zel_status zel_scale(zel_project* project, const zel_scaling* request, zel_run_result* result) {
  return Guarded(__func__, [&] {
    return Gated(__func__, project, [&] { return Scale(project, request, result); });
  });
}
// The caller gets a copy to release with zel_free, so a later run on this thread does not change a
// text already handed out.
zel_status zel_last_run_summary(char** text) {
  // The calling thread's own summary: no lock, so a callback may ask too.
  return Guarded(__func__, [&] { return LastRunSummary(text, LastSummary()); });
}
zel_status zel_project_last_run_summary(zel_project* project, char** text) {
  return Guarded(__func__, [&] {
    // The gate keeps this read apart from a run on another thread that may be assigning
    // last_summary to the same handle.
    return Gated(__func__, project, [&] {
      // The check sits inside the gate, which accepts a null project, so it comes before the first
      // use of the handle.
      if (!project) return BadArgument("no project given");
      return LastRunSummary(text, project->last_summary);
    });
  });
}
zel_status zel_compare(zel_project* project, const char* engineering, const char* sort,
                       const char* format, char** text) {
  return Guarded(__func__, [&] {
    // One format is passed as a list of one entry. A null format is then a null entry, which
    // Compare reads as "table".
    return Gated(__func__, project,
                 [&] { return Compare(project, engineering, sort, &format, 1, text); });
  });
}
zel_status zel_compare_formats(zel_project* project, const char* engineering, const char* sort,
                               const char* const* formats, size_t count, char** texts) {
  return Guarded(__func__, [&] {
    return Gated(__func__, project,
                 [&] { return Compare(project, engineering, sort, formats, count, texts); });
  });
}
const char* const* zel_compare_columns(size_t* count) {
  // Set to zero first, so that the failure answer is consistent: a null list with a count of 0.
  if (count) *count = 0;
  // Made once; memory running out the first time answers no columns.
  try {
    // The pointers in the second list point into these strings, so this list has to be made first
    // and must not change afterwards. Both last until the program ends, and the caller frees
    // nothing. If making one throws, the next call tries again.
    static const std::vector<std::string> names = zel_study::SortColumnNames();
    static const std::vector<const char*> texts = [] {
      std::vector<const char*> pointers;
      for (const std::string& name : names) pointers.push_back(name.c_str());
      return pointers;
    }();
    if (count) *count = texts.size();
    return texts.data();
  } catch (...) {
    return nullptr;
  }
}
int zel_workbooks_available(void) { return zel_api::WorkbooksAvailable() ? 1 : 0; }
zel_status zel_compare_workbook(const char* study_csv, size_t length, const char* project,
                                const char* engineering, const char* sort,
                                const char* output_path) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] {
      return CompareWorkbook(study_csv, length, project, engineering, sort, output_path);
    });
  });
}
zel_status zel_review_page(const char* changes, size_t changes_length, const char* changes_name,
                           const char* report, size_t report_length, const char* report_name,
                           const char* cache_dir, char** html) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] {
      return ReviewPage(changes, changes_length, changes_name, report, report_length, report_name,
                        cache_dir, html);
    });
  });
}
zel_status zel_review_page_file(const char* changes_path, const char* report_path,
                                const char* cache_dir, const char* output_path, char** html) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] {
      return ReviewPageFile(changes_path, report_path, cache_dir, output_path, html);
    });
  });
}
zel_status zel_diff(const char* before, const char* after, const char* cache_dir,
                    const char* output_path, char** csv, size_t* changes) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr,
                 [&] { return Diff(before, after, cache_dir, output_path, csv, changes); });
  });
}
zel_status zel_scenarios(zel_project* project, const char* const* plants, size_t count,
                         const char* engineering, const char* output_path, char** html) {
  return Guarded(__func__, [&] {
    return Gated(__func__, project,
                 [&] { return Scenarios(project, plants, count, engineering, output_path, html); });
  });
}
zel_status zel_locations(const char* cache_dir,
                         void (*each)(const char* name, const char* code, void* context),
                         void* context) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return Locations(cache_dir, each, context); });
  });
}
zel_status zel_relocdb_check(const char* cache_dir, const char* format, char** text,
                             size_t* findings, char** summary) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr,
                 [&] { return RelocdbCheck(cache_dir, format, text, findings, summary); });
  });
}
zel_status zel_location_facts(const char* cache_dir, const char* format, char** text) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return LocationFacts(cache_dir, format, text); });
  });
}
zel_status zel_location_code(const char* cache_dir, const char* location, char* code, size_t size) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return LocationCode(cache_dir, location, code, size); });
  });
}
zel_status zel_currency(const char* cache_dir, const char* location, char* name, char* symbol,
                        size_t size) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr,
                 [&] { return Currency(cache_dir, location, name, symbol, size); });
  });
}
zel_status zel_std_voltage(const char* from, const char* to, const char* units, double voltage,
                           const char* user_voltages, double* result) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr,
                 [&] { return StdVoltage(from, to, units, voltage, user_voltages, result); });
  });
}
zel_status zel_project_import(const char* dir, const char* json, size_t length,
                              const char* source) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return ProjectImport(dir, json, length, source); });
  });
}
zel_status zel_project_export(const char* dir, char** json) {
  return Guarded(
      __func__, [&] { return Gated(__func__, nullptr, [&] { return ProjectExport(dir, json); }); });
}
zel_status zel_project_import_file(const char* dir, const char* path) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return ProjectImportFile(dir, path); });
  });
}
zel_status zel_project_export_file(const char* dir, const char* path) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return ProjectExportFile(dir, path); });
  });
}
zel_status zel_project_export_without_history(const char* dir, char** json) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return ProjectExport(dir, json, false); });
  });
}
zel_status zel_project_export_file_without_history(const char* dir, const char* path) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return ProjectExportFileWith(dir, path, false); });
  });
}
zel_status zel_project_history(const char* dir, char** json) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return ProjectHistory(dir, json); });
  });
}
zel_status zel_project_undo(const char* dir, long long to, int force) {
  return Guarded(__func__, [&] {
    // Undo and redo share one body. The last argument chooses the direction, false here and true
    // in zel_project_redo.
    return Gated(__func__, nullptr, [&] { return ProjectUndo(dir, to, force, false); });
  });
}
zel_status zel_project_redo(const char* dir, long long to, int force) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return ProjectUndo(dir, to, force, true); });
  });
}
zel_status zel_relocdb_import(const char* cache_dir, const char* json, size_t length,
                              const char* source) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return RelocdbImport(cache_dir, json, length, source); });
  });
}
zel_status zel_relocdb_export(const char* cache_dir, char** json) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] { return RelocdbExport(cache_dir, json); });
  });
}
zel_status zel_relocdb_history(const char* cache_dir, char** json) {
  return Guarded(__func__, [&] {
    // Entry 0 asks the shared body for the whole history, while zel_relocdb_diff asks it for a
    // single entry.
    return Gated(__func__, nullptr, [&] { return RelocdbHistory(cache_dir, 0, json); });
  });
}
zel_status zel_relocdb_diff(const char* cache_dir, int entry, char** json) {
  return Guarded(__func__, [&] {
    return Gated(__func__, nullptr, [&] {
      // Without this test, entry 0 would return the whole history from a function that is meant to
      // return the cells of one entry.
      if (entry < 1) return BadArgument("a history entry is a number from 1 up");
      return RelocdbHistory(cache_dir, entry, json);
    });
  });
}
zel_status zel_relocdb_undo(const char* cache_dir) {
  return Guarded(__func__,
                 [&] { return Gated(__func__, nullptr, [&] { return RelocdbUndo(cache_dir); }); });
}

}  // extern "C"

namespace {

zel_status ProjectOpen(const char* dir, const char* cache_dir, zel_project** project) {
  // Checked before anything is stored through the pointer. The handle is then set to null, so a
  // later refusal leaves the caller a null that zel_project_close accepts.
  if (!project) return BadArgument("no place for the project handle");
  *project = nullptr;
  if (!dir || !*dir) return BadArgument("no project directory given");
  // Held by a unique_ptr until the checks have passed, so a refusal or an exception frees it.
  // release() then hands ownership to the caller.
  auto opened = std::make_unique<zel_project>();
  // The handle keeps the absolute form, so later calls find the project even if the host changes
  // its working directory.
  opened->dir = Absolute(dir);
  opened->cache_dir = cache_dir && *cache_dir ? Absolute(cache_dir) : "";
  // Must come before the database check, which would otherwise look at the directory chosen by the
  // thread's earlier work.
  zel_api::UseCacheDirectory(opened->cache_dir);
  Outcome outcome = zel_api::CheckRelocationDatabase();
  // This check gets the path as the caller wrote it, while runs on the open handle check the
  // absolute one.
  if (outcome.ok()) outcome = zel_api::CheckProject(dir);
  if (!outcome.ok()) return Answer(outcome);
  *project = opened.release();
  return Done();
}

zel_status Relocate(zel_project* project, const zel_relocation* given, zel_run_result* result) {
  if (!project || !given) return BadArgument("no project or no request given");
  // Starts from the library's defaults, and ReadRecord then takes over what the caller's record
  // gives. The rest of the body reads this copy and does not touch the caller's record again.
  zel_relocation whole = ZEL_RELOCATION_INIT;
  if (Outcome outcome = zel_api::ReadRecord(given, whole); !outcome.ok()) return Answer(outcome);
  // Checked now because after the run it would be too late: the project would be changed and its
  // result could not be delivered.
  if (result) {
    if (Outcome outcome = zel_api::CheckRecordSize(result); !outcome.ok()) return Answer(outcome);
  }
  const zel_relocation* request = &whole;
  Enter(*project);
  if (Outcome outcome = CheckRunInputs(*project); !outcome.ok()) return Answer(outcome);
  std::string plant_text, engr_text;
  Location plant, engr;
  // Both locations are resolved before the outputs are looked at, and all of this comes before the
  // run, so an unknown name costs nothing but a message.
  if (Outcome outcome = ResolveKept("--plant", request->plant, plant_text, plant); !outcome.ok()) {
    return Answer(outcome);
  }
  if (Outcome outcome = ResolveKept("--engr", request->engineering, engr_text, engr);
      !outcome.ok()) {
    return Answer(outcome);
  }
  zel_api::RunSettings settings;
  if (Outcome outcome = RunOutputs(*project, request->run, settings); !outcome.ok()) {
    return Answer(outcome);
  }
  const bool review = !settings.review.empty();
  settings.command = "relocate";
  // These are the options that go with the run's settings. A kept location is given as an empty
  // text, where a resolved one gives its code.
  settings.options = {{"plant", IsRetained(request->plant) ? "" : plant.code},
                      {"engr", IsRetained(request->engineering) ? "" : engr.code},
                      {"retain_schedule", request->retain_schedule != 0},
                      {"retain_constr_escalation", request->retain_constr_escalation != 0},
                      {"retain_engr_escalation", request->retain_engr_escalation != 0}};
  // A committed run keeps its page's heading in the project's history.
  const Location present = zel_api::HostChecksEnabled() || review || !settings.dry_run
                               ? PresentLocation(project->dir)
                               : Location{};
  // Of the project as it stands, read under the run's lock before the run
  // changes its currency and amounts; its review page's header can show it too.
  zel_study::ProjectFactor project_factor;
  // The captures are by reference, so the locals named here must live as long as settings is used.
  // The project factor is read when the header is asked for and not when this function is made,
  // which is how it picks up the value the run fills in.
  settings.page_header = [&](const zel_api::RunRecord& run) {
    zel_api::ReviewHeader header = RunHeader(run, settings.dry_run, present);
    // The caller's pointer is tested and not the Location, since a kept location leaves that one
    // empty and Described would call it "unknown".
    header.new_plant = IsRetained(request->plant) ? "kept" : Described(plant);
    header.new_engineering = IsRetained(request->engineering) ? "kept" : Described(engr);
    header.project_factor = ProjectFactorFact(project_factor);
    return header;
  };
  zel_api::RunRecord record;
  const std::string dir = project->dir;
  // The run gets two functions: the first makes the change and answers whether it worked, the
  // second writes the review page from the record and the changes. The outcome covers the run as a
  // whole.
  const Outcome outcome = zel_api::GuardedRun(
      dir, settings, /*append=*/false,
      [&] {
        CzuProject host_project = CzuProject::FromDirectory(dir);
        // Has to come before ZEL_RelocateProject, which changes the values the factor is worked
        // out from. An empty code stands for a location that is kept.
        project_factor =
            zel_study::ProjectFactorAt(host_project, IsRetained(request->plant) ? "" : plant.code,
                                       IsRetained(request->engineering) ? "" : engr.code);
        // The braces set the whole record to zero, so fields not assigned below do not hold stray
        // values.
        QUANDEX quandex{};
        // A name too long for its field is cut to fit, as the host's record holds it.
        CopyText(quandex.szPlantLocation, plant_text);
        // The text is the listed name or the sentinel, as ResolveKept left it, so a kept location
        // reaches the system as the sentinel.
        CopyText(quandex.szEngrLocation, engr_text);
        quandex.bRetainSchedule = request->retain_schedule ? 1 : 0;
        quandex.bRetainConstrEscalation = request->retain_constr_escalation ? 1 : 0;
        quandex.bRetainEngrEscalation = request->retain_engr_escalation ? 1 : 0;
        // Any answer other than zero counts as success here, unlike the scaling, which accepts 1
        // alone.
        return ZEL_RelocateProject(&host_project, &quandex) != 0;
      },
      record,
      [&](const zel_api::RunRecord& run, const zel_api::ChangeList& changes,
          const zel_api::PageSink& sink) {
        // The cards are ordered with the help of the sections of this run's report, so the page
        // can follow the report instead of the order of the changes.
        return zel_api::WriteReviewPage(settings.page_header(run), changes,
                                        zel_api::ReviewCardOrder(changes, run.sections), sink);
      });
  // A failed run returns before the summaries and the caller's result are touched, so both keep
  // what they held.
  if (!outcome.ok()) return Answer(outcome);

  // With both locations kept the system relocates nothing and writes no
  // report: the summary says so rather than claim a relocation.
  const bool nothing_to_do = IsRetained(request->plant) && IsRetained(request->engineering);
  // The opening has three forms, tested in this order: both locations kept, then a committed run,
  // then a dry run. A run with both kept gets the first form whether or not it was a dry run.
  std::string summary = std::string("zel: ") +
                        (nothing_to_do      ? "nothing to relocate: both locations are kept: "
                         : record.committed ? "relocated "
                                            : "dry run of relocating ") +
                        project->dir + "\n";
  summary += "  present location: " + Described(present) + "\n";
  summary += "  plant location: " +
             (IsRetained(request->plant) ? std::string("kept") : "-> " + Described(plant)) + "\n";
  summary += "  engineering location: " +
             (IsRetained(request->engineering) ? std::string("kept") : "-> " + Described(engr)) +
             "\n";
  summary += "  factors:";
  // The names and values are texts from the run's record and are put down as they are, each with a
  // blank before it. Without factors the line ends at the colon.
  for (const auto& [name, value] : record.factors) {
    summary += " " + name + " " + value;
  }
  summary += "\n  " + zel_study::DescribeProjectFactor(project_factor);
  // The tail is given absolute paths, so the summary still tells where the files are when it is
  // read from another directory.
  summary +=
      "\n" + zel_api::RunSummaryTail(record, settings.dry_run, StagedPathOf(settings.changes),
                                     StagedPathOf(settings.review));
  // Stored in the handle and for the thread, so that zel_last_run_summary and
  // zel_project_last_run_summary give the same text until one of them is replaced by another run.
  LastSummary() = project->last_summary = summary;
  Fill(result, record);
  return Done();
}

zel_status EvaluateMultipliers(zel_project* project, const char* plant, const char* engineering,
                               zel_multipliers* caller_out) {
  // Null is not taken as "kept" here: both locations are needed to work out multipliers between
  // them.
  if (!project || !plant || !engineering || !caller_out) {
    return BadArgument("no project, location or output given");
  }
  // Must pass before the write-back object below exists, because its destructor writes to the
  // caller's record on whatever way the function ends.
  if (Outcome outcome = zel_api::CheckRecordSize(caller_out); !outcome.ok()) {
    return Answer(outcome);
  }
  zel_multipliers whole = ZEL_MULTIPLIERS_INIT;
  zel_multipliers* out = &whole;
  // Written back on every return below, as the system left it.
  struct WriteBack {
    // A reference to the record and not a copy, so the destructor sees the values assigned after
    // this object was made. The record is declared earlier and therefore outlives it. A return
    // before the evaluation writes back the defaults.
    const zel_multipliers& filled;
    zel_multipliers* caller;
    ~WriteBack() { zel_api::WriteRecord(filled, caller); }
  } write_back{whole, caller_out};
  Enter(*project);
  if (Outcome outcome = CheckRunInputs(*project); !outcome.ok()) return Answer(outcome);
  Location plant_location, engr_location;
  if (Outcome outcome = zel_api::ResolveLocation("--plant", plant, plant_location); !outcome.ok()) {
    return Answer(outcome);
  }
  if (Outcome outcome = zel_api::ResolveLocation("--engr", engineering, engr_location);
      !outcome.ok()) {
    return Answer(outcome);
  }
  CzuProject host_project = CzuProject::FromDirectory(project->dir);
  // Each slot starts with the marker, so after the call it can be told which ones the system
  // wrote. Starting from 0.0 would make an unwritten slot look like a result of zero.
  double values[5] = {Unset(), Unset(), Unset(), Unset(), Unset()};
  // The system takes codes: a name is passed as the code it resolved to.
  const int evaluated = ZEL_Evaluate_MoneyManhrsMultipliers(
      &values[0], &values[1], &values[2], &values[3], &values[4], &host_project,
      plant_location.code.c_str(), engr_location.code.c_str());
  // These pointers and the flags below follow the order of the five slots passed to the
  // evaluation. Moving an entry in one list without the others would put a value under the wrong
  // name.
  double* outputs[] = {&out->plcex_wrto_cb, &out->money_multiplier, &out->conv_rate_plcu_per_elcu,
                       &out->manhour_multiplier, &out->productivity_multiplier};
  int* set[] = {&out->plcex_wrto_cb_set, &out->money_multiplier_set,
                &out->conv_rate_plcu_per_elcu_set, &out->manhour_multiplier_set,
                &out->productivity_multiplier_set};
  // A slot that still has the marker gives flag 0 and value 0.0, so the marker does not reach the
  // caller. This runs before the success test, so a failed evaluation still hands back the values
  // it did write.
  for (int i = 0; i < 5; ++i) {
    *set[i] = IsSet(values[i]);
    *outputs[i] = *set[i] ? values[i] : 0.0;
  }
  // 1 alone is success. By now the record holds whatever was written, and the write-back passes it
  // on along with ZEL_RUN_FAILED.
  if (evaluated != 1) {
    return Answer(Outcome::Fail(ZEL_RUN_FAILED,
                                project->dir + ": the system could not evaluate the multipliers"));
  }
  return Done();
}

zel_status Scale(zel_project* project, const zel_scaling* given, zel_run_result* result) {
  if (!project || !given) return BadArgument("no project or no request given");
  zel_scaling whole = ZEL_SCALING_INIT;
  if (Outcome outcome = zel_api::ReadRecord(given, whole); !outcome.ok()) return Answer(outcome);
  // A result record of the wrong size is refused before the run, as in Relocate, since afterwards
  // the project would already be changed.
  if (result) {
    if (Outcome outcome = zel_api::CheckRecordSize(result); !outcome.ok()) return Answer(outcome);
  }
  const zel_scaling* request = &whole;
  Enter(*project);
  if (Outcome outcome = CheckRunInputs(*project); !outcome.ok()) return Answer(outcome);
  zel_api::RunSettings settings;
  if (Outcome outcome = RunOutputs(*project, request->run, settings); !outcome.ok()) {
    return Answer(outcome);
  }
  // The record is read unless the run is a dry one without a review page, because a real run's
  // heading needs the location as well. It has to be read before the run starts.
  const Location present =
      settings.review.empty() && settings.dry_run ? Location{} : PresentLocation(project->dir);
  settings.command = "scale";
  // The two options are whole numbers and the other three are real factors. The names given here
  // are the ones that travel with the run.
  settings.factors = {{"money", request->money},
                      {"manhours", request->manhours},
                      {"capacity", request->capacity},
                      {"civil_option", request->civil_option},
                      {"engineering_option", request->engineering_option}};
  // A scaling has no choices besides its factors, so the options are the same list.
  settings.options = settings.factors;
  settings.page_header = [&](const zel_api::RunRecord& run) {
    zel_api::ReviewHeader header = RunHeader(run, settings.dry_run, present);
    header.title = "Scaling review";
    // Both fields get the same words, since a scaling leaves the project's locations as they are.
    header.new_plant = header.new_engineering = "kept (a scaling does not move the project)";
    // Replaces the factors that RunHeader took from the record with those of the request, written
    // as Number writes them: 1.25 shows as "1.25".
    header.factors = {{"money", Number(request->money)},
                      {"man-hours", Number(request->manhours)},
                      {"capacity", Number(request->capacity)},
                      {"civil option", std::to_string(request->civil_option)},
                      {"engineering option", std::to_string(request->engineering_option)}};
    return header;
  };
  zel_api::RunRecord record;
  const std::string dir = project->dir;
  const Outcome outcome = zel_api::GuardedRun(
      dir, settings, /*append=*/true,
      [&] {
        // Made current again inside the run, after the checks and the reading of the present
        // location, so that the scaling works on this project.
        zu::SetCurrentProject(dir);
        CzuProject host_project = CzuProject::FromDirectory(dir);
        // Compared with 1, so any other answer counts as a failed run.
        return RelocScaleCostsHrs_ProjCards(&host_project, request->civil_option,
                                            request->engineering_option, request->money,
                                            request->manhours, request->capacity) == 1;
      },
      record,
      [&](const zel_api::RunRecord& run, const zel_api::ChangeList& changes,
          const zel_api::PageSink& sink) {
        return zel_api::WriteReviewPage(settings.page_header(run), changes,
                                        zel_api::ReviewCardOrder(changes, run.sections), sink);
      });
  if (!outcome.ok()) return Answer(outcome);
  char factors[kTextSize];
  // snprintf keeps within the buffer and ends the text, so a long line would be cut and not run
  // past the end.
  std::snprintf(factors, sizeof factors,
                "  factors: money %g, man-hours %g, capacity %g, civil option %d, engineering "
                "option %d\n",
                request->money, request->manhours, request->capacity, request->civil_option,
                request->engineering_option);
  // The text is built once and assigned to the handle and then to the thread, after the run has
  // answered well.
  LastSummary() = project->last_summary =
      std::string("zel: ") + (record.committed ? "scaled " : "dry run of scaling ") + project->dir +
      "\n" + factors +
      zel_api::RunSummaryTail(record, settings.dry_run, StagedPathOf(settings.changes),
                              StagedPathOf(settings.review));
  Fill(result, record);
  return Done();
}

zel_status LastRunSummary(char** text, const std::string& summary) {
  // The copy belongs to the caller. Before the first successful run the summary is an empty text,
  // which is not an error.
  if (!text) return BadArgument("no place for the summary");
  *text = CopyOut(summary);
  return Done();
}

// The study in format_name ("svg", "html" or a zel_study::StudyFormat).
std::string StudyText(const zel_study::SitingStudy& study, const std::string& format_name,
                      const std::string& sort_name) {
  // The page is built from two renderings of the same study: its JSON text, which carries the
  // data, and the chart drawn for the same sort column.
  if (format_name == "html") {
    return zel_api::RenderSitingPage(
        zel_study::FormatStudy(study, zel_study::StudyFormat::kJson, sort_name),
        zel_study::RenderSitingChart(study, sort_name));
  }
  if (format_name == "svg") return zel_study::RenderSitingChart(study, sort_name);
  // The result of the parse is not tested because Compare has already refused names that do not
  // parse. "html" and "svg" have returned above and do not reach this.
  zel_study::StudyFormat study_format{};
  zel_study::ParseStudyFormat(format_name, study_format);
  return zel_study::FormatStudy(study, study_format, sort_name);
}

// The study, made once, in each of format_names (NULL entries: "table") into
// texts, all of them or none.
zel_status Compare(zel_project* project, const char* engineering, const char* sort,
                   const char* const* format_names, size_t count, char** texts) {
  if (!project || !texts) return BadArgument("no project or no place for the study");
  // The entries are set to null before the other checks, so a refusal leaves no stray pointers
  // that the caller might free. The array must have room for count entries.
  for (size_t i = 0; i < count; ++i) texts[i] = nullptr;
  if (!format_names || count == 0) return BadArgument("no format for the study");
  const std::string sort_name = sort ? sort : "name";
  zel_study::SortColumn column{};
  if (!zel_study::ParseSortColumn(sort_name, column)) {
    return BadArgument("--sort " + sort_name + ": no such column");
  }
  // The formats are checked before the project is entered, so a misspelt last format is refused at
  // once and not after the whole study has been made.
  std::vector<std::string> formats;
  for (size_t i = 0; i < count; ++i) {
    formats.emplace_back(format_names[i] ? format_names[i] : "table");
    zel_study::StudyFormat study_format{};
    // The two drawn formats are known to StudyText and not to ParseStudyFormat, so they have to be
    // let through here by name.
    const bool drawn = formats.back() == "svg" || formats.back() == "html";
    if (!drawn && !zel_study::ParseStudyFormat(formats.back(), study_format)) {
      return BadArgument("--format " + formats.back() + ": not table, csv, json, svg or html");
    }
  }
  Enter(*project);
  if (Outcome outcome = CheckRunInputs(*project); !outcome.ok()) return Answer(outcome);
  std::string engr_code;
  // Null and an empty text both leave the code empty, and then no single engineering location is
  // set for the study.
  if (engineering && *engineering) {
    Location engr;
    if (Outcome outcome = zel_api::ResolveLocation("--engr", engineering, engr); !outcome.ok()) {
      return Answer(outcome);
    }
    engr_code = engr.code;
  }
  // Enter has done this already without looking at the answer. Here a project that cannot be made
  // current ends the call before it is opened.
  if (!zu::SetCurrentProject(project->dir)) {
    return Answer(Outcome::Fail(ZEL_NO_PROJECT, project->dir + ": no project"));
  }
  // Opened once for the whole study: every evaluation works on this handle.
  CzuProject host_project = CzuProject::FromDirectory(project->dir);
  std::vector<zel_study::SitingLocation> locations;
  if (!zel_study::ListSitingLocations(locations)) {
    return Answer(Outcome::Fail(ZEL_NO_DATABASE, "the relocation database cannot be opened"));
  }
  if (!engr_code.empty()) {
    // A resolved name does not prove that its code is among the study's locations. The codes are
    // compared without regard to case, and locations without a code are passed over.
    bool listed = false;
    for (const auto& location : locations) {
      listed = listed ||
               (!location.code.empty() && EqualsNoCase(location.code.c_str(), engr_code.c_str()));
    }
    if (!listed) {
      return Answer(Outcome::Fail(
          ZEL_UNKNOWN_LOCATION,
          "--engr " + engr_code + ": no location of the relocation database has this ZEL code"));
    }
  }
  zel_study::SitingStudy study;
  std::string error;
  if (!zel_study::RunSitingStudy(host_project, locations, engr_code, study, error)) {
    return Answer(Outcome::Fail(ZEL_RUN_FAILED, project->dir + ": " + error));
  }
  // Sorted once on the study itself, so the tables and the drawings that follow share one order.
  zel_study::SortRows(study.rows, column);
  // The renderings are finished before the first copy is made. If one of them throws, the caller's
  // entries are all still null and there is nothing to free.
  std::vector<std::string> written;
  for (const std::string& format_name : formats) {
    written.push_back(StudyText(study, format_name, sort_name));
  }
  for (size_t i = 0; i < count; ++i) texts[i] = CopyOut(written[i]);
  return Done();
}

zel_status CompareWorkbook(const char* study_csv, size_t length, const char* project,
                           const char* engineering, const char* sort, const char* output_path) {
  if (!study_csv || !output_path) return BadArgument("no study or no path for the workbook");
  // These pairs are the caller's own words about the study and are not checked against the CSV
  // text. A missing engineering location is put into words, so the cell is not left blank.
  const std::vector<std::pair<std::string, std::string>> facts = {
      {"Project", project ? project : ""},
      {"Engineering location",
       engineering && *engineering ? engineering : "each row's plant location"},
      {"Sorted by", sort ? sort : "name"}};
  std::vector<zel_api::WorkbookSheet> sheets;
  std::string error;
  // The length given by the caller decides how much is read, so the text need not end in a zero
  // byte.
  if (!zel_api::StudyWorkbook(std::string(study_csv, length), facts, sheets, error)) {
    return Answer(Outcome::Fail(ZEL_BAD_INPUT, error));
  }
  // Reached only when the sheets have been made, so a CSV text that cannot be understood leaves
  // the output path alone.
  const zu::Status placed = zel_api::PlaceWorkbook(output_path, sheets, "the workbook");
  if (!placed.ok) return Answer(Outcome::Fail(ZEL_WRITE_ERROR, placed.error));
  return Done();
}

// An output of a command that the library writes itself: refused before
// anything is read when it may not be written, or names a workbook that this
// build cannot make.
Outcome CheckOwnOutput(const std::string& what, const std::string& path,
                       const std::string& project_dir,
                       const std::vector<zu::GuardedFile>& inputs = {}) {
  // The kind of file is told from its path, so the same function serves pages and workbooks.
  if (zel_api::IsWorkbookPath(path) && !zel_api::WorkbooksAvailable())
    return Outcome::Fail(ZEL_BAD_ARGUMENT,
                         what + " " + path + ": " + zel_api::WorkbooksNotAvailable());
  // The inputs are the files the command is going to read. They go along so that an output that
  // would land on one of them can be refused.
  return zel_api::CheckOutputs({{what, path}}, project_dir, inputs);
}

constexpr const char* kNoReportNote =
    "No report was given (zel review --report): the project, scenario, date, new "
    "locations and factors are not known, and the cards are in the order of the changes "
    "file.";

// The plant's country symbol before the run: the first one changes give.
void TakePresentCode(const zel_api::Change& change, std::string& present_code) {
  // Called for each change in file order. Once a code is stored, later ones are ignored; a change
  // whose former value was empty stores nothing, so the search goes on.
  if ((change.card == "Standard basis" || change.card == "T Card") &&
      change.field == "Country Symbol" && present_code.empty()) {
    present_code = change.before;
  }
}

// Declared ahead because both review functions call it and it is defined after them.
void TakePresentLocation(const std::string& present_code, const char* cache_dir,
                         zel_api::ReviewHeader& header);

zel_status ReviewPage(const char* changes, size_t changes_length, const char* changes_name,
                      const char* report, size_t report_length, const char* report_name,
                      const char* cache_dir, char** html) {
  if (!changes || !html) return BadArgument("no changes or no place for the page");
  *html = nullptr;
  const std::string name = SourceName(changes_name);
  std::vector<zel_api::Change> listed;
  std::string error;
  bool dry_run = false;
  // The name decides how the text is read, as JSON lines or as the other format, so a caller that
  // passes a text from memory should give a fitting name. Without one, the name is "<input>".
  if (!zel_api::ParseChanges(std::string(changes, changes_length), zel_api::IsJsonLinesPath(name),
                             listed, error, &dry_run)) {
    return Answer(Outcome::Fail(ZEL_BAD_INPUT, name + ": " + error + ": not a changes file"));
  }
  const std::string report_text = report ? std::string(report, report_length) : "";
  zel_api::ReviewHeader header;
  header.title = "Review of changes";
  header.source = "the changes file " + name;
  header.dry_run = dry_run;
  // The pointer is tested and not the length, so an empty report still counts as given and the
  // note about a missing report is left out.
  if (report) {
    zel_api::ReadReportHeader(report_text, header);
    header.source += " and the report " + SourceName(report_name);
    // A new plant location in the report shows that the run was a relocation. Otherwise the
    // general title stays.
    if (!header.new_plant.empty()) header.title = "Relocation review";
  } else {
    header.unknown_note = kNoReportNote;
  }
  std::string present_code;
  // Runs over the list from the front, because the first matching change holds the symbol from
  // before the run.
  for (const zel_api::Change& change : listed) TakePresentCode(change, present_code);
  TakePresentLocation(present_code, cache_dir, header);
  *html = CopyOut(
      zel_api::RenderReviewPage(header, listed, zel_api::ReviewCardOrder(listed, report_text)));
  return Done();
}

zel_status ReviewPageFile(const char* changes_path, const char* report_path, const char* cache_dir,
                          const char* output_path, char** html) {
  if (html) *html = nullptr;
  if (!changes_path) return BadArgument("no changes file given");
  // Either place will do. With an output path the page goes to the file and the html pointer stays
  // null, even when both were given.
  if (!output_path && !html) return BadArgument("no output path and no place for the page");
  const std::string name = SourceName(changes_path);
  if (output_path) {
    // Listed so that the page cannot be written over the very files it is made from.
    std::vector<zu::GuardedFile> inputs = {{"the changes file read", changes_path}};
    if (report_path) inputs.push_back({"the report read", report_path});
    if (Outcome outcome = CheckOwnOutput("the review page", output_path, "", inputs); !outcome.ok())
      return Answer(outcome);
  }
  zel_api::ChangesFile changes;
  std::string error;
  if (!changes.Open(changes_path, zel_api::IsJsonLinesPath(name), error))
    return Answer(Outcome::Fail(ZEL_BAD_INPUT, name + ": " + error + ": not a changes file"));
  // The first pass reads the whole file: a fault anywhere in it is found
  // before anything is written.
  zel_api::ChangeTally tally;
  std::string present_code;
  // While it checks the file, this pass collects what the page's head needs: the tally for the
  // order of the cards and the country symbol from before the run.
  if (!changes.ForEach(
          [&](const zel_api::Change& change) {
            tally.Add(change);
            TakePresentCode(change, present_code);
          },
          error))
    return Answer(Outcome::Fail(ZEL_BAD_INPUT, name + ": " + error + ": not a changes file"));
  zel_api::ReviewHeader header;
  header.title = "Review of changes";
  header.source = "the changes file " + name;
  header.dry_run = changes.dry_run();
  zel_api::ReportTally report;
  if (report_path) {
    // The report is read twice, once through this stream for the header's facts and once by the
    // tally for its sections and factors.
    std::ifstream facts(zu::PathOf(report_path), std::ios::binary);
    if (!facts || !report.File(report_path))
      return Answer(Outcome::Fail(ZEL_BAD_INPUT,
                                  "the report " + SourceName(report_path) + " cannot be read"));
    zel_api::ReadReportFacts(facts, header);
    // The factors found in the header's facts come first, and those of the tally fill in when
    // there were none.
    if (header.factors.empty()) header.factors = report.factors();
    header.source += " and the report " + SourceName(report_path);
    if (!header.new_plant.empty()) header.title = "Relocation review";
  } else {
    header.unknown_note = kNoReportNote;
  }
  TakePresentLocation(present_code, cache_dir, header);
  const std::vector<std::string> order = zel_api::CardOrder(tally, report.sections());
  // Each call reads the changes file anew, so the page is made without holding all the changes in
  // memory. A fault in a later pass lands in the captured error, which the messages below then
  // quote.
  const zel_api::ChangePasses passes =
      [&](const std::function<void(const zel_api::Change&)>& each) {
        return changes.ForEach(each, error);
      };
  if (!output_path) {
    std::string page;
    // The pieces are gathered in memory because the caller wants one text. This sink does not
    // refuse a piece, so a false answer here means that reading the changes failed.
    if (!zel_api::WriteReviewPage(header, passes, order, [&page](std::string_view piece) {
          page += piece;
          return true;
        }))
      return Answer(Outcome::Fail(ZEL_BAD_INPUT, name + ": " + error));
    *html = CopyOut(page);
    return Done();
  }
  // Prepare comes first, then the pieces, then Place. The returns in between leave before Place,
  // so an unfinished page is not put at the output path.
  zu::StagedOutput staged("the review page");
  zu::Status status = staged.Prepare(Absolute(output_path));
  if (!status.ok) return Answer(Outcome::Fail(ZEL_WRITE_ERROR, status.error));
  if (!zel_api::WriteReviewPage(header, passes, order, [&](std::string_view piece) {
        // The status is kept outside the sink so that it can still be read after WriteReviewPage
        // has stopped.
        status = staged.Write(piece);
        return status.ok;
      })) {
    // A false answer has two possible causes. If the last write was good, the changes could not be
    // read and the input is at fault; otherwise the output is, and its own message is used.
    if (status.ok) return Answer(Outcome::Fail(ZEL_BAD_INPUT, name + ": " + error));
    return Answer(Outcome::Fail(ZEL_WRITE_ERROR, status.error));
  }
  status = staged.Place();
  if (!status.ok) return Answer(Outcome::Fail(ZEL_WRITE_ERROR, status.error));
  return Done();
}

// The review page's present location, from the plant's country symbol
// before the run (present_code); one that the run did not change is the new
// plant location's.
void TakePresentLocation(const std::string& present_code, const char* cache_dir,
                         zel_api::ReviewHeader& header) {
  // The cache directory is switched only in this branch, since the database is needed just to turn
  // a code into a name.
  if (!present_code.empty()) {
    zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
    // A database that cannot be used does not stop the page. With code "AB" and no database the
    // header reads "ZEL code AB".
    Location present = zel_api::CheckRelocationDatabase().ok()
                           ? zel_api::LocationOfCode(present_code)
                           : Location{};
    // Covers both a database that cannot be used and a code it does not list, so the page still
    // shows the code from the changes.
    if (present.code.empty()) present.code = present_code;
    header.present_plant = Described(present);
  } else if (!header.new_plant.empty()) {
    header.present_plant = header.new_plant +
                           ", as after the run (its country symbol did not "
                           "change)";
  }
}

zel_status Diff(const char* before, const char* after, const char* cache_dir,
                const char* output_path, char** csv, size_t* changes) {
  if (csv) *csv = nullptr;
  // Zero until the very end, so a caller that reads the count after a failure does not find an old
  // number.
  if (changes) *changes = 0;
  if (!before || !after) return BadArgument("no projects to compare given");
  if (!output_path && !csv) return BadArgument("no output path and no place for the text");
  zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
  if (output_path) {
    std::vector<zu::GuardedFile> inputs;
    for (const char* side : {before, after}) {
      std::error_code error;
      // A side that is not a regular file, such as a project directory, is not listed. The
      // overload with an error code answers false for a path that cannot be looked at, and the
      // reading below then reports it.
      if (std::filesystem::is_regular_file(zu::PathOf(side), error))
        inputs.push_back({"the project file read", side});
    }
    if (Outcome outcome = CheckOwnOutput("the differences", output_path, "", inputs); !outcome.ok())
      return Answer(outcome);
  }
  zel_api::ProjectSide sides[2];
  // Both sides are read in full before they are compared, and a fault in the first is reported
  // without the second being opened.
  if (Outcome outcome = zel_api::ReadProjectSide(before, sides[0]); !outcome.ok())
    return Answer(outcome);
  if (Outcome outcome = zel_api::ReadProjectSide(after, sides[1]); !outcome.ok())
    return Answer(outcome);
  const std::vector<zel_api::Change> listed = zel_api::DiffSides(sides[0], sides[1]);
  if (output_path) {
    // An empty answer means that the file was written; any other text is the reason why not.
    if (const std::string why =
            zel_api::WriteProjectDiff(sides[0], sides[1], listed, Absolute(output_path));
        !why.empty())
      return Answer(Outcome::Fail(ZEL_REPORT_ERROR, why));
  } else {
    *csv = CopyOut(zel_api::FormatChanges(listed, /*json_lines=*/false));
  }
  // Set on both ways, with a file or with a text. No differences is a success with a count of 0.
  if (changes) *changes = listed.size();
  return Done();
}

zel_status Scenarios(zel_project* project, const char* const* plants, size_t count,
                     const char* engineering, const char* output_path, char** html) {
  if (html) *html = nullptr;
  if (!project || !plants || count == 0)
    return BadArgument("no project or no plant location given");
  if (!output_path && !html) return BadArgument("no output path and no place for the page");
  Enter(*project);
  if (Outcome outcome = CheckRunInputs(*project); !outcome.ok()) return Answer(outcome);
  // One slot for each plant in the caller's order, so scenario i keeps its place when the
  // locations are resolved.
  std::vector<Location> locations(count);
  for (size_t i = 0; i < count; ++i) {
    // Null does not mean "kept" in this list. The message counts from 1, so a null in plants[0] is
    // told as scenario 1.
    if (!plants[i])
      return BadArgument("no plant location given for scenario " + std::to_string(i + 1));
    if (Outcome outcome = zel_api::ResolveLocation("--plant", plants[i], locations[i]);
        !outcome.ok())
      return Answer(outcome);
  }
  Location engr;
  // Without an engineering location this stays an empty Location and is handed on like that.
  if (engineering) {
    if (Outcome outcome = zel_api::ResolveLocation("--engr", engineering, engr); !outcome.ok())
      return Answer(outcome);
  }
  if (output_path) {
    // Checked before the scenarios are run, so a path that may not be written does not cost the
    // whole study.
    if (Outcome outcome = CheckOwnOutput("the scenarios page", output_path, project->dir);
        !outcome.ok())
      return Answer(outcome);
  }
  zel_api::ScenarioStudy study;
  // Read before the scenarios are run, so it tells where the project stands now.
  study.present = Described(PresentLocation(project->dir));
  if (Outcome outcome = zel_api::RunScenarios(project->dir, locations, engr, study); !outcome.ok())
    return Answer(outcome);
  if (!output_path) {
    *html = CopyOut(zel_api::RenderScenariosPage(study));
    return Done();
  }
  const std::string target = Absolute(output_path);
  zu::Status written;
  // The path decides between workbook and page. CheckOwnOutput has already refused a workbook path
  // in a build that cannot make one.
  if (zel_api::IsWorkbookPath(target)) {
    written =
        zel_api::PlaceWorkbook(target, zel_api::ScenariosWorkbook(study), "the scenarios workbook");
  } else {
    zu::StagedOutput staged("the scenarios page");
    // Each step runs only if the one before went well, and the first failure's message is the one
    // reported.
    written = staged.Prepare(target);
    if (written.ok) written = staged.Write(zel_api::RenderScenariosPage(study));
    if (written.ok) written = staged.Place();
  }
  if (!written.ok) return Answer(Outcome::Fail(ZEL_REPORT_ERROR, written.error));
  return Done();
}

zel_status Locations(const char* cache_dir,
                     void (*each)(const char* name, const char* code, void* context),
                     void* context) {
  // A null directory is taken as an empty one, which stands for the default. The functions below
  // treat it the same way.
  zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
  if (Outcome outcome = zel_api::CheckRelocationDatabase(); !outcome.ok()) return Answer(outcome);
  std::vector<Location> locations;
  if (!zel_api::ListLocations(locations)) {
    return Answer(Outcome::Fail(
        ZEL_NO_DATABASE,
        "relocation database " + zel_api::RelocationDatabasePath() + " cannot be opened"));
  }
  // Without a callback the call still checks that the database opens and can be listed. The list
  // is complete before the first callback, and the texts are good only while that callback runs.
  if (each) {
    for (const Location& location : locations) {
      each(location.name.c_str(), location.code.c_str(), context);
    }
  }
  return Done();
}

zel_status RelocdbCheck(const char* cache_dir, const char* format, char** text, size_t* findings,
                        char** summary) {
  if (!text) return BadArgument("no place for the findings");
  *text = nullptr;
  if (summary) *summary = nullptr;
  if (findings) *findings = 0;
  const std::string format_name = format ? format : "table";
  if (format_name != "table" && format_name != "json") {
    return BadArgument("--format " + format_name + ": not table or json");
  }
  zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
  const std::string path = zel_api::RelocationDatabasePath();
  std::vector<zu::NamedObject> database;
  // The file is loaded here directly, without the check the other functions make first. Failing to
  // load is the error; findings in a loaded database are the answer, with status ZEL_OK.
  if (const zu::Status loaded = zu::LoadObjectDatabase(path, database); !loaded.ok) {
    return Answer(
        Outcome::Fail(ZEL_NO_DATABASE, "relocation database " + path + " " + loaded.error));
  }
  const std::vector<zel_relocdb::Finding> found = zel_relocdb::CheckDatabase(database);
  *text = CopyOut(format_name == "json" ? zel_relocdb::FindingsJson(path, found)
                                        : zel_relocdb::FindingsTable(found));
  // The count lets a caller tell a database without findings from one with some, without reading
  // the text.
  if (findings) *findings = found.size();
  if (summary) *summary = CopyOut(zel_relocdb::FindingsCount(path, found));
  return Done();
}

zel_status LocationFacts(const char* cache_dir, const char* format, char** text) {
  if (!text) return BadArgument("no place for the locations");
  *text = nullptr;
  const std::string format_name = format ? format : "table";
  if (format_name != "table" && format_name != "csv" && format_name != "json") {
    return BadArgument("--format " + format_name + ": not table, csv or json");
  }
  std::vector<zel_study::ListedName> listed;
  // Lets Locations do the choosing of the directory, the check and the listing. The function
  // passed has no captures, so that it fits the C signature, and the vector travels as the
  // context.
  const zel_status listing = Locations(
      cache_dir,
      [](const char* name, const char* code, void* context) {
        static_cast<std::vector<zel_study::ListedName>*>(context)->push_back({name, code});
      },
      &listed);
  // Locations has set the message already, so its status is passed on as it is.
  if (listing != ZEL_OK) return listing;
  *text = CopyOut(zel_study::FormatLocationFacts(
      zel_study::ReadLocationFacts(zel_api::RelocationDatabasePath(), listed), format_name));
  return Done();
}

zel_status LocationCode(const char* cache_dir, const char* location, char* code, size_t size) {
  if (!location || !code || size == 0) return BadArgument("no location or no place for its code");
  zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
  if (Outcome outcome = zel_api::CheckRelocationDatabase(); !outcome.ok()) return Answer(outcome);
  Location found;
  // The option name is empty because the location does not come from a command's option. Country
  // data is not asked for here, while Currency leaves that argument at its default.
  if (Outcome outcome = zel_api::ResolveLocation("", location, found, /*need_country_data=*/false);
      !outcome.ok()) {
    return Answer(outcome);
  }
  // The system returns an array that the caller owns, and the unique_ptr frees it on every return
  // below.
  std::unique_ptr<char[]> symbol{ZEL_RelocDB_GetCountrySymbol(found.name.c_str())};
  // Null and an empty text mean different things: null is a database that did not open, empty is a
  // location without a code.
  if (!symbol) {
    return Answer(Outcome::Fail(ZEL_NO_DATABASE, "the relocation database cannot be opened"));
  }
  if (!*symbol.get()) {
    return Answer(Outcome::Fail(
        ZEL_NOT_FOUND, "'" + std::string(location) + "': the relocation database gives no code"));
  }
  // The terminator has to fit as well, so the code "AB" needs a size of at least 3.
  if (!CopyText(code, size, symbol.get())) return BadArgument("the code does not fit");
  return Done();
}

zel_status Currency(const char* cache_dir, const char* location, char* name, char* symbol,
                    size_t size) {
  if (!location || !name || !symbol || size == 0) {
    return BadArgument("no location or no place for its currency");
  }
  // Emptied before the first check of the database, so a failed call leaves two empty texts. One
  // size serves both buffers, so each must have that much room.
  name[0] = symbol[0] = '\0';
  zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
  if (Outcome outcome = zel_api::CheckRelocationDatabase(); !outcome.ok()) return Answer(outcome);
  Location found;
  if (Outcome outcome = zel_api::ResolveLocation("", location, found); !outcome.ok()) {
    return Answer(outcome);
  }
  // The caller's buffers may be smaller than the system's.
  char currency_name[kTextSize] = "";
  char currency_symbol[kTextSize] = "";
  // The texts are fetched into buffers of the system's size and copied afterwards. The copying
  // comes before the answer is tested, so what was found reaches the caller even with
  // ZEL_NOT_FOUND.
  const int found_both =
      ZEL_GetCurrencyInfo_2(nullptr, found.name.c_str(), currency_name, currency_symbol);
  CopyText(name, size, currency_name);
  CopyText(symbol, size, currency_symbol);
  if (!found_both) {
    return Answer(Outcome::Fail(ZEL_NOT_FOUND, ""));
  }
  return Done();
}

zel_status StdVoltage(const char* from, const char* to, const char* units, double voltage,
                      const char* user_voltages, double* result) {
  if (!from || !to || !units || !result) return BadArgument("no frequency, units or result given");
  // The comparison is of the text, so "50.0" or " 60" is refused, not rounded or trimmed.
  const auto is_frequency = [](const char* text) {
    return std::strcmp(text, "50") == 0 || std::strcmp(text, "60") == 0;
  };
  if (!is_frequency(from) || !is_frequency(to)) {
    // Names the first frequency that is wrong: with "50" and "55" the message quotes "55", and
    // with two wrong ones it quotes the first.
    return BadArgument(std::string("frequency ") + (is_frequency(from) ? to : from) +
                       ": not 50 or 60");
  }
  if (!EqualsNoCase(units, "V") && !EqualsNoCase(units, "KV") && !EqualsNoCase(units, "MV")) {
    return BadArgument(std::string("units ") + units + ": not V, KV or MV");
  }
  CStrList user;
  if (user_voltages && *user_voltages) {
    std::stringstream stream(user_voltages);
    std::string item;
    while (std::getline(stream, item, ',')) user.Append(item);
    // getline gives no item after a final comma, so it is added here. "220," counts as two
    // voltages, the second empty, just as "220,,400" counts as three, and each voltage keeps its
    // position in the list.
    if (std::string(user_voltages).back() == ',') user.Append("");
  }
  constexpr int kUserVoltageCount = 6;
  // Counted after the empty items are in, so six commas make seven items and are refused.
  if (user.GetLength() > kUserVoltageCount) return BadArgument("at most six user voltages");
  ZEL_GetStdVoltage(CzuString(from), voltage, CzuString(to), *result, units, user);
  return Done();
}

zel_status ProjectImport(const char* dir, const char* json, size_t length, const char* source) {
  if (!dir || !json) return BadArgument("no project directory or no text given");
  // The length bounds the text, which need not end in a zero byte. The source is what the messages
  // call it.
  return InterchangeAnswer(zu::ImportProject(dir, std::string(json, length), SourceName(source)));
}

zel_status ProjectExport(const char* dir, char** json, bool with_history) {
  if (!dir || !json) return BadArgument("no project directory or no place for the text");
  *json = nullptr;
  // Checked first so that a directory without a project gets the check's own status and not one of
  // the two that InterchangeAnswer can give.
  if (Outcome outcome = zel_api::CheckProject(dir); !outcome.ok()) return Answer(outcome);
  std::string text;
  const zu::Status exported = zu::ExportProject(dir, text, with_history);
  if (!exported.ok) return InterchangeAnswer(exported);
  *json = CopyOut(text);
  return Done();
}

// A path of just "-" means standard input for an import and standard output for an export. A file
// of that name can still be reached as "./-".
bool IsStandardStream(const char* path) { return std::strcmp(path, "-") == 0; }

zel_status ProjectImportFile(const char* dir, const char* path) {
  if (!dir || !path || !*path) return BadArgument("no project directory or no file given");
  const bool standard_input = IsStandardStream(path);
  const std::string name = standard_input ? "<stdin>" : path;
  // Left null for standard input, so that fclose is not called on a stream the host still owns. A
  // file opened here is closed on every return.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened{
      standard_input ? nullptr : zu::platform::OpenFile(path, "rb"), &std::fclose};
  std::FILE* input = standard_input ? stdin : opened.get();
  if (!input) {
    // Where a folder cannot be opened as a file at all (Windows), it is told
    // as where it opens and then cannot be read.
    std::error_code error;
    // Asked only after the opening has failed, and with an error code, so a path that does not
    // exist adds nothing to the message and throws nothing.
    const bool folder = std::filesystem::is_directory(zu::PathOf(path), error);
    return Answer(Outcome::Fail(
        ZEL_BAD_INPUT, name + ": cannot be read" +
                           (folder ? " (" + std::string(std::strerror(EISDIR)) + ")" : "")));
  }
  return InterchangeAnswer(zu::ImportProject(dir, input, name));
}

// Hands the export's text to the standard output as it comes; a write the
// stream refuses (a closed pipe, a full disk) stops the export.
zu::Status StandardOutputFailure() {
  // Reads errno, so it has to be called straight after the write or flush that failed, before
  // another call can change it.
  return zu::Status::Failure(
      zu::StatusCode::kFailed,
      std::string("the standard output cannot be written: ") + std::strerror(errno));
}
zu::Status ToStandardOutput(std::string_view text) {
  // A short write counts as a failure, since the rest of the text would be missing. An empty piece
  // writes 0 of 0 and passes.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return {};
  return StandardOutputFailure();
}

zel_status ProjectExportFile(const char* dir, const char* path) {
  return ProjectExportFileWith(dir, path, true);
}

zel_status ProjectHistory(const char* dir, char** json) {
  if (!dir || !json) return BadArgument("no project directory or no place for the text");
  *json = nullptr;
  if (Outcome outcome = zel_api::CheckProject(dir); !outcome.ok()) return Answer(outcome);
  std::vector<nlohmann::ordered_json> entries;
  if (Outcome read = zel_api::ReadProjectHistory(dir, entries); !read.ok()) return Answer(read);
  // Made an array from the start, so a project without entries gives "[]" and not null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (auto& entry : entries) list.push_back(std::move(entry));
  *json = CopyOut(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  return Done();
}

zel_status ProjectUndo(const char* dir, long long to, int force, bool redo) {
  if (!dir) return BadArgument("no project directory given");
  if (Outcome outcome = zel_api::CheckProject(dir); !outcome.ok()) return Answer(outcome);
  zel_api::UndoRequest request;
  request.redo = redo;
  // Passed on even when it is negative, while the options below record it only from 0 up.
  request.to = to;
  request.force = force != 0;
  // The options describe the request as it was given: undoing to 3 with force gives {"to": 3}
  // followed by "force", and a plain undo gives an empty list.
  if (to >= 0) request.options.push_back({{"to", to}});
  if (request.force) request.options.push_back("force");
  std::string summary;
  // The path is made absolute here because there is no handle that would hold it so.
  if (Outcome outcome = zel_api::UndoRuns(Absolute(dir), request, summary); !outcome.ok())
    return Answer(outcome);
  // Kept for the thread alone. An open handle on the same project still gives the summary of its
  // own last run.
  LastSummary() = summary;
  return Done();
}

zel_status ProjectExportFileWith(const char* dir, const char* path, bool with_history) {
  if (!dir || !path || !*path) return BadArgument("no project directory or no file given");
  if (Outcome outcome = zel_api::CheckProject(dir); !outcome.ok()) return Answer(outcome);
  if (IsStandardStream(path)) {
    zu::Status exported = zu::ExportProject(dir, ToStandardOutput, with_history);
    // Text may still sit in the stream's buffer after the last write, so a full disk can show
    // itself first at this flush. Without it, an incomplete export would be answered as a success.
    if (exported.ok && std::fflush(stdout) != 0) exported = StandardOutputFailure();
    return InterchangeAnswer(exported);
  }
  // The guarded files are those of the default relocation database: the call
  // has no cache directory of its own.
  zel_api::UseCacheDirectory("");
  if (Outcome outcome = zel_api::CheckOutputs({{"the export", path}}, dir); !outcome.ok())
    return Answer(outcome);
  zu::StagedOutput staged("the export");
  // The path is made absolute before the export starts. The staged output then takes the pieces as
  // they come, so the export is not held in memory as one text.
  if (zu::Status prepared = staged.Prepare(Absolute(path)); !prepared.ok)
    return InterchangeAnswer(prepared);
  const zu::Status exported = zu::ExportProject(
      dir, [&staged](std::string_view text) { return staged.Write(text); }, with_history);
  // Returning before Place means that an export that broke off is not put at the caller's path.
  if (!exported.ok) return InterchangeAnswer(exported);
  return InterchangeAnswer(staged.Place());
}

zel_status RelocdbImport(const char* cache_dir, const char* json, size_t length,
                         const char* source) {
  if (!json) return BadArgument("no text given");
  zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
  // Without a chosen cache directory the import goes to the user's own one:
  // the shipped database is never replaced.
  std::string dir;
  // Answers with the directory to use, or fails when there is none that can be written. The import
  // then has nowhere to go and ends before the text is looked at.
  if (const zu::Status writable = zu::WritableCacheDir(dir); !writable.ok)
    return InterchangeAnswer(writable);
  const std::string path = dir + "/" + zu::kRelocationDatabaseName;
  std::error_code missing;
  // Has to be found out before the import, which creates the file. Afterwards the database would
  // exist in any case, and the notice below would not appear.
  const bool first_own =
      !zu::CacheDirIsGiven() && !std::filesystem::exists(zu::PathOf(path), missing);
  const zu::Status imported =
      zel_api::ImportRelocationDatabase(path, std::string(json, length), SourceName(source));
  // Goes to standard error, so it does not mix with output a caller may be sending to standard
  // output. It appears when the import made the user's first copy, not on later imports.
  if (imported.ok && first_own)
    std::fprintf(stderr, "zel: using your own copy of the relocation database in %s\n",
                 dir.c_str());
  return InterchangeAnswer(imported);
}

zel_status RelocdbExport(const char* cache_dir, char** json) {
  if (!json) return BadArgument("no place for the text");
  *json = nullptr;
  zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
  if (Outcome outcome = zel_api::CheckRelocationDatabase(); !outcome.ok()) return Answer(outcome);
  std::string text;
  // The text is gathered here and copied out only after a success, so a failed export leaves the
  // caller's pointer null.
  const zu::Status exported = zu::ExportObjectDatabase(zel_api::RelocationDatabasePath(), text);
  if (!exported.ok) return InterchangeAnswer(exported);
  *json = CopyOut(text);
  return Done();
}

// entry 0: the whole history; else the cells of that entry.
zel_status RelocdbHistory(const char* cache_dir, int entry, char** json) {
  if (!json) return BadArgument("no place for the text");
  *json = nullptr;
  zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
  if (Outcome outcome = zel_api::CheckRelocationDatabase(); !outcome.ok()) return Answer(outcome);
  std::vector<zu::NamedObject> database;
  // The history is stored in the database itself, so the whole of it is loaded before the entries
  // can be read.
  if (const zu::Status loaded = zu::LoadObjectDatabase(zel_api::RelocationDatabasePath(), database);
      !loaded.ok)
    return Answer(Outcome::Fail(ZEL_NO_DATABASE, loaded.error));
  const std::vector<zel_relocdb::HistoryEntry> history = zel_relocdb::ReadHistory(database);
  std::string text;
  // zel_relocdb_diff lets through numbers from 1 up, so 0 arrives from zel_relocdb_history alone.
  // An entry that cannot be given, such as one past the end, is answered by DiffJson's status.
  if (entry == 0) {
    text = zel_api::HistoryJson(history);
  } else if (const zu::Status found = zel_api::DiffJson(history, entry, text); !found.ok) {
    return InterchangeAnswer(found);
  }
  *json = CopyOut(text);
  return Done();
}

zel_status RelocdbUndo(const char* cache_dir) {
  zel_api::UseCacheDirectory(cache_dir ? cache_dir : "");
  std::string summary;
  const zu::Status undone = zel_api::UndoRelocationDatabaseEdit(summary);
  if (undone.ok) return Done();
  // Tested here because InterchangeAnswer would turn it into ZEL_WRITE_ERROR, and the caller could
  // not tell a database in use, worth trying again, from one that cannot be written.
  if (undone.code == zu::StatusCode::kBusy) return Answer(Outcome::Fail(ZEL_BUSY, undone.error));
  return InterchangeAnswer(undone);
}

}  // namespace
