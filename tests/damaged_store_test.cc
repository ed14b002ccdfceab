// The bit-flip campaign: random flips of 1 to 4 bits in a small project's
// "STD". A damaged store must never pass for a sound one where it matters:
// an export that succeeds imports again and exports the same, and a
// relocation that succeeds kept every one of its own writes (its project is
// the one the same relocation makes of the export taken before it). A flip
// that no check can see (one that changes a stored digit or letter) gives a
// different but sound project, and is outside the promise.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::ExportOf;
using zel_test::ReadFile;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::WriteFile;

// Four shards of the campaign (their own seeds), so that it runs in parallel.
class BitFlipTest : public zel_test::SampleProjectSuite, public ::testing::WithParamInterface<int> {
 protected:
  RunResult Relocate(const std::string& dir) {
    return RunZel(
        {"--cache-dir", Cache(), "relocate", dir, "--plant", "GERMANY", "--engr", "UNITED KINGDOM"},
        "", tmp_.path());
  }
  zel_test::TempDir tmp_;
};

TEST_P(BitFlipTest, DamagedStoresAreRefusedOrKeepEveryWrite) {
  const char* seed_text = std::getenv("ZEL_BIT_FLIP_SEED");
  const unsigned seed =
      seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20261225u;
  std::mt19937 random(seed + static_cast<unsigned>(GetParam()));
  constexpr int kFlips = 50;
  int exports_refused = 0, not_importable = 0, runs_ok = 0, runs_on_refused = 0, lost_writes = 0;
  for (int trial = 0; trial < kFlips; ++trial) {
    SCOPED_TRACE("flip " + std::to_string(trial));
    const std::string dir = tmp_ / ("flip" + std::to_string(trial));
    FreshCopy(dir);
    std::string bytes = ReadFile(zel_test::Joined(dir, "STD"));
    const int bits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < bits; ++i) {
      const std::size_t at = random() % bytes.size();
      bytes[at] = static_cast<char>(bytes[at] ^ (1u << (random() % 8)));
    }
    WriteFile(zel_test::Joined(dir, "STD"), bytes);

    const RunResult exported = RunZel({"project", "export", dir});
    const RunResult run = Relocate(dir);
    if (run.status == 0) ++runs_ok;
    if (exported.status != 0) {
      ++exports_refused;
      EXPECT_EQ(exported.status, 1) << exported.err;
      EXPECT_NE(exported.err.find(" is damaged: "), std::string::npos) << exported.err;
      if (run.status == 0) {
        ++runs_on_refused;
        ADD_FAILURE() << "a relocation passed a store that export refuses: " << exported.err;
      }
      continue;
    }
    const std::string again_dir = dir + "-again";
    const RunResult again = RunZel({"project", "import", again_dir, "-"}, exported.out);
    if (again.status != 0 || ExportOf(again_dir) != exported.out) {
      ++not_importable;
      ADD_FAILURE() << "an export that does not import again: " << again.err;
      continue;
    }
    if (run.status != 0) continue;
    // The same relocation of the project as it was exported: a run that
    // passed the damaged store must have made the same of it.
    const RunResult reference = Relocate(again_dir);
    if (reference.status != 0 || ExportOf(again_dir) != ExportOf(dir)) {
      ++lost_writes;
      ADD_FAILURE() << "a relocation that exited 0 lost some of its writes";
    }
  }
  std::printf(
      "bit flip test: %d flips (seed %u, shard %d): %d exports refused as damaged, %d that do not "
      "import "
      "again; %d relocations exited 0, %d of them on a store export refuses, %d lost writes\n",
      kFlips, seed, GetParam(), exports_refused, not_importable, runs_ok, runs_on_refused,
      lost_writes);
}

INSTANTIATE_TEST_SUITE_P(Shards, BitFlipTest, ::testing::Range(0, 4));

}  // namespace
