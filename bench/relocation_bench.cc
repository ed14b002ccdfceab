// zel-bench: relocates generated projects of each size with the zel tool and
// runs zel scale on them, each as a whole process, and measures in the same run
// the floor (store_floor.h) and the lookups zel locations and zel code on the
// sample database, the siting study (zel compare) over generated relocation
// databases, and the import and export of each project against their floors.
// Prints medians and each goal with its verdict.
//
// Each size N gets a folder in the work directory: the generated project.json,
// the imported project (master) and a fresh copy of it for every measured run.
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "bench/measured_run.h"
#include "bench/project_generator.h"
#include "bench/relocdb_generator.h"
#include "bench/store_floor.h"
#include "host/czu_object.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::vector<long> sizes{1000, 10000, 100000};
  int repeat = 3;
  int lookup_repeat = 21;
  std::string zel = ZEL_BENCH_TOOL_PATH;
  std::string plain_floor = ZEL_BENCH_PLAIN_FLOOR_PATH;
  std::string sample = ZEL_SOURCE_DATA_DIR "/sample-project.json";
  std::string work_dir;
  bool keep = false;
  std::string plant = "GERMANY";
  std::string engr = "UNITED KINGDOM";
  std::vector<long> study_sizes{100, 1000};
  int study_repeat = 5;
  std::string relocdb = ZEL_SOURCE_DATA_DIR "/relocdb.json";
  std::string thread_runs = ZEL_BENCH_THREAD_RUNS_PATH;
  std::string insert_floor = ZEL_BENCH_INSERT_FLOOR_PATH;
  int parallel_projects = 8;
  long parallel_size = 0;  // 0: N = 10,000 when measured, else the smallest N
};

// The same relocation of parallel_projects copies of one project: through the
// library on one thread and on one thread each, and by zel processes one
// after another and all at once; and the siting study of as many projects by
// one zel compare, one at a time (--jobs 1) and on every core.
struct ParallelFigures {
  long n = 0;
  int projects = 0;
  double one_thread_s = 0, threads_s = 0;
  double processes_in_turn_s = 0, processes_at_once_s = 0;
  long study_locations = 0;
  double study_one_job_s = 0, study_jobs_s = 0;
};

struct StudyFigures {
  long locations = 0;
  double seconds = 0;          // the sample project, a project factor per location
  double no_cost_seconds = 0;  // a project without costs: no project factor
};

// A project whose standard basis holds no cost: its study has no project factor.
constexpr const char* kNoCostProject = R"json({"project": "No costs", "scenario": "Base",
  "records": {"2326": {"Country Base": "us", "Country Symbol": "66", "Units of Measure": "IP",
                       "Currency Conversion Rate": 1.0},
              "2230": {"Currency Symbol": "USD"}}})json";

