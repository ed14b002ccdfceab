// The plain floor of relocation's cost: what a relocation changed in a
// project's two store files, written with plain SQLite by a program of its own
// (zel-plain-floor), as the least a writer of this schema has to do.
//
// The work list says what to write, store file by store file, in the order a
// relocation writes it: every object whose stored fields differ after the
// relocation gets all its fields written again (the fields of an object are
// replaced as a whole, as the store does); an object class and type whose
// objects were rebuilt (some removed, added or reordered) is deleted and
// written anew. It is made from the project before and after a relocation
// (MakeWorkList), in a process that is not timed, and carried out by
// WriteWorkList: by the objects' ids, prepared statements, one transaction over both files on one
// connection, the pragmas and journal of the store.
#pragma once

#include <cstdint>
#include <string>

namespace zel_bench {

struct WorkListSize {
  long objects_written = 0;  // objects whose fields are written
  long fields_written = 0;   // field rows inserted
  long groups_rebuilt = 0;   // classes and types deleted and written anew
};

// Compares the project in before_dir with the same project relocated, in
// after_dir, and writes the work list to list_path. false with error set when
// a file cannot be read or written.
bool MakeWorkList(const std::string& before_dir, const std::string& after_dir,
                  const std::string& list_path, WorkListSize& size, std::string& error);

// How the floor reads a file's pages unless told otherwise (kMapLargeFiles):
// through a mapping of the whole file when it is larger than
// kMapFilesAbove, by plain reads otherwise. Measured: a file well above the
// page cache (16 MiB) is written some 5 % faster through a mapping (N =
// 100,000), one that fits it some 4 % slower (N = 10,000).
constexpr std::int64_t kMapLargeFiles = -1;
constexpr std::int64_t kMapFilesAbove = std::int64_t{64} << 20;

// Carries out the work list at list_path on the project in dir (a copy of the
// project before the relocation), reading the files' pages through a mapping of
// up to mmap_bytes each (0: plain reads; kMapLargeFiles: as said above). false with error set when
// SQLite refused; the project is then as it was.
bool WriteWorkList(const std::string& dir, const std::string& list_path, std::int64_t mmap_bytes,
                   std::string& error);

}  // namespace zel_bench
