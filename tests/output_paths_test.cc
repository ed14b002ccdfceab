// Outputs never land on what they must not replace: every command that writes
// a file, run by the real tool against every kind of target it must refuse
// (and the links it must replace rather than follow), and dry runs that can
// never pass for real ones.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/path_text.h"
#include "support/reliability_support.h"
#include "support/test_support.h"
#include "zel/zel.h"

namespace zel_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChangesHeading =
    "card,set,entry,field,before,after,units before,units after,label,kind,"
    "before in after-currency,relative change,entry change\n";

// Every entry under root (relative path and what it is), to show that a
// command left nothing behind and replaced nothing.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::file_status status = it->symlink_status();
    std::string kind = fs::is_symlink(status) ? "link to " + fs::read_symlink(it->path()).string()
                       : fs::is_directory(status) ? "directory"
                       : fs::is_fifo(status)      ? "fifo"
                       : fs::is_regular_file(status)
                           ? "file, " + std::to_string(fs::file_size(it->path())) + " bytes"
                           : "other";
    // The lock file a folder the tool locked keeps on Windows is no output.
    if (IsFolderLockFile(it->path().filename().string())) continue;
    entries[fs::relative(it->path(), root).generic_string()] = kind;
  }
  return entries;
}

std::string Normal(const std::string& path) {
  return zu::TextOf(fs::absolute(zu::PathOf(path)).lexically_normal());
}

// Whether symbolic links can be made here (not on Windows without the right
// to make them, nor under Wine).
bool LinksCanBeMade() {
  static const bool can = [] {
    TempDir dir;
    std::error_code error;
    fs::create_symlink(zu::PathOf(dir / "target"), zu::PathOf(dir / "link"), error);
    return !error;
  }();
  return can;
}

// Opens the FIFOs of a case for reading and writing if the command has not
// ended by the deadline, so that a command blocked on one ends and the test
// fails instead of hanging.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::vector<std::string> fifos) : fifos_(std::move(fifos)) {
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) return;
      fired_ = true;
#ifndef _WIN32
      for (const std::string& fifo : fifos_) {
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) fds_.push_back(fd);
      }
#endif
    });
  }
  ~FifoWatchdog() {
    Stop();
#ifndef _WIN32
    for (int fd : fds_) ::close(fd);
#endif
  }
  // True when the command had to be released.
  bool Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
  }

 private:
  std::vector<std::string> fifos_;
  std::vector<int> fds_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false, fired_ = false;
  std::thread thread_;
};

// The folders of one case: a copy of the sample project, a cache holding a
// copy of the sample database, the command's current directory and a folder
// of files that links point to.
struct CaseFolders {
  TempDir root;
  std::string project = root / "project";
  std::string cache = root / "cache";
  std::string work = root / "work";
  std::string outside = root / "outside";
  std::string changes = work + "/changes.csv";  // the input of review
  std::string report =
      work + "/run-report.txt";  // the report of runs whose target is another output
};

// One kind of output: the command line that writes target (other: a second
// output of the same command, "" for none).
struct OutputKind {
  const char* name;
  std::function<std::vector<std::string>(const CaseFolders&, const std::string& target,
                                         const std::string& other)>
      args;
  bool has_second_output;
};

std::vector<std::string> Relocate(const CaseFolders& f, std::vector<std::string> outputs) {
  std::vector<std::string> args = {"relocate", f.project, "--plant", "GERMANY", "--quiet"};
  args.insert(args.end(), outputs.begin(), outputs.end());
  return args;
}

std::vector<std::string> Scale(const CaseFolders& f, std::vector<std::string> outputs) {
  std::vector<std::string> args = {"scale", f.project,    "--money", "1.1",    "--manhours",
                                   "1",     "--capacity", "1",       "--quiet"};
  args.insert(args.end(), outputs.begin(), outputs.end());
  return args;
}

// The options that name other as the command's second output, if any.
std::vector<std::string> Second(const char* option, const std::string& other) {
  if (other.empty()) return {};
  return {option, other};
}

