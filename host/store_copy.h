// CopyStoreFile: a private copy of a store file for a run to write in.
//
// A run writes into copies of the project's files and swaps them in at its
// commit (host/project_run.h), so that the project's own files stay exactly
// as they were for every reader until then. The copy is made as the system
// can best: a clone sharing the file's blocks, the kernel's copy, or the
// bytes read and written here (host/platform/durable_file.h).
#pragma once

#include <string>

#include "host/platform/durable_file.h"

namespace zu {

// Copies source, the open file at from, into a new file at to: whatever is at to (a file
// left by a killed process of the same number, a planted link) is removed
// first, never written through, and the new file is created exclusively,
// with the permissions of the file it copies.
// Nothing is synced: the store's own commit syncs the copy before it is
// swapped in. false, with a sentence naming the files in error, when the
// copy could not be made; nothing is left at to then.
// The caller opens source and keeps it open for as long as it holds
// SQLite's locks on the file: on POSIX, closing any descriptor of a file lets
// go of every lock the process holds on it.
bool CopyStoreFile(platform::File& source, const std::string& from, const std::string& to,
                   std::string& error);

}  // namespace zu
