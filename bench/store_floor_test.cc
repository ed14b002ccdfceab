/*
 * Checks the store floor against a real relocation: the relocated project is read, its content is
 * written over the unrelocated copy, and that copy is read back and compared. Further cases cover
 * a folder without stores, and the exit status, time, memory and log that RunMeasured reports for
 * a child process.
 */
#include "bench/store_floor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "bench/measured_run.h"
#include "bench/relocated_project_fixture.h"
#include "support/test_support.h"

namespace {

using zel_bench_test::RelocatedProject;
using zel_test::ReadFile;
using zel_test::RunZel;
using zel_test::TempDir;

using ObjectKey = std::tuple<int, int, std::string>;  // class, type, name

// Keys the objects by class, type and name so that two reads compare equal whatever order the
// stores list them in. If a key occurred twice, the later object would win.
std::map<ObjectKey, std::vector<zu::Field>> ByKey(
    const std::vector<zel_bench::StoredObject>& objects) {
  std::map<ObjectKey, std::vector<zu::Field>> keyed;
  for (const auto& object : objects)
    keyed[{static_cast<int>(object.cls), object.type, object.name}] = object.fields;
  return keyed;
}

// The floor writes exactly what the relocation left, in both files (the
// location index lives in the flat file): an unrelocated copy written with the
// relocated content holds every relocated object with the relocated fields.
TEST(store_floor_test, writes_what_the_relocation_left) {
  RelocatedProject project;
  const TempDir& dir = project.dir;
  std::string error;

  zel_bench::ProjectContent relocated, unrelocated, written;
  ASSERT_TRUE(zel_bench::ReadProject(dir / "after", relocated, error)) << error;
  ASSERT_TRUE(zel_bench::ReadProject(dir / "before", unrelocated, error)) << error;
  // Both files must differ beforehand; otherwise the comparison below would pass even if the write
  // did nothing.
  ASSERT_NE(ByKey(relocated.std_store), ByKey(unrelocated.std_store));
  ASSERT_NE(ByKey(relocated.flat_file), ByKey(unrelocated.flat_file));

  ASSERT_TRUE(zel_bench::WriteProjectOnce(dir / "before", relocated, error)) << error;
  ASSERT_TRUE(zel_bench::ReadProject(dir / "before", written, error)) << error;
  // Pairs of pointers let one loop check both files without copying their object lists.
  for (auto [from, to] : {std::pair{&relocated.std_store, &written.std_store},
                          std::pair{&relocated.flat_file, &written.flat_file}}) {
    const auto expected = ByKey(*from);
    const auto actual = ByKey(*to);
    // Runs over the expected objects only. WriteProjectOnce deletes nothing, so objects found only
    // in the unrelocated copy may remain and are not counted as errors.
    for (const auto& [key, fields] : expected) {
      const auto found = actual.find(key);
      // Has to be fatal, because the next line dereferences found.
      ASSERT_NE(found, actual.end()) << std::get<2>(key);
      EXPECT_EQ(found->second, fields) << std::get<2>(key);
    }
  }
}

TEST(store_floor_test, a_folder_without_a_project_is_an_error) {
  TempDir dir;
  zel_bench::ProjectContent content;
  std::string error;
  EXPECT_FALSE(zel_bench::ReadProject(dir.path(), content, error));
  EXPECT_EQ(error, dir.path() + "/STD: not a store");
  // Writing opens STD first as well, so it stops with the same message before reaching
  // INDEXING.DAT.
  EXPECT_FALSE(zel_bench::WriteProjectOnce(dir.path(), content, error));
  EXPECT_EQ(error, dir.path() + "/STD: not a store");
}

TEST(store_floor_test, measured_run_gives_exit_status_output_and_memory) {
  TempDir dir;
  // One command that succeeds and one unknown command, which the tool answers with status 2.
  static const struct {
    std::vector<std::string> args;
    int exit_status;
  } cases[] = {
      {{"code", "GERMANY"}, 0},
      {{"no-such-command"}, 2},
  };
  for (const auto& c : cases) {
    const std::string log = dir / "zel.log";
    // Removes the previous case's log, so the check for a non-empty log can only be met by this
    // run's output.
    std::filesystem::remove(log);
    const zel_bench::MeasuredRun run =
        zel_bench::RunMeasured(ZEL_TOOL_PATH, c.args, dir.path(), log);
    EXPECT_EQ(run.exit_status, c.exit_status) << c.args[0];
    EXPECT_GT(run.seconds, 0) << c.args[0];
    EXPECT_GT(run.peak_kib, 0) << c.args[0];
    EXPECT_FALSE(ReadFile(log).empty()) << c.args[0];
  }
  // A program that does not exist yields -1, distinct from the tool's own statuses 0 and 2.
  EXPECT_EQ(
      zel_bench::RunMeasured(dir / "missing-tool", {}, dir.path(), dir / "zel.log").exit_status,
      -1);
}

}  // namespace
