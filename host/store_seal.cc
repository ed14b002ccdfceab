#include "host/store_seal.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace zu {
namespace {

constexpr const char* kSealKey = "seal";

// Four independent lanes of multiply-rotate rounds over 32-byte stripes: fast
// enough to read a large store at memory speed, and any change of a stripe
// changes its lane's word of the result. Not a defence against someone who
// means to forge a store: the seal only spares a check of a file no one
// touched.
class FileDigest {
 public:
  static constexpr std::size_t kStripe = 32;

  // REQUIRES: size is a multiple of kStripe.
  void Add(const unsigned char* data, std::size_t size) {
    for (std::size_t at = 0; at + kStripe <= size; at += kStripe)
      for (std::size_t lane = 0; lane < lanes_.size(); ++lane)
        lanes_[lane] = Round(lanes_[lane], Load(data + at + 8 * lane));
    length_ += size;
  }

  std::string Hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint64_t word : lanes_) {
      word ^= length_ * kPrime5;
      word ^= word >> 33;
      word *= kPrime2;
      word ^= word >> 29;
      word *= kPrime3;
      word ^= word >> 32;
      for (int shift = 60; shift >= 0; shift -= 4) text += kDigits[(word >> shift) & 0xf];
    }
    return text;
  }

 private:
  static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
  static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
  static constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
  static constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

  static std::uint64_t Load(const unsigned char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
  static std::uint64_t Round(std::uint64_t lane, std::uint64_t input) {
    lane += input * kPrime2;
    lane = (lane << 31) | (lane >> 33);
    return lane * kPrime1;
  }

  std::array<std::uint64_t, 4> lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  std::uint64_t length_ = 0;
};

// The bytes of page 1 that each commit rewrites, whatever else it changes:
// the change counter, then the version-valid-for number and SQLite's version.
struct ByteRange {
  std::size_t first, size;
};
constexpr ByteRange kRewrittenHeader[] = {{24, 4}, {92, 8}};

// SQLite's b-tree page kinds of a leaf, at the start of the page.
constexpr unsigned char kTableLeaf = 0x0D;
constexpr unsigned char kIndexLeaf = 0x0A;

std::string Qualified(const std::string& schema, const std::string& sql_after_schema) {
  return schema + "." + sql_after_schema;
}

bool ReadInteger(sqlite3* db, const std::string& sql, std::int64_t& value) {
  sqlite3_stmt* statement = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW;
  if (ok) value = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return ok;
}

