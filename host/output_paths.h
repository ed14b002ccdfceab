// CheckOutputPaths: the one check every file a command is asked to write
// passes before the command changes anything.
//
// An output is refused when its path is empty; when it is the same file as
// another output of the command; when it is a guarded store (a project's
// "STD" or "INDEXING.DAT", the relocation database, the currency list) or one
// of the files that live beside a store and belong to it (its journals, WAL
// files, super-journals, import and edit staging); or when it exists and is
// not a regular file (a directory, FIFO, device or socket would be renamed
// over, or block the writer, or not be a file at all).
//
// Files are compared as the rename that places an output sees them: an
// existing file by device and inode (following links, so a link or a hard
// link to a store is the store), and any path by its directory's device and
// inode plus its name (so no spelling of the directory hides a journal that
// does not exist yet). An existing regular file that begins as a store or a
// store's journal does is refused whatever it is called (a hard link to a
// store in another folder). Nothing that is not a regular file is opened: a
// FIFO named as an output is only looked at. A link at an output's path to a regular file elsewhere
// is fine: the rename replaces the link and leaves what it points to alone.
#pragma once

#include <string>
#include <vector>

#include "host/status.h"

namespace zu {

// One file a command writes. what names it in messages ("the report").
struct OutputPath {
  std::string what;
  std::string path;
};

// A file no output may land on, with its side files. what names it in
// messages ("the project's store").
struct GuardedFile {
  std::string what;
  std::string path;
};

// Ok when every output may be written; else kBadInput with a sentence naming
// the first output refused, its path and why. Nothing is created or changed.
Status CheckOutputPaths(const std::vector<OutputPath>& outputs,
                        const std::vector<GuardedFile>& guarded);

}  // namespace zu