const std::vector<OutputKind>& OutputKinds() {
  using T = const std::string&;
  static const std::vector<OutputKind> kinds = {
      {"relocate --report",
       [](const CaseFolders& f, T target, T other) {
         std::vector<std::string> outputs = {"--report", target};
         for (const std::string& arg : Second("--changes", other)) outputs.push_back(arg);
         return Relocate(f, outputs);
       },
       true},
      {"relocate --changes",
       [](const CaseFolders& f, T target, T other) {
         std::vector<std::string> outputs = {"--report", f.report, "--changes", target};
         for (const std::string& arg : Second("--review", other)) outputs.push_back(arg);
         return Relocate(f, outputs);
       },
       true},
      {"relocate --review",
       [](const CaseFolders& f, T target, T other) {
         std::vector<std::string> outputs = {"--review", target};
         const std::vector<std::string> report = Second("--report", other);
         outputs.insert(outputs.end(), report.begin(), report.end());
         if (report.empty()) outputs.insert(outputs.end(), {"--report", f.report});
         return Relocate(f, outputs);
       },
       true},
      {"scale --report",
       [](const CaseFolders& f, T target, T other) {
         std::vector<std::string> outputs = {"--report", target};
         for (const std::string& arg : Second("--review", other)) outputs.push_back(arg);
         return Scale(f, outputs);
       },
       true},
      {"relocdb export-table",
       [](const CaseFolders&, T target, T) {
         return std::vector<std::string>{"relocdb", "export-table", target};
       },
       false},
      {"review -o",
       [](const CaseFolders& f, T target, T) {
         return std::vector<std::string>{"review", f.changes, "-o", target};
       },
       false},
      {"compare --html",
       [](const CaseFolders& f, T target, T other) {
         std::vector<std::string> args = {"compare", f.project, "--html", target};
         for (const std::string& arg : Second("--chart", other)) args.push_back(arg);
         return args;
       },
       true},
      {"compare --chart",
       [](const CaseFolders& f, T target, T other) {
         std::vector<std::string> args = {"compare", f.project, "--chart", target};
         for (const std::string& arg : Second("--html", other)) args.push_back(arg);
         return args;
       },
       true},
  };
  return kinds;
}

// One target. make builds what the target needs in the case's folders and
// gives the target's path and, for the cases of two outputs, the second one.
struct Target {
  const char* name;
  std::function<void(const CaseFolders&, std::string& target, std::string& other)> make;
  bool refused;
  bool two_outputs = false;  // only for commands with a second output
  bool plants_links = false;
};

const std::vector<Target>& Targets() {
  using F = const CaseFolders&;
  using S = std::string&;
  static const std::vector<Target> targets = {
      {"the project's store STD", [](F f, S t, S) { t = f.project + "/STD"; }, true},
      {"STD spelled through another path", [](F f, S t, S) { t = f.work + "/../project/./STD"; },
       true},
      {"STD's journal (not there yet)", [](F f, S t, S) { t = f.project + "/STD-journal"; }, true},
      {"a super-journal of STD", [](F f, S t, S) { t = f.project + "/STD-mj0A1B2C3D"; }, true},
      {"the project's INDEXING.DAT", [](F f, S t, S) { t = f.project + "/INDEXING.DAT"; }, true},
      {"the relocation database ZEL", [](F f, S t, S) { t = f.cache + "/ZEL"; }, true},
      {"the database's journal", [](F f, S t, S) { t = f.cache + "/ZEL-journal"; }, true},
      {"the currency list", [](F f, S t, S) { t = f.cache + "/CURRENCY.DAT"; }, true},
      {"a link to STD",
       [](F f, S t, S) {
         t = f.work + "/link-to-std";
         fs::create_symlink(f.project + "/STD", t);
       },
       true, false, true},
      {"a hard link to STD",
       [](F f, S t, S) {
         t = f.work + "/hard-std";
         fs::create_hard_link(f.project + "/STD", t);
       },
       true},
#ifndef _WIN32  // Windows has neither /dev/null nor a FIFO in a folder
      {"a link to /dev/null",
       [](F f, S t, S) {
         t = f.work + "/link-to-null";
         fs::create_symlink("/dev/null", t);
       },
       true, false, true},
      {"a FIFO",
       [](F f, S t, S) {
         t = f.work + "/fifo";
         ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0);
       },
       true},
#endif
      {"a directory",
       [](F f, S t, S) {
         t = f.work + "/a-directory";
         fs::create_directory(t);
       },
       true},
      {"an empty path", [](F, S t, S) { t = ""; }, true},
      {"the same path twice",
       [](F f, S t, S other) {
         t = f.work + "/twice.out";
         other = f.work + "/../work/twice.out";
       },
       true, true},
      {"the same file twice, once through a link",
       [](F f, S t, S other) {
         t = f.work + "/existing.out";
         WriteFile(t, "existing\n");
         other = f.work + "/link-to-existing";
         fs::create_symlink(t, other);
       },
       true, true, true},
      {"a link at the target to a file elsewhere",
       [](F f, S t, S) {
         t = f.work + "/link-out";
         fs::create_symlink(f.outside + "/keep.txt", t);
       },
       false, false, true},
      {"links planted at staging names",
       [](F f, S t, S) {
         t = f.work + "/out.file";
         for (const char* name : {"out.file.tmp", ".out.file.zel-AAAAAA", ".out.file.XXXXXX"}) {
           fs::create_symlink(f.outside + "/keep.txt", f.work + "/" + name);
         }
       },
       false, false, true},
  };
  return targets;
}

