#include "bench/plain_floor.h"

#include <gtest/gtest.h>

#include "bench/relocated_project_fixture.h"
#include "support/test_support.h"

namespace {

using zel_test::RunZel;
using zel_test::TempDir;

using zel_bench_test::RelocatedProject;

// Written into a copy of the unrelocated project, the work list makes it the
// relocated project: the same export, byte for byte (values, entry order, the
// sets the relocation rebuilt with their new ids, the location index in the
// flat file), whether the files are read through a mapping or not.
TEST(plain_floor_test, the_work_list_turns_the_project_into_the_relocated_one) {
  for (const std::int64_t mmap_bytes : {std::int64_t{0}, std::int64_t{1} << 30}) {
    SCOPED_TRACE(mmap_bytes);
    RelocatedProject project;
    const TempDir& dir = project.dir;
    zel_bench::WorkListSize size;
    std::string error;
    ASSERT_TRUE(zel_bench::MakeWorkList(dir / "before", dir / "after", dir / "list", size, error))
        << error;
    EXPECT_GT(size.objects_written, 12 * 8);  // every grown entry changes
    EXPECT_GT(size.fields_written, size.objects_written);
    EXPECT_GT(size.groups_rebuilt, 0);
    ASSERT_NE(RunZel({"project", "export", dir / "before"}).out, project.relocated_export);

    ASSERT_TRUE(zel_bench::WriteWorkList(dir / "before", dir / "list", mmap_bytes, error)) << error;
    EXPECT_EQ(RunZel({"project", "export", dir / "before"}).out, project.relocated_export);
  }
}

// Nothing changed, nothing to write; and a list that is missing or a project
// that is not there is an error that names it.
TEST(plain_floor_test, lists_only_what_changed_and_names_what_it_cannot_use) {
  RelocatedProject project;
  const TempDir& dir = project.dir;
  zel_bench::WorkListSize size;
  std::string error;
  ASSERT_TRUE(zel_bench::MakeWorkList(dir / "after", dir / "after", dir / "list", size, error))
      << error;
  EXPECT_EQ(size.objects_written, 0);
  EXPECT_EQ(size.groups_rebuilt, 0);
  ASSERT_TRUE(zel_bench::WriteWorkList(dir / "after", dir / "list", 0, error)) << error;
  EXPECT_EQ(RunZel({"project", "export", dir / "after"}).out, project.relocated_export);

  EXPECT_FALSE(zel_bench::WriteWorkList(dir / "after", dir / "no-list", 0, error));
  EXPECT_EQ(error, dir / "no-list" + ": cannot be read");
  EXPECT_FALSE(zel_bench::WriteWorkList(dir / "nowhere", dir / "list", 0, error));
  EXPECT_EQ(error, dir / "nowhere" + "/STD: cannot be opened");
}

}  // namespace
