// Seals: what lets an open skip the full check of a store file that is
// exactly as this system committed it.
//
// A seal is a row of the store's own meta table (key "seal"): the file's page
// size and page count, the root pages of meta and of its index, and a 256-bit
// digest of every byte of the file except those two pages and the header
// bytes every commit rewrites (the change counter and what is written beside
// it: bytes 24..27 and 92..99). Writing the seal changes only what the digest
// leaves out, so a seal can describe the file that holds it. Both pages left
// out must be single leaf pages (meta holds a few short rows); a file where
// they are not is never taken as sealed.
//
// A seal never stands in for a check it has not had: it is written only for
// a state this system's own commit made (SealCommitted), and a seal that
// does not match in every byte it covers sends the open to the full check.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace zu {

// SQLite's data version of the file of schema on db ("PRAGMA data_version"):
// it changes when another connection commits to the file, never for this
// connection's own commits. -1 when it cannot be read.
std::int64_t DataVersion(sqlite3* db, const std::string& schema);

// True when the file of schema on db holds a seal that matches it. Takes a
// read transaction of its own. REQUIRES: no transaction is open on db.
bool SealHolds(sqlite3* db, const std::string& schema);

// Writes the seal of the file of schema on db as it is now, when no other
// connection has committed to it since the caller read expected_version
// (inside the batch whose commit made the state). Never waits for a lock and
// is quiet: a seal that cannot be written only costs the next open its full
// check. REQUIRES: no transaction is open on db; its busy handler is off.
void SealCommitted(sqlite3* db, const std::string& schema, std::int64_t expected_version);

}  // namespace zu