class OutputPathsTest : public SampleProjectSuite {
 protected:
  // A case's folders, filled: the project, the database, the input of review
  // and the file links point to.
  static void Fill(const CaseFolders& f) {
    FreshCopy(f.project);
    fs::create_directories(f.cache);
    fs::create_directories(f.work);
    fs::create_directories(f.outside);
    for (const auto& entry : fs::directory_iterator(Cache())) {
      if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), fs::path(f.cache) / entry.path().filename());
      }
    }
    WriteFile(f.changes, kChangesHeading);
    WriteFile(f.outside + "/keep.txt", "keep\n");
  }

  static RunResult Zel(const CaseFolders& f, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--cache-dir", f.cache};
    all.insert(all.end(), args.begin(), args.end());
    return RunZel(all, "", f.work);
  }
};

TEST_F(OutputPathsTest, NoOutputLandsOnAStoreADeviceOrAnotherOutput) {
  for (const OutputKind& kind : OutputKinds()) {
    for (const Target& target : Targets()) {
      if (target.two_outputs && !kind.has_second_output) continue;
      if (target.plants_links && !LinksCanBeMade()) continue;  // said at the end
      SCOPED_TRACE(std::string(kind.name) + " to " + target.name);
      CaseFolders f;
      Fill(f);
      std::string path, other;
      target.make(f, path, other);
      const std::map<std::string, std::string> before = Tree(f.root.path());
      const std::string std_bytes = ReadFile(f.project + "/STD");
      const std::string indexing_bytes = ReadFile(f.project + "/INDEXING.DAT");
      const std::string database_bytes = ReadFile(f.cache + "/ZEL");

      FifoWatchdog watchdog({f.work + "/fifo"});
      const RunResult run = Zel(f, kind.args(f, path, other));
      EXPECT_FALSE(watchdog.Stop()) << "the command blocked on the FIFO";

      EXPECT_EQ(ReadFile(f.outside + "/keep.txt"), "keep\n") << "a link was followed";
#ifndef _WIN32
      struct stat null_device {};
      ASSERT_EQ(::stat("/dev/null", &null_device), 0);
      EXPECT_TRUE(S_ISCHR(null_device.st_mode)) << "/dev/null was replaced";
#endif
      if (target.refused) {
        EXPECT_EQ(run.status, 2) << run.err;
        const std::string named = path.empty() ? ": the path is empty" : Normal(path);
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(f.project + "/STD"), std_bytes);
        EXPECT_EQ(ReadFile(f.project + "/INDEXING.DAT"), indexing_bytes);
        EXPECT_EQ(ReadFile(f.cache + "/ZEL"), database_bytes);
        EXPECT_EQ(Tree(f.root.path()), before) << "something was written, staged or replaced";
        continue;
      }
      EXPECT_EQ(run.status, 0) << run.err;
      // The link at the target was replaced by the file; planted links stay
      // links and nothing else is left beside the target.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(zu::PathOf(path)))) << path;
      EXPECT_FALSE(ReadFile(path).empty());
      const std::map<std::string, std::string> after = Tree(f.root.path());
      for (const auto& [entry, what] : before) {
        if (entry == fs::relative(zu::PathOf(path), zu::PathOf(f.root.path())).generic_string() ||
            entry.starts_with("project/") || entry.starts_with("cache/"))
          continue;
        EXPECT_EQ(after.count(entry) ? after.at(entry) : "gone", what) << entry;
      }
      for (const auto& [entry, what] : after) {
        const bool expected = before.count(entry) || Normal(f.root / entry) == Normal(path) ||
                              Normal(f.root / entry) == Normal(f.report) ||
                              entry.starts_with("project/") || entry.starts_with("cache/");
        EXPECT_TRUE(expected) << "left behind: " << entry << " (" << what << ")";
      }
    }
  }
  // The other targets were all checked, so the case passes; it says what it
  // left out.
  if (!LinksCanBeMade())
    std::printf("output paths: the targets that plant links were left out (no links here)\n");
}

