// What the fuzz targets share: the check that stops a run at a broken
// property, the folder their stores live in, and the shipped relocation
// database as a store for the readers that check their input against it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/interchange.h"

namespace zel_fuzz {

// Stops the run (libFuzzer keeps the input) when a property does not hold.
inline void Require(bool holds) {
  if (!holds) std::abort();
}

// The stores of the run, removed when the fuzzer exits. Memory-backed when the
// machine has it: every import syncs its files.
struct WorkFolder {
  std::filesystem::path path;
  WorkFolder() {
    namespace fs = std::filesystem;
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    path = base / ("zel-fuzz-" + std::to_string(getpid()));
    fs::create_directories(path);
  }
  // Made before the first store is opened, so gone after the store registry
  // closed every file.
  ~WorkFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
};

inline const std::filesystem::path& WorkDir() {
  static const WorkFolder folder;
  return folder.path;
}

// A count of the inputs that reached a path worth reaching, printed as
// "<target>: <count> <what>" when the fuzzer exits (fuzz/run.sh shows it), so
// that a run says whether its properties were tried at all.
struct Tally {
  const char* target;
  const char* what;
  long long count = 0;
  ~Tally() { std::fprintf(stderr, "%s: %lld %s\n", target, count, what); }
};

#ifdef ZEL_SAMPLE_DATA_DIR
// A cache folder holding the shipped relocation database as the store "ZEL",
// made on the first call.
inline const std::filesystem::path& SampleCacheDir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path cache = WorkDir() / "sample-cache";
    std::filesystem::create_directories(cache);
    std::ifstream file(std::string(ZEL_SAMPLE_DATA_DIR) + "/relocdb.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    Require(file.good() &&
            zu::ImportObjectDatabase((cache / "ZEL").string(), text.str(), "relocdb.json").ok);
    return cache;
  }();
  return dir;
}
#endif

}  // namespace zel_fuzz
