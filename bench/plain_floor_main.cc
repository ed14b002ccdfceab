// zel-plain-floor: the plain-SQLite floor of a relocation (plain_floor.h).
//
//   zel-plain-floor list BEFORE AFTER LIST   the work list of what the
//                                            relocation of project BEFORE into
//                                            AFTER changed; prints its size
//   zel-plain-floor write DIR LIST           writes it into project DIR
//   zel-plain-floor rows STORE               every object's field rows of
//                                            the store file, to the standard
//                                            output (rows_floor.h)
//
// The benchmark times "write" as a whole process, as it times a relocation,
// and "rows" as it times an export.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "bench/plain_floor.h"
#include "bench/rows_floor.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes what a relocation changed with plain SQLite"};
  app.require_subcommand(1);
  std::string before, after, dir, list;
  CLI::App* make = app.add_subcommand("list", "make the work list of a relocation");
  make->add_option("BEFORE", before, "the project before the relocation")->required();
  make->add_option("AFTER", after, "the same project relocated")->required();
  make->add_option("LIST", list, "the work list to write")->required();
  CLI::App* write = app.add_subcommand("write", "carry out a work list");
  write->add_option("DIR", dir, "a copy of the project before the relocation")->required();
  write->add_option("LIST", list, "the work list")->required();
  long long mmap_bytes = zel_bench::kMapLargeFiles;
  write->add_option("--mmap-size", mmap_bytes,
                    "bytes of each file read through a mapping (0: none; default: the whole "
                    "file when it is larger than 64 MiB)");
  std::string store;
  CLI::App* rows = app.add_subcommand("rows", "read every field row of a store file");
  rows->add_option("STORE", store, "the store file (a project's STD)")->required();
  CLI11_PARSE(app, argc, argv);

  std::string error;
  if (make->parsed()) {
    zel_bench::WorkListSize size;
    if (!zel_bench::MakeWorkList(before, after, list, size, error)) {
      std::fprintf(stderr, "zel-plain-floor: %s\n", error.c_str());
      return 1;
    }
    std::printf("%ld objects, %ld fields, %ld groups rebuilt\n", size.objects_written,
                size.fields_written, size.groups_rebuilt);
    return 0;
  }
  if (rows->parsed()) {
    long count = 0;
    if (!zel_bench::WriteEveryRow(store, stdout, count, error)) {
      std::fprintf(stderr, "zel-plain-floor: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (!zel_bench::WriteWorkList(dir, list, mmap_bytes, error)) {
    std::fprintf(stderr, "zel-plain-floor: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
