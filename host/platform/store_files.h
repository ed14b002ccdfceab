// How SQLite opens the stores' files.
//
// The host replaces and removes a store's files while connections hold them
// open (an import swaps "STD" in under its own lock on the old one; a reader
// keeps the old database while an edit renames the new one over it). POSIX
// allows that of any open file. Windows allows it only of a file opened
// sharing deletion, which SQLite's own opening does not ask for: there its
// CreateFileW is wrapped to ask for it too.
#pragma once

namespace zu::platform {

// Idempotent; call before a connection opens a file. POSIX: nothing to do.
void ShareStoreFilesForReplacement();

}  // namespace zu::platform