struct SizeFigures {
  long n = 0;
  double file_mib = 0;
  double relocate_s = 0;
  double relocate_peak_mib = 0;
  double floor_s = 0;
  double plain_floor_s = 0;
  double plain_floor_peak_mib = 0;
  double relocate_written_mib = 0;
  double plain_floor_written_mib = 0;
  double scale_s = 0;
  double scale_peak_mib = 0;
  std::vector<double> relocate_runs, plain_floor_runs;  // in the order they ran
  // zel project import of the generated file and zel project export of the
  // project, against their floors (MeasureInterchange).
  double import_s = 0;
  double import_peak_mib = 0;
  double insert_floor_s = 0;
  double export_s = 0;
  double export_peak_mib = 0;
  double rows_floor_s = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Mib(double bytes) { return bytes / (1024.0 * 1024.0); }

bool Fail(const std::string& what) {
  std::cerr << "zel-bench: " << what << '\n';
  return false;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True when a line of the file at path holds text. Read a line at a time: the
// peak memory of this process must stay small, as a process started from it
// starts its own peak figure from this one's.
bool FileHasLine(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A fresh copy of the imported project; the store keeps one handle per file
// and process, so handles on a replaced file are dropped.
bool FreshCopy(const fs::path& master, const fs::path& copy) {
  zu::StoreFile::CloseAll();
  std::error_code error;
  fs::remove_all(copy, error);
  fs::copy(master, copy, fs::copy_options::recursive, error);
  return !error || Fail("copy " + master.string() + ": " + error.message());
}

// Runs the tool; a failed run ends the benchmark (its figure would be wrong).
bool RunTool(const Options& options, const std::vector<std::string>& args, const fs::path& cwd,
             zel_bench::MeasuredRun& run) {
  run = zel_bench::RunMeasured(options.zel, args, cwd.string(), (cwd / "zel.log").string());
  if (run.exit_status == 0) return true;
  std::string line = options.zel;
  for (const std::string& arg : args) line += " " + arg;
  return Fail(line + " exited with " + std::to_string(run.exit_status) + " (see " +
              (cwd / "zel.log").string() + ")");
}

// The report's heading of the last generated area ("" when the sample has no
// areas).
std::string LastAreaHeading(const std::string& sample_text, long n) {
  const auto sample = nlohmann::ordered_json::parse(sample_text, nullptr, false);
  if (!sample.is_object() || !sample.contains("areas") || !sample["areas"].is_array() ||
      sample["areas"].empty())
    return "";
  const auto& area = sample["areas"][static_cast<std::size_t>((n - 1) % sample["areas"].size())];
  if (!area.contains("name") || !area["name"].is_string()) return "";
  return "------Area = " + zel_bench::GeneratedEntryName(area["name"].get<std::string>(), n) +
         "------";
}

// What a relocation of a generated project of size n must have reported: each
// power-distribution set (lines, main and unit substations) with n entries,
// the schedule card with its rows, and each of the three streams with n rows.
// Read a line at a time, as FileHasLine. Returns "" or what is missing.
std::string CheckReportComplete(const std::string& path, long n) {
  struct Section {
    const char* heading;
    const char* row;  // the start of a counted line
    long expected;    // -1: at least one
    long found = 0;
    bool seen = false;
  };
  Section sections[] = {
      {"----------PD LINE information----------", " ******* For PD ", n},
      {"----------PD MAIN information----------", " ******* For PD ", n},
      {"----------PD UNIT information----------", " ******* For PD ", n},
      {"--------PS Card information--------", " xx |", -1},
      // Each stream section has a column heading and one row per stream.
      {"--------Raw Material Specification--------", "     |", n + 1},
      {"--------Product Specification--------", "     |", n + 1},
      {"--------Utilities Specification--------", "     |", n + 1},
  };
  std::ifstream in(path, std::ios::binary);
  Section* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("-----", 0) == 0) {
      current = nullptr;
      for (Section& section : sections) {
        if (line == section.heading) {
          current = &section;
          section.seen = true;
        }
      }
      continue;
    }
    if (current && line.rfind(current->row, 0) == 0) ++current->found;
  }
  for (const Section& section : sections) {
    if (!section.seen) return "no section \"" + std::string(section.heading) + "\"";
    const bool complete =
        section.expected < 0 ? section.found > 0 : section.found == section.expected;
    if (!complete)
      return "section \"" + std::string(section.heading) + "\" has " +
             std::to_string(section.found) + " rows, not " +
             (section.expected < 0 ? std::string("at least 1") : std::to_string(section.expected));
  }
  return "";
}

// The relocated project's store still holds n entries in every grown set and n
// areas. Run in a child process, as the floor, to keep the store's memory out
// of this process's peak.
bool CheckStoreCounts(const fs::path& project, long n) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) return Fail("cannot start the store check's process");
  if (pid == 0) {
    const auto store = zu::StoreFile::Open((project / "STD").string(), false);
    if (!store) {
      std::fprintf(stderr, "zel-bench: cannot open %s\n", (project / "STD").c_str());
      _exit(1);
    }
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (int type : zel_bench::kGrownItemSets)
      counts.emplace_back("set " + std::to_string(type),
                          store->ObjectNames(zu::ObjectClass::kEntry, type).size());
    counts.emplace_back("areas", store->ObjectNames(zu::ObjectClass::kArea, 155).size());
    for (const auto& [what, count] : counts) {
      if (count != static_cast<std::size_t>(n)) {
        std::fprintf(stderr, "zel-bench: %s of the relocated project holds %zu entries, not %ld\n",
                     what.c_str(), count, n);
        _exit(1);
      }
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
         Fail("the relocated store of N = " + std::to_string(n) + " is not as expected");
}

// The reference relocation: a generated project just large enough to hold
// every sample entry of each grown set and area once, relocated as the
// measured ones are. Entry k of a generated project copies sample entry
// (k - 1) modulo the sample's count, so a relocation of any size must leave
// it as the reference leaves its entry of that place.
struct Reference {
  fs::path before, after;
  std::vector<std::pair<int, long>> sample_counts;  // grown set (or 0: the areas), its sample count
};

bool PrepareReference(const Options& options, const std::string& sample_text, const fs::path& dir,
                      Reference& reference) {
  const auto sample = nlohmann::ordered_json::parse(sample_text, nullptr, false);
  long n = 1;
  auto count_of = [&](const nlohmann::ordered_json& entries) {
    const long count = entries.is_array() ? static_cast<long>(entries.size()) : 0;
    n = std::max(n, count);
    return count;
  };
  if (sample.is_object() && sample.contains("areas"))
    reference.sample_counts.emplace_back(0, count_of(sample["areas"]));
  for (int type : zel_bench::kGrownItemSets) {
    const std::string code = std::to_string(type);
    if (sample.is_object() && sample.contains("itemsets") && sample["itemsets"].contains(code))
      reference.sample_counts.emplace_back(type, count_of(sample["itemsets"][code]));
  }
  fs::create_directories(dir);
  const fs::path file = dir / "project.json";
  {
    std::ofstream out(file, std::ios::binary);
    std::string error;
    if (!zel_bench::WriteGeneratedProject(sample_text, n, out, error))
      return Fail(options.sample + ": " + error);
  }
  reference.before = dir / "before";
  reference.after = dir / "after";
  zel_bench::MeasuredRun run;
  if (!RunTool(options, {"project", "import", reference.before.string(), file.string()}, dir,
               run) ||
      !FreshCopy(reference.before, reference.after) ||
      !RunTool(
          options,
          {"relocate", reference.after.string(), "--plant", options.plant, "--engr", options.engr},
          dir, run))
    return false;
  return true;
}

// Every entry of every grown set and every area of the relocated project at
// copy holds exactly the fields that the reference relocation gave the entry
// it copies; and the reference relocation changed each of those sets (a card
// that relocates nothing would make any relocation look right). Run in a child
// process, as the store check.
bool CheckAgainstReference(const fs::path& copy, long n, const Reference& reference) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) return Fail("cannot start the reference check's process");
  if (pid == 0) {
    auto fail = [](const std::string& what) {
      std::fprintf(stderr, "zel-bench: %s\n", what.c_str());
      _exit(1);
    };
    const auto measured = zu::StoreFile::Open((copy / "STD").string(), false);
    const auto before = zu::StoreFile::Open((reference.before / "STD").string(), false);
    const auto after = zu::StoreFile::Open((reference.after / "STD").string(), false);
    if (!measured || !before || !after) fail("cannot open the stores of the reference check");
    for (const auto& [type, count] : reference.sample_counts) {
      const zu::ObjectClass cls = type == 0 ? zu::ObjectClass::kArea : zu::ObjectClass::kEntry;
      const int code = type == 0 ? 155 : type;
      const std::string what = type == 0 ? "area" : "entry of set " + std::to_string(type);
      const auto expected_ids = after->ObjectNamesAndIds(cls, code);
      const auto unrelocated_ids = before->ObjectNamesAndIds(cls, code);
      if (count == 0) continue;
      if (static_cast<long>(expected_ids.size()) < count ||
          unrelocated_ids.size() != expected_ids.size())
        fail("the reference relocation lost an " + what);
      std::vector<std::vector<zu::Field>> expected(static_cast<std::size_t>(count));
      bool changed = false;
      for (long j = 0; j < count; ++j) {
        std::vector<zu::Field> unrelocated;
        if (!after->LoadFields(expected_ids[j].second, expected[j]) ||
            !before->LoadFields(unrelocated_ids[j].second, unrelocated))
          fail("cannot read the reference project");
        changed = changed || unrelocated != expected[j];
      }
      if (!changed) fail("the reference relocation changed no " + what);
      const auto ids = measured->ObjectNamesAndIds(cls, code);
      if (static_cast<long>(ids.size()) != n)
        fail("the relocated project holds " + std::to_string(ids.size()) + " of each " + what +
             ", not " + std::to_string(n));
      std::vector<zu::Field> fields;
      for (long k = 0; k < n; ++k) {
        if (!measured->LoadFields(ids[k].second, fields)) fail("cannot read " + ids[k].first);
        if (fields != expected[static_cast<std::size_t>(k % count)])
          fail("the " + what + " \"" + ids[k].first +
               "\" is not as the reference relocation leaves the entry it copies");
      }
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
         Fail("the relocation of N = " + std::to_string(n) + " differs from the reference");
}

// Runs the plain floor's program (plain_floor.h) with args in dir.
bool RunPlainFloor(const Options& options, const fs::path& dir,
                   const std::vector<std::string>& args, zel_bench::MeasuredRun& run) {
  run = zel_bench::RunMeasured(options.plain_floor, args, dir.string(),
                               (dir / "plain-floor.log").string());
  return run.exit_status == 0 || Fail(options.plain_floor + " " + args[0] + " failed (see " +
                                      (dir / "plain-floor.log").string() + ")");
}

// The plain floor's work list: what the relocation of master into copy changed.
bool MakePlainWorkList(const Options& options, const fs::path& dir, const fs::path& master,
                       const fs::path& copy, const fs::path& list) {
  zel_bench::MeasuredRun run;
  return RunPlainFloor(options, dir, {"list", master.string(), copy.string(), list.string()}, run);
}

// One run of the plain floor, a whole process on a fresh copy of master.
bool MeasurePlainFloor(const Options& options, const fs::path& dir, const fs::path& master,
                       const fs::path& copy, const fs::path& list, std::vector<double>& seconds,
                       std::vector<double>& peak_mib, double& written_mib) {
  zel_bench::MeasuredRun run;
  if (!FreshCopy(master, copy) ||
      !RunPlainFloor(options, dir, {"write", copy.string(), list.string()}, run))
    return false;
  seconds.push_back(run.seconds);
  peak_mib.push_back(Mib(run.peak_kib * 1024.0));
  written_mib = Mib(run.written_kib * 1024.0);
  return true;
}

// The floor's runs, each on a fresh copy of master, of writing what the
// relocation left in copy. They run in a child process: the project they hold
// in memory would otherwise raise this process's peak memory, and a process
// started from this one inherits that peak as its own starting figure.
bool MeasureFloor(const fs::path& master, const fs::path& copy, int repeat,
                  std::vector<double>& seconds) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return Fail("cannot make a pipe");
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return Fail("cannot start the floor's process");
  if (pid == 0) {
    close(pipe_ends[0]);
    std::string report;
    zel_bench::ProjectContent relocated;
    std::string error;
    bool ok = zel_bench::ReadProject(copy.string(), relocated, error);
    for (int i = 0; ok && i < repeat; ++i) {
      ok = FreshCopy(master, copy);
      if (!ok) error = "cannot copy " + master.string();
      const auto start = std::chrono::steady_clock::now();
      ok = ok && zel_bench::WriteProjectOnce(copy.string(), relocated, error);
      const auto end = std::chrono::steady_clock::now();
      report += std::to_string(std::chrono::duration<double>(end - start).count()) + "\n";
    }
    if (!ok) report = "error " + error + "\n";
    const bool written =
        write(pipe_ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    _exit(ok && written ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(got));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (report.rfind("error ", 0) == 0) return Fail(report.substr(6, report.size() - 7));
  std::istringstream lines(report);
  for (double value; lines >> value;) seconds.push_back(value);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || seconds.size() != std::size_t(repeat))
    return Fail("the floor's process failed");
  return true;
}

// The import of the generated file and the export of the imported project
// (master), each a whole process, in turn with their floors: the insert floor
// (zel-insert-floor: the project's objects written into fresh stores with the
// store's own calls, timed inside its process after an untimed read) and the
// rows floor (zel-plain-floor rows: every field row of "STD" read with plain
// SQLite in the export's order). Every import must hold all n entries; every
// export must be the same bytes, and the rows floor writes its text to a file
// as the export does.
bool MeasureInterchange(const Options& options, const fs::path& dir, const fs::path& file,
                        const fs::path& master, SizeFigures& figures) {
  const fs::path imported = dir / "imported";
  const fs::path floor_target = dir / "insert-floor";
  const fs::path exported = dir / "export.json";
  const fs::path rows = dir / "rows.txt";
  const fs::path floor_log = dir / "insert-floor.log";
  std::vector<double> import, import_peak, insert_floor, export_s, export_peak, rows_s;
  std::uintmax_t export_bytes = 0;
  zel_bench::MeasuredRun run;
  for (int i = 0; i < options.repeat; ++i) {
    zu::StoreFile::CloseAll();
    fs::remove_all(imported);
    if (!RunTool(options, {"project", "import", imported.string(), file.string()}, dir, run))
      return false;
    import.push_back(run.seconds);
    import_peak.push_back(Mib(run.peak_kib * 1024.0));
    if (!CheckStoreCounts(imported, figures.n)) return false;

    fs::remove_all(floor_target);
    fs::remove(floor_log);
    run = zel_bench::RunMeasured(options.insert_floor, {master.string(), floor_target.string()},
                                 dir.string(), floor_log.string());
    std::istringstream printed(ReadText(floor_log.string()));
    double seconds = 0;
    if (run.exit_status != 0 || !(printed >> seconds))
      return Fail(options.insert_floor + " failed (see " + floor_log.string() + ")");
    insert_floor.push_back(seconds);

    fs::remove(exported);
    run = zel_bench::RunMeasured(options.zel, {"project", "export", master.string()}, dir.string(),
                                 exported.string());
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(exported, error);
    if (run.exit_status != 0 || error || bytes == 0 || (i > 0 && bytes != export_bytes))
      return Fail("zel project export " + master.string() + " failed or differs (see " +
                  exported.string() + ")");
    export_bytes = bytes;
    export_s.push_back(run.seconds);
    export_peak.push_back(Mib(run.peak_kib * 1024.0));

    fs::remove(rows);
    run = zel_bench::RunMeasured(options.plain_floor, {"rows", (master / "STD").string()},
                                 dir.string(), rows.string());
    if (run.exit_status != 0 || fs::file_size(rows, error) == 0 || error)
      return Fail(options.plain_floor + " rows failed (see " + rows.string() + ")");
    rows_s.push_back(run.seconds);
  }
  fs::remove_all(imported);
  fs::remove_all(floor_target);
  fs::remove(exported);
  fs::remove(rows);
  fs::remove(floor_log);
  figures.import_s = Median(import);
  figures.import_peak_mib = Median(import_peak);
  figures.insert_floor_s = Median(insert_floor);
  figures.export_s = Median(export_s);
  figures.export_peak_mib = Median(export_peak);
  figures.rows_floor_s = Median(rows_s);
  return true;
}

bool MeasureSize(const Options& options, const std::string& sample_text, const Reference& reference,
                 const fs::path& dir, SizeFigures& figures) {
  fs::create_directories(dir);
  const fs::path file = dir / "project.json";
  {
    std::ofstream out(file, std::ios::binary);
    std::string error;
    if (!zel_bench::WriteGeneratedProject(sample_text, figures.n, out, error))
      return Fail(options.sample + ": " + error);
  }
  figures.file_mib = Mib(static_cast<double>(fs::file_size(file)));

  const fs::path master = dir / "master";
  zel_bench::MeasuredRun run;
  if (!RunTool(options, {"project", "import", master.string(), file.string()}, dir, run))
    return false;

  const fs::path copy = dir / "project";
  const fs::path floor_copy = dir / "floor-project";
  const fs::path work_list = dir / "work-list.bin";
  std::vector<double> relocate, relocate_peak, floor, plain_floor, plain_peak, scale, scale_peak;
  // Each relocation and a run of the plain floor in turn, so that a machine
  // that slows down or speeds up during the benchmark moves both alike.
  for (int i = 0; i < options.repeat; ++i) {
    if (!FreshCopy(master, copy)) return false;
    fs::remove(dir / "ZelReport.txt");
    if (!RunTool(options,
                 {"relocate", copy.string(), "--plant", options.plant, "--engr", options.engr}, dir,
                 run))
      return false;
    relocate.push_back(run.seconds);
    relocate_peak.push_back(Mib(run.peak_kib * 1024.0));
    figures.relocate_written_mib = Mib(run.written_kib * 1024.0);

    // Every measured relocation did the whole work. One that skipped entries
    // would look fast: the report must reach the last area, nor may it skip
    // the cards after the areas, lose entries, or relocate an entry otherwise
    // than the reference relocation does.
    const std::string last_area = LastAreaHeading(sample_text, figures.n);
    if (!last_area.empty() && !FileHasLine((dir / "ZelReport.txt").string(), last_area))
      return Fail((dir / "ZelReport.txt").string() + " does not reach \"" + last_area + "\"");
    if (const std::string missing =
            CheckReportComplete((dir / "ZelReport.txt").string(), figures.n);
        !missing.empty())
      return Fail((dir / "ZelReport.txt").string() + ": " + missing);
    if (!CheckStoreCounts(copy, figures.n)) return false;
    if (!CheckAgainstReference(copy, figures.n, reference)) return false;

    // The plain floor writes what the first relocation left in the stores.
    if (i == 0 && !MakePlainWorkList(options, dir, master, copy, work_list)) return false;
    if (!MeasurePlainFloor(options, dir, master, floor_copy, work_list, plain_floor, plain_peak,
                           figures.plain_floor_written_mib))
      return false;
  }
  fs::remove(work_list);
  fs::remove_all(floor_copy);
  // The store floor, for comparison: what the last relocation left, written
  // with the store's own code.
  if (!MeasureFloor(master, copy, options.repeat, floor)) return false;

  for (int i = 0; i < options.repeat; ++i) {
    if (!FreshCopy(master, copy)) return false;
    fs::remove(dir / "ZelReport.txt");
    if (!RunTool(
            options,
            {"scale", copy.string(), "--money", "1.1", "--manhours", "1.2", "--capacity", "1.5"},
            dir, run))
      return false;
    scale.push_back(run.seconds);
    scale_peak.push_back(Mib(run.peak_kib * 1024.0));
  }
  if (!MeasureInterchange(options, dir, file, master, figures)) return false;
  figures.relocate_runs = relocate;
  figures.plain_floor_runs = plain_floor;
  figures.relocate_s = Median(relocate);
  figures.relocate_peak_mib = Median(relocate_peak);
  figures.floor_s = Median(floor);
  figures.plain_floor_s = Median(plain_floor);
  figures.plain_floor_peak_mib = Median(plain_peak);
  figures.scale_s = Median(scale);
  figures.scale_peak_mib = Median(scale_peak);
  return true;
}

// The growth from N = small to N = large, from relocations of the two sizes
// run in turn (medians of each), so that the machine's speed, which drifts
// over the minutes between the sizes' own runs, moves both alike. Each size's
// imported project is in work/n<N>/master.
bool MeasureGrowth(const Options& options, const fs::path& work, long small, long large,
                   double& small_s, double& large_s) {
  std::vector<double> seconds[2];
  const long sizes[2] = {small, large};
  zel_bench::MeasuredRun run;
  for (int i = 0; i < options.repeat; ++i) {
    for (int k = 0; k < 2; ++k) {
      const fs::path dir = work / ("n" + std::to_string(sizes[k]));
      const fs::path copy = dir / "project";
      if (!FreshCopy(dir / "master", copy)) return false;
      if (!RunTool(options,
                   {"relocate", copy.string(), "--plant", options.plant, "--engr", options.engr},
                   dir, run))
        return false;
      seconds[k].push_back(run.seconds);
    }
  }
  small_s = Median(seconds[0]);
  large_s = Median(seconds[1]);
  return true;
}

bool MeasureLookup(const Options& options, const std::vector<std::string>& args,
                   const fs::path& cwd, double& median_ms) {
  std::vector<double> ms;
  for (int i = 0; i < options.lookup_repeat; ++i) {
    zel_bench::MeasuredRun run;
    if (!RunTool(options, args, cwd, run)) return false;
    ms.push_back(run.seconds * 1000);
  }
  median_ms = Median(ms);
  return true;
}

// The siting study (zel compare) of the sample project over a generated
// relocation database of each size, whole processes. The study of the last run
// must list every location, each with its multipliers and indices and no
// warning (the generated locations copy the shipped ones, which have all the
// data the study reads).
bool MeasureStudies(const Options& options, const fs::path& dir,
                    std::vector<StudyFigures>& studies) {
  fs::create_directories(dir);
  const std::string relocdb_text = ReadText(options.relocdb);
  const fs::path project = dir / "project";
  zel_bench::MeasuredRun run;
  if (!RunTool(options, {"project", "import", project.string(), options.sample}, dir, run))
    return false;
  const fs::path no_cost = dir / "no-cost";
  {
    std::ofstream out(dir / "no-cost.json", std::ios::binary);
    out << kNoCostProject;
  }
  if (!RunTool(options, {"project", "import", no_cost.string(), (dir / "no-cost.json").string()},
               dir, run))
    return false;
  for (long count : options.study_sizes) {
    const fs::path cache = dir / ("cache" + std::to_string(count));
    const fs::path file = dir / ("relocdb" + std::to_string(count) + ".json");
    {
      std::ofstream out(file, std::ios::binary);
      std::string error;
      if (!zel_bench::WriteGeneratedRelocDB(relocdb_text, count, out, error))
        return Fail(options.relocdb + ": " + error);
    }
    fs::create_directories(cache);
    if (!RunTool(options, {"--cache-dir", cache.string(), "relocdb", "import", file.string()}, dir,
                 run))
      return false;
    std::vector<double> seconds;
    const fs::path output = dir / ("study" + std::to_string(count) + ".json");
    for (int i = 0; i < options.study_repeat; ++i) {
      fs::remove(output);
      run = zel_bench::RunMeasured(
          options.zel,
          {"--cache-dir", cache.string(), "compare", project.string(), "--format", "json"},
          dir.string(), output.string());
      if (run.exit_status != 0)
        return Fail("zel compare over " + std::to_string(count) + " locations exited with " +
                    std::to_string(run.exit_status) + " (see " + output.string() + ")");
      seconds.push_back(run.seconds);
    }
    const auto study = nlohmann::json::parse(ReadText(output.string()), nullptr, false);
    if (!study.is_object() || !study.contains("locations") || !study["locations"].is_array())
      return Fail(output.string() + " is no study");
    if (study["locations"].size() != static_cast<std::size_t>(count))
      return Fail(output.string() + " lists " + std::to_string(study["locations"].size()) +
                  " locations, not " + std::to_string(count));
    for (const auto& row : study["locations"]) {
      for (const char* key : {"money_multiplier", "manhour_multiplier", "productivity_multiplier",
                              "engr_exchange_rate", "labour_index", "bulk_index"}) {
        if (!row.contains(key) || !row[key].is_number())
          return Fail(output.string() + ": " + row.value("name", std::string("a row")) +
                      " has no " + key);
      }
      if (!row.contains("warnings") || !row["warnings"].empty())
        return Fail(output.string() + ": " + row.value("name", std::string("a row")) +
                    " has warnings");
      if (!row.contains("project_factor") || !row["project_factor"].is_number())
        return Fail(output.string() + ": " + row.value("name", std::string("a row")) +
                    " has no project factor");
    }
    // The same study of a project without costs, whose rows have none.
    std::vector<double> no_cost_seconds;
    const fs::path no_cost_output = dir / ("no-cost" + std::to_string(count) + ".json");
    for (int i = 0; i < options.study_repeat; ++i) {
      fs::remove(no_cost_output);
      run = zel_bench::RunMeasured(
          options.zel,
          {"--cache-dir", cache.string(), "compare", no_cost.string(), "--format", "json"},
          dir.string(), no_cost_output.string());
      if (run.exit_status != 0)
        return Fail("zel compare of a project without costs exited with " +
                    std::to_string(run.exit_status) + " (see " + no_cost_output.string() + ")");
      no_cost_seconds.push_back(run.seconds);
    }
    const auto no_cost_study =
        nlohmann::json::parse(ReadText(no_cost_output.string()), nullptr, false);
    if (!no_cost_study.is_object() || !no_cost_study.contains("locations") ||
        no_cost_study["locations"].size() != static_cast<std::size_t>(count))
      return Fail(no_cost_output.string() + " does not list " + std::to_string(count) +
                  " locations");
    for (const auto& row : no_cost_study["locations"]) {
      if (!row.contains("money_multiplier") || !row["money_multiplier"].is_number() ||
          !row.contains("project_factor") || !row["project_factor"].is_null())
        return Fail(no_cost_output.string() + ": " + row.value("name", std::string("a row")) +
                    " is not a row of a project without costs");
    }
    studies.push_back({count, Median(seconds), Median(no_cost_seconds)});
  }
  return true;
}

// Starts every run of runs at once (program, its arguments, its log) and
// waits for all; the wall-clock seconds from the first start to the last end.
// false when one failed.
bool RunAtOnce(const std::string& program,
               const std::vector<std::pair<std::vector<std::string>, fs::path>>& runs,
               const fs::path& cwd, double& seconds) {
  std::vector<zel_bench::MeasuredRun> results(runs.size());
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> waiting;
  for (std::size_t i = 0; i < runs.size(); ++i)
    waiting.emplace_back([&, i] {
      results[i] =
          zel_bench::RunMeasured(program, runs[i].first, cwd.string(), runs[i].second.string());
    });
  for (std::thread& thread : waiting) thread.join();
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (std::size_t i = 0; i < runs.size(); ++i)
    if (results[i].exit_status != 0)
      return Fail(program + " exited with " + std::to_string(results[i].exit_status) + " (see " +
                  runs[i].second.string() + ")");
  return true;
}

// Fresh copies of master for every project of a parallel measurement.
bool FreshCopies(const fs::path& master, const std::vector<fs::path>& copies) {
  for (const fs::path& copy : copies) {
    if (!FreshCopy(master, copy)) return false;
    fs::remove(copy.string() + ".report.txt");
  }
  return true;
}

// The relocations of ParallelFigures on copies of work/n<N>/master, each
// checked afterwards (its store's counts), and the studies of as many copies
// of the study's project over the largest generated relocation database (both
// outputs the same, every project's study complete).
bool MeasureParallel(const Options& options, const fs::path& work, long n,
                     ParallelFigures& figures) {
  figures.n = n;
  figures.projects = options.parallel_projects;
  const fs::path dir = work / ("n" + std::to_string(n));
  const fs::path master = dir / "master";
  std::vector<fs::path> copies;
  for (int i = 0; i < options.parallel_projects; ++i)
    copies.push_back(dir / ("parallel" + std::to_string(i)));
  const auto check_all = [&] {
    for (const fs::path& copy : copies)
      if (!CheckStoreCounts(copy, n)) return false;
    return true;
  };
  // Through the library: one thread, then a thread per project.
  for (const bool threads : {false, true}) {
    if (!FreshCopies(master, copies)) return false;
    std::vector<std::string> args = {"--plant", options.plant, "--engr", options.engr};
    if (threads) args.push_back("--threads");
    for (const fs::path& copy : copies) args.push_back(copy.string());
    const fs::path log = dir / "thread-runs.log";
    fs::remove(log);
    const zel_bench::MeasuredRun run =
        zel_bench::RunMeasured(options.thread_runs, args, dir.string(), log.string());
    if (run.exit_status != 0)
      return Fail(options.thread_runs + " exited with " + std::to_string(run.exit_status) +
                  " (see " + log.string() + ")");
    const double seconds = std::atof(ReadText(log.string()).c_str());
    if (!(seconds > 0)) return Fail(log.string() + " holds no time");
    (threads ? figures.threads_s : figures.one_thread_s) = seconds;
    if (threads && !check_all()) return false;
  }
  // By zel processes: one after another, then all at once.
  std::vector<std::pair<std::vector<std::string>, fs::path>> runs;
  for (const fs::path& copy : copies)
    runs.push_back({{"relocate", copy.string(), "--plant", options.plant, "--engr", options.engr,
                     "--report", copy.string() + ".report.txt"},
                    copy.string() + ".log"});
  if (!FreshCopies(master, copies)) return false;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& [args, log] : runs) {
    zel_bench::MeasuredRun run;
    if (!RunTool(options, args, dir, run)) return false;
  }
  figures.processes_in_turn_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!FreshCopies(master, copies)) return false;
  if (!RunAtOnce(options.zel, runs, dir, figures.processes_at_once_s) || !check_all()) return false;
  for (const fs::path& copy : copies) fs::remove_all(copy);

  // zel compare DIR... over the largest generated database.
  if (options.study_sizes.empty()) return true;
  const long locations = *std::max_element(options.study_sizes.begin(), options.study_sizes.end());
  figures.study_locations = locations;
  const fs::path study_dir = work / "study";
  const fs::path cache = study_dir / ("cache" + std::to_string(locations));
  std::vector<std::string> args = {"--cache-dir", cache.string(), "compare"};
  for (int i = 0; i < options.parallel_projects; ++i) {
    const fs::path copy = study_dir / ("many" + std::to_string(i));
    if (!FreshCopy(study_dir / "project", copy)) return false;
    args.push_back(copy.string());
  }
  args.insert(args.end(), {"--format", "json"});
  std::string outputs[2];
  for (int k = 0; k < 2; ++k) {
    std::vector<std::string> line = args;
    if (k == 0) line.insert(line.end(), {"--jobs", "1"});
    const fs::path output = study_dir / ("many" + std::to_string(k) + ".json");
    fs::remove(output);
    const zel_bench::MeasuredRun run =
        zel_bench::RunMeasured(options.zel, line, study_dir.string(), output.string());
    if (run.exit_status != 0)
      return Fail("zel compare of " + std::to_string(options.parallel_projects) +
                  " projects exited with " + std::to_string(run.exit_status) + " (see " +
                  output.string() + ")");
    (k == 0 ? figures.study_one_job_s : figures.study_jobs_s) = run.seconds;
    outputs[k] = ReadText(output.string());
  }
  if (outputs[0] != outputs[1])
    return Fail("zel compare of several projects differs between --jobs 1 and every core");
  const auto studies = nlohmann::json::parse(outputs[1], nullptr, false);
  if (!studies.is_array() || studies.size() != static_cast<std::size_t>(options.parallel_projects))
    return Fail("zel compare of several projects gave no study per project");
  for (const auto& study : studies)
    if (!study.is_object() || study["locations"].size() != static_cast<std::size_t>(locations))
      return Fail("zel compare of several projects left out locations");
  return true;
}