// The library refuses the same paths: ZEL_BAD_ARGUMENT, naming the path.
TEST_F(OutputPathsTest, TheLibraryRefusesTheSamePaths) {
  CaseFolders f;
  Fill(f);
  const std::string std_bytes = ReadFile(f.project + "/STD");
  zel_project* project = nullptr;
  ASSERT_EQ(zel_project_open(f.project.c_str(), f.cache.c_str(), &project), ZEL_OK)
      << zel_last_error();
  struct Refused {
    const char* report;
    const char* changes;
    std::string named;
  };
  const std::string store = f.project + "/STD";
  const std::string journal = f.cache + "/ZEL-journal";
  const std::string twice = f.work + "/twice.txt";
  const Refused cases[] = {
      {store.c_str(), nullptr, Normal(store)},
      {f.report.c_str(), journal.c_str(), Normal(journal)},
      {"", nullptr, "the report: the path is empty"},
      {f.report.c_str(), "", "the changes file: the path is empty"},
      {twice.c_str(), twice.c_str(), Normal(twice)},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.named);
    zel_relocation request = ZEL_RELOCATION_INIT;
    request.plant = "GERMANY";
    request.run.report_path = c.report;
    request.run.changes_path = c.changes;
    EXPECT_EQ(zel_relocate(project, &request, nullptr), ZEL_BAD_ARGUMENT);
    EXPECT_NE(std::string(zel_last_error()).find(c.named), std::string::npos) << zel_last_error();
    zel_scaling scaling = ZEL_SCALING_INIT;
    scaling.money = 1.1;
    scaling.run.report_path = c.report;
    scaling.run.changes_path = c.changes;
    EXPECT_EQ(zel_scale(project, &scaling, nullptr), ZEL_BAD_ARGUMENT);
  }
  zel_project_close(project);
  EXPECT_EQ(ReadFile(store), std_bytes);
  EXPECT_FALSE(fs::exists(f.report));
  EXPECT_FALSE(fs::exists(twice));
}

// The default review page (CHANGES with .html) is staged like any output: a
// link there is replaced, and a changes file named .html is not written over.
TEST_F(OutputPathsTest, TheDefaultReviewPageIsCheckedAndStagedToo) {
  CaseFolders f;
  Fill(f);
  // Where no link can be made, a file of the user's stands there instead.
  std::error_code no_link;
  fs::create_symlink(f.outside + "/keep.txt", f.work + "/changes.html", no_link);
  if (no_link) WriteFile(f.work + "/changes.html", "an older page\n");
  const RunResult run = Zel(f, {"review", f.changes});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.work + "/changes.html")));
  EXPECT_NE(ReadFile(f.work + "/changes.html").find("<html"), std::string::npos);
  EXPECT_EQ(ReadFile(f.outside + "/keep.txt"), "keep\n");

  WriteFile(f.work + "/page.html", kChangesHeading);
  const RunResult same = Zel(f, {"review", f.work + "/page.html"});
  EXPECT_EQ(same.status, 2);
  EXPECT_NE(same.err.find("the changes file read " + Normal(f.work + "/page.html")),
            std::string::npos)
      << same.err;
  EXPECT_EQ(ReadFile(f.work + "/page.html"), kChangesHeading);
}

