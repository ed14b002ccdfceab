// zel-insert-floor SOURCE TARGET: the floor of a project import. Reads every
// object of the project in SOURCE (untimed), then writes them into fresh
// stores in TARGET with the store's own code, in one transaction over both
// files as an import does, and prints the seconds the writing took: what an
// import costs with no file to read and no checks to make.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/store_floor.h"
#include "host/system_constants.h"

namespace {

bool WriteAll(zu::StoreFile& store, const std::vector<zel_bench::StoredObject>& objects) {
  for (const zel_bench::StoredObject& object : objects) {
    const std::int64_t id = store.EnsureObject(object.cls, object.type, object.name);
    if (id == 0 || !store.SaveFields(id, object.fields)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zel-insert-floor SOURCE TARGET\n");
    return 2;
  }
  const std::string source = argv[1], target = argv[2];
  zel_bench::ProjectContent content;
  std::string error;
  if (!zel_bench::ReadProject(source, content, error)) {
    std::fprintf(stderr, "zel-insert-floor: %s\n", error.c_str());
    return 1;
  }
  std::filesystem::create_directories(target);
  const auto start = std::chrono::steady_clock::now();
  auto std_store = zu::StoreFile::CreateFresh(target + "/" + kStandardBasisStore);
  auto flat_file = zu::StoreFile::CreateFresh(target + "/" + kFlatFileName);
  const bool written = std_store && flat_file && std_store->BeginBatch() &&
                       flat_file->BeginBatch() && WriteAll(*std_store, content.std_store) &&
                       WriteAll(*flat_file, content.flat_file) && std_store->CommitBatch() &&
                       flat_file->CommitBatch();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!written) {
    std::fprintf(stderr, "zel-insert-floor: %s: cannot write the stores\n", target.c_str());
    return 1;
  }
  std::printf("%.3f\n", took.count());
  return 0;
}