void PrintMachine() {
  std::string cpu = "unknown processor";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      cpu = line.substr(line.find(':') + 2);
      break;
    }
  }
  long mem_kib = 0;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  meminfo >> key >> mem_kib;
  utsname system{};
  uname(&system);
  std::printf("machine: %s, %ld cores, %.1f GiB memory, %s %s\n", cpu.c_str(),
              sysconf(_SC_NPROCESSORS_ONLN), mem_kib / (1024.0 * 1024.0), system.sysname,
              system.release);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintFigures(const std::vector<SizeFigures>& sizes, double locations_ms, double code_ms,
                  const std::vector<StudyFigures>& studies, double growth_10k_s,
                  double growth_100k_s, const ParallelFigures& parallel) {
  std::printf("\n%8s %9s %11s %9s %8s %9s %8s %9s %7s %9s %12s\n", "N", "file MiB", "relocate s",
              "plain s", "x plain", "store s", "x store", "peak MiB", "x file", "scale s",
              "scale peak");
  for (const SizeFigures& s : sizes)
    std::printf("%8ld %9.1f %11.3f %9.3f %8.2f %9.3f %8.2f %9.1f %7.2f %9.3f %8.1f MiB\n", s.n,
                s.file_mib, s.relocate_s, s.plain_floor_s, s.relocate_s / s.plain_floor_s,
                s.floor_s, s.relocate_s / s.floor_s, s.relocate_peak_mib,
                s.relocate_peak_mib / s.file_mib, s.scale_s, s.scale_peak_mib);
  std::printf("\n%8s %16s %16s %18s\n", "N", "relocate written", "plain written",
              "plain floor peak");
  for (const SizeFigures& s : sizes)
    std::printf("%8ld %12.1f MiB %12.1f MiB %14.1f MiB\n", s.n, s.relocate_written_mib,
                s.plain_floor_written_mib, s.plain_floor_peak_mib);
  std::printf("\n%8s %9s %11s %9s %8s %9s %11s %9s %8s\n", "N", "import s", "import peak",
              "insert s", "x insert", "export s", "export peak", "rows s", "x rows");
  for (const SizeFigures& s : sizes)
    std::printf("%8ld %9.3f %7.1f MiB %9.3f %8.2f %9.3f %7.1f MiB %9.3f %8.2f\n", s.n, s.import_s,
                s.import_peak_mib, s.insert_floor_s, s.import_s / s.insert_floor_s, s.export_s,
                s.export_peak_mib, s.rows_floor_s, s.export_s / s.rows_floor_s);
  std::printf("\nzel locations: %.1f ms, zel code: %.1f ms (whole processes, medians)\n",
              locations_ms, code_ms);
  for (const StudyFigures& s : studies)
    std::printf(
        "zel compare over %ld locations: %.3f s, of a project without costs %.3f s (whole "
        "processes, medians)\n",
        s.locations, s.seconds, s.no_cost_seconds);
  std::printf(
      "%d projects of N = %ld relocated through the library: %.3f s on one thread, %.3f s on "
      "%d threads (%.2fx); by zel processes: %.3f s one after another, %.3f s all at once "
      "(%.2fx)\n",
      parallel.projects, parallel.n, parallel.one_thread_s, parallel.threads_s, parallel.projects,
      parallel.one_thread_s / parallel.threads_s, parallel.processes_in_turn_s,
      parallel.processes_at_once_s, parallel.processes_in_turn_s / parallel.processes_at_once_s);
  if (parallel.study_locations > 0)
    std::printf(
        "zel compare of %d projects over %ld locations: %.3f s with --jobs 1, %.3f s on every "
        "core (%.2fx)\n",
        parallel.projects, parallel.study_locations, parallel.study_one_job_s,
        parallel.study_jobs_s, parallel.study_one_job_s / parallel.study_jobs_s);
  // A child's peak figure is never below this process's own peak.
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf("benchmark's own peak memory: %.1f MiB\n\n", Mib(self.ru_maxrss * 1024.0));

  const SizeFigures* n10k = nullptr;
  const SizeFigures* n100k = nullptr;
  for (const SizeFigures& s : sizes) {
    if (s.n == 10000) n10k = &s;
    if (s.n == 100000) n100k = &s;
  }
  for (const SizeFigures* s : {n10k, n100k}) {
    if (!s) continue;
    const double ratio = s->relocate_s / s->plain_floor_s;
    std::printf("goal: relocation of N = %ld within 1.25x the plain floor: %.2fx, %s\n", s->n,
                ratio, Verdict(ratio <= 1.25));
  }
  for (const SizeFigures* s : {n10k, n100k}) {
    if (!s) continue;
    std::printf("goal: import of N = %ld within the file + 32 MiB (%.1f MiB): %.1f MiB, %s\n", s->n,
                s->file_mib + 32, s->import_peak_mib,
                Verdict(s->import_peak_mib <= s->file_mib + 32));
    const double import_ratio = s->import_s / s->insert_floor_s;
    std::printf("goal: import of N = %ld within 1.3x the insert floor: %.2fx, %s\n", s->n,
                import_ratio, Verdict(import_ratio <= 1.3));
    const double export_ratio = s->export_s / s->rows_floor_s;
    std::printf("goal: export of N = %ld within 1.5x reading the rows: %.2fx, %s\n", s->n,
                export_ratio, Verdict(export_ratio <= 1.5));
  }
  if (n100k)
    std::printf("goal: export of N = 100000 within 64 MiB: %.1f MiB, %s\n", n100k->export_peak_mib,
                Verdict(n100k->export_peak_mib <= 64));
  if (n10k && n100k) {
    const double ratio = growth_100k_s / growth_10k_s;
    std::printf(
        "goal: N = 100000 at most 10.5x the time of N = 10000: %.2fx (relocations of both sizes "
        "in turn: %.3f s and %.3f s; the sizes' own runs: %.2fx), %s\n",
        ratio, growth_10k_s, growth_100k_s, n100k->relocate_s / n10k->relocate_s,
        Verdict(ratio <= 10.5));
  }
  if (n100k) {
    const double ratio = n100k->relocate_peak_mib / n100k->file_mib;
    std::printf("goal: peak memory at N = 100000 under 10x the interchange file: %.2fx, %s\n",
                ratio, Verdict(ratio < 10));
  }
  std::printf("goal: zel locations under 20 ms: %.1f ms, %s\n", locations_ms,
              Verdict(locations_ms < 20));
  std::printf("goal: zel code under 20 ms: %.1f ms, %s\n", code_ms, Verdict(code_ms < 20));
  const StudyFigures* study100 = nullptr;
  const StudyFigures* study1000 = nullptr;
  for (const StudyFigures& s : studies) {
    if (s.locations == 100) study100 = &s;
    if (s.locations == 1000) study1000 = &s;
  }
  if (study100 && study1000) {
    const double ratio = study1000->seconds / study100->seconds;
    std::printf("goal: zel compare over 1000 locations at most 11x the time of 100: %.2fx, %s\n",
                ratio, Verdict(ratio <= 11));
  }
  if (study1000) {
    std::printf("goal: zel compare over 1000 locations within 0.1 s: %.3f s, %s\n",
                study1000->seconds, Verdict(study1000->seconds <= 0.1));
    std::printf(
        "goal: zel compare over 1000 locations within 0.1 s, a project without costs: %.3f s, "
        "%s\n",
        study1000->no_cost_seconds, Verdict(study1000->no_cost_seconds <= 0.1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{"Measures relocation and scaling of generated projects against the store's floor"};
  app.add_option("--sizes", options.sizes, "project sizes N")
      ->delimiter(',')
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--repeat", options.repeat, "measured runs per size (median)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--lookup-repeat", options.lookup_repeat, "runs of each lookup (median)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--zel", options.zel, "the zel tool")
      ->check(CLI::ExistingFile)
      ->capture_default_str();
  app.add_option("--plain-floor", options.plain_floor, "the plain floor's program")
      ->check(CLI::ExistingFile)
      ->capture_default_str();
  app.add_option("--sample", options.sample, "the sample project")
      ->check(CLI::ExistingFile)
      ->capture_default_str();
  app.add_option("--work-dir", options.work_dir,
                 "folder for the generated projects (default: a "
                 "new temporary folder, removed at the end)");
  app.add_flag("--keep", options.keep, "keep the work folder");
  app.add_option("--plant", options.plant, "new plant location")->capture_default_str();
  app.add_option("--engr", options.engr, "new engineering location")->capture_default_str();
  app.add_option("--study-sizes", options.study_sizes,
                 "location counts of the generated relocation databases for zel compare")
      ->delimiter(',')
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--study-repeat", options.study_repeat, "runs of zel compare per count (median)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--relocdb", options.relocdb, "the sample relocation database")
      ->check(CLI::ExistingFile)
      ->capture_default_str();
  app.add_option("--thread-runs", options.thread_runs, "the program of the library's threaded runs")
      ->check(CLI::ExistingFile)
      ->capture_default_str();
  app.add_option("--insert-floor", options.insert_floor, "the import's floor program")
      ->check(CLI::ExistingFile)
      ->capture_default_str();
  app.add_option("--parallel-projects", options.parallel_projects,
                 "projects relocated by as many threads and processes, and studied by one "
                 "zel compare")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--parallel-size", options.parallel_size,
                 "N of those projects, one of --sizes (default: 10000 when measured, else the "
                 "smallest)")
      ->check(CLI::PositiveNumber);
  CLI11_PARSE(app, argc, argv);

  const bool own_work_dir = options.work_dir.empty();
  if (own_work_dir) {
    std::string pattern = (fs::temp_directory_path() / "zel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return Fail("cannot make a work folder"), 1;
    options.work_dir = pattern;
  }
  const fs::path work = fs::absolute(options.work_dir);
  fs::create_directories(work);
  const std::string sample_text = ReadText(options.sample);

  PrintMachine();
  std::printf("tool: %s\nrelocation: --plant \"%s\" --engr \"%s\"; %d runs per size, medians\n",
              options.zel.c_str(), options.plant.c_str(), options.engr.c_str(), options.repeat);
  std::fflush(stdout);

  Reference reference;
  bool ok = PrepareReference(options, sample_text, work / "reference", reference);
  std::vector<SizeFigures> sizes;
  for (long n : options.sizes) {
    if (!ok) break;
    SizeFigures figures;
    figures.n = n;
    ok = MeasureSize(options, sample_text, reference, work / ("n" + std::to_string(n)), figures);
    if (!ok) break;
    std::printf("N = %ld done: relocate %.3f s, plain floor %.3f s, store floor %.3f s\n", n,
                figures.relocate_s, figures.plain_floor_s, figures.floor_s);
    std::printf("  in turn, relocation / plain floor:");
    for (std::size_t i = 0; i < figures.relocate_runs.size(); ++i)
      std::printf(" %.3f/%.3f", figures.relocate_runs[i], figures.plain_floor_runs[i]);
    std::printf("\n");
    std::fflush(stdout);
    sizes.push_back(figures);
  }
  double locations_ms = 0, code_ms = 0;
  ok = ok && MeasureLookup(options, {"locations"}, work, locations_ms) &&
       MeasureLookup(options, {"code", options.plant}, work, code_ms);
  std::vector<StudyFigures> studies;
  ok = ok && MeasureStudies(options, work / "study", studies);
  double growth_10k_s = 0, growth_100k_s = 0;
  bool has_10k = false, has_100k = false;
  for (const SizeFigures& s : sizes) {
    has_10k = has_10k || s.n == 10000;
    has_100k = has_100k || s.n == 100000;
  }
  if (ok && has_10k && has_100k)
    ok = MeasureGrowth(options, work, 10000, 100000, growth_10k_s, growth_100k_s);
  ParallelFigures parallel;
  if (ok && !sizes.empty()) {
    long n = options.parallel_size;
    if (n == 0) {
      n = sizes.front().n;
      for (const SizeFigures& s : sizes) n = std::min(n, s.n);
      if (has_10k) n = 10000;
    }
    bool measured = false;
    for (const SizeFigures& s : sizes) measured = measured || s.n == n;
    ok = measured ? MeasureParallel(options, work, n, parallel)
                  : Fail("--parallel-size " + std::to_string(n) + " is not one of --sizes");
  }
  if (ok)
    PrintFigures(sizes, locations_ms, code_ms, studies, growth_10k_s, growth_100k_s, parallel);

  zu::StoreFile::CloseAll();
  if (own_work_dir && !options.keep) fs::remove_all(work);
  return ok ? 0 : 1;
}