// The seal row of schema, "" when there is none; false when it cannot be read.
bool ReadSealRow(sqlite3* db, const std::string& schema, std::string& seal) {
  seal.clear();
  sqlite3_stmt* statement = nullptr;
  const std::string sql = "SELECT value FROM " + Qualified(schema, "meta") + " WHERE key = ?1";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_text(statement, 1, kSealKey, -1, SQLITE_STATIC);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    if (text) seal = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// The seal the file of schema has as it is now, read through SQLite's own
// handle on it (a second descriptor on the file would drop the process's
// locks when closed). false when the file cannot be read or its meta pages
// are not single leaves. REQUIRES: a transaction on db holds the file's lock.
bool CurrentSeal(sqlite3* db, const std::string& schema, std::string& seal) {
  std::int64_t page_size = 0, meta_root = 0, index_root = 0;
  const std::string roots =
      "SELECT rootpage FROM " + Qualified(schema, "sqlite_master") + " WHERE name = ";
  if (!ReadInteger(db, "PRAGMA " + Qualified(schema, "page_size"), page_size) ||
      !ReadInteger(db, roots + "'meta'", meta_root) ||
      !ReadInteger(db, roots + "'sqlite_autoindex_meta_1'", index_root))
    return false;
  if (page_size < 512 || page_size % FileDigest::kStripe != 0 || meta_root < 2 || index_root < 2)
    return false;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, schema.c_str(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr)
    return false;
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size < page_size) return false;

  const std::size_t page = static_cast<std::size_t>(page_size);
  // Up to 1 MiB at a time, never more than the file, and not cleared first:
  // every byte the digest reads was read from the file or set below.
  const std::size_t pages_per_read =
      std::clamp<std::size_t>((std::size_t{1} << 20) / page, 1,
                              static_cast<std::size_t>((size + page_size - 1) / page_size));
  const std::size_t capacity = pages_per_read * page;
  const std::unique_ptr<unsigned char[]> storage(new unsigned char[capacity + FileDigest::kStripe]);
  unsigned char* const buffer = storage.get();
  FileDigest digest;
  for (sqlite3_int64 offset = 0; offset < size;) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<sqlite3_int64>(size - offset, static_cast<sqlite3_int64>(capacity)));
    if (file->pMethods->xRead(file, buffer, static_cast<int>(want), offset) != SQLITE_OK)
      return false;
    const std::int64_t first_page = offset / page_size + 1;
    for (std::size_t at = 0; at < want; at += page) {
      const std::int64_t number = first_page + static_cast<std::int64_t>(at / page);
      unsigned char* bytes = buffer + at;
      const std::size_t here = std::min(page, want - at);
      if (number == 1) {
        for (const ByteRange& range : kRewrittenHeader)
          if (range.first + range.size <= here) std::memset(bytes + range.first, 0, range.size);
      } else if (number == meta_root || number == index_root) {
        if (bytes[0] != (number == meta_root ? kTableLeaf : kIndexLeaf)) return false;
        std::memset(bytes, 0, here);
      }
    }
    // The last read may end inside a stripe (a file cut short): padded with
    // zeros, its length still counts in the digest.
    std::size_t whole = want - want % FileDigest::kStripe;
    if (whole != want) {
      std::memset(buffer + want, 0, FileDigest::kStripe - want % FileDigest::kStripe);
      whole += FileDigest::kStripe;
    }
    digest.Add(buffer, whole);
    offset += static_cast<sqlite3_int64>(want);
  }
  seal = "1 " + std::to_string(page_size) + " " + std::to_string(size) + " " +
         std::to_string(meta_root) + " " + std::to_string(index_root) + " " + digest.Hex();
  return true;
}

void EndTransaction(sqlite3* db, bool commit) {
  if (sqlite3_get_autocommit(db)) return;
  if (!commit || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool WriteSealRow(sqlite3* db, const std::string& schema, const std::string& seal) {
  for (const char* form : {"UPDATE {meta} SET value = ?2 WHERE key = ?1",
                           "INSERT INTO {meta}(key, value) VALUES(?1, ?2)"}) {
    std::string sql = form;
    sql.replace(sql.find("{meta}"), 6, Qualified(schema, "meta"));
    sqlite3_stmt* statement = nullptr;
    bool done = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    if (done) {
      sqlite3_bind_text(statement, 1, kSealKey, -1, SQLITE_STATIC);
      sqlite3_bind_text(statement, 2, seal.c_str(), static_cast<int>(seal.size()),
                        SQLITE_TRANSIENT);
      done = sqlite3_step(statement) == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    if (!done) return false;
    if (sqlite3_changes(db) > 0) return true;
  }
  return false;
}

}  // namespace

std::int64_t DataVersion(sqlite3* db, const std::string& schema) {
  std::int64_t version = -1;
  if (!ReadInteger(db, "PRAGMA " + Qualified(schema, "data_version"), version)) return -1;
  return version;
}

bool SealHolds(sqlite3* db, const std::string& schema) {
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  std::string stored, now;
  const bool holds = ReadSealRow(db, schema, stored) && !stored.empty() &&
                     CurrentSeal(db, schema, now) && stored == now;
  EndTransaction(db, true);
  return holds;
}

void SealCommitted(sqlite3* db, const std::string& schema, std::int64_t expected_version) {
  if (expected_version < 0) return;
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  // The read takes the file's shared lock: from here until the end no other
  // connection commits, so what is digested is what the seal is written into.
  std::string stored, now;
  bool ok = ReadSealRow(db, schema, stored) && DataVersion(db, schema) == expected_version &&
            CurrentSeal(db, schema, now);
  if (ok && stored != now) ok = WriteSealRow(db, schema, now);
  EndTransaction(db, ok);
}

}  // namespace zu