// A dry run writes its own report, never the real run's, and every file it
// writes says what it is; zel review reads its changes file.
TEST_F(OutputPathsTest, ADryRunNeverPassesForARealOne) {
  CaseFolders f;
  Fill(f);
  WriteFile(f.work + "/ZelReport.txt", "the real run's report\n");
  const std::string original = ExportOf(f.project);
  for (const char* format : {"csv", "jsonl"}) {
    SCOPED_TRACE(format);
    const std::string changes = f.work + "/dry." + format;
    const RunResult run = Zel(f, {"relocate", f.project, "--plant", "GERMANY", "--dry-run",
                                  "--changes", changes, "--review", f.work + "/dry-review.html"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ExportOf(f.project), original);
    EXPECT_NE(run.out.find("\n  dry run: nothing was changed\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  report: " + Normal(f.work + "/ZelReport.dry-run.txt") + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(ReadFile(f.work + "/ZelReport.txt"), "the real run's report\n");
    EXPECT_NE(ReadFile(f.work + "/ZelReport.dry-run.txt").find("Plant Location GERMANY"),
              std::string::npos);

    const std::string text = ReadFile(changes);
    const std::string first_line = text.substr(0, text.find('\n'));
    EXPECT_NE(first_line.find("dry run"), std::string::npos) << first_line;
    EXPECT_GT(text.size(), first_line.size() + 100) << "the changes are listed after it";
    const std::string page = ReadFile(f.work + "/dry-review.html");
    EXPECT_NE(page.find("<p class=\"dry-run\" role=\"note\">Dry run: nothing was changed."),
              std::string::npos);

    // zel review reads the file, skips the line and shows the banner.
    const RunResult review = Zel(f, {"review", changes, "-o", f.work + "/reviewed.html"});
    ASSERT_EQ(review.status, 0) << review.err;
    const std::string reviewed = ReadFile(f.work + "/reviewed.html");
    EXPECT_NE(reviewed.find("<h1>Review of changes (dry run)</h1>"), std::string::npos);
    EXPECT_NE(reviewed.find("class=\"dry-run\""), std::string::npos);
    // A real run's changes file has no such line, and its page no banner.
  }
  const RunResult real =
      Zel(f, {"relocate", f.project, "--plant", "GERMANY", "--changes", f.work + "/real.csv"});
  ASSERT_EQ(real.status, 0) << real.err;
  EXPECT_EQ(ReadFile(f.work + "/real.csv").rfind(kChangesHeading, 0), 0u);
  EXPECT_EQ(real.out.find("dry run"), std::string::npos);
  const RunResult review = Zel(f, {"review", f.work + "/real.csv", "-o", "-"});
  EXPECT_EQ(review.out.find("class=\"dry-run\""), std::string::npos);

  // A dry-run scale appends to the dry run's report only.
  const std::string real_report = ReadFile(f.work + "/ZelReport.txt");
  WriteFile(f.work + "/ZelReport.dry-run.txt", "an earlier dry run\n");
  const RunResult scale = Zel(f, {"scale", f.project, "--money", "1.2", "--manhours", "1",
                                  "--capacity", "1", "--dry-run", "--quiet"});
  ASSERT_EQ(scale.status, 0) << scale.err;
  EXPECT_EQ(ReadFile(f.work + "/ZelReport.txt"), real_report);
  const std::string dry_report = ReadFile(f.work + "/ZelReport.dry-run.txt");
  EXPECT_EQ(dry_report.rfind("an earlier dry run\n", 0), 0u);
  EXPECT_GT(dry_report.size(), std::string("an earlier dry run\n").size());
}

}  // namespace
}  // namespace zel_test
