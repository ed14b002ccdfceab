// Seals: a store exactly as a commit left it is opened without the full
// check, and a store changed outside the system in any byte the seal covers
// is checked in full again, refused or accepted as it always was.
#include "host/store_seal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::ExportOf;
using zel_test::ReadFile;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::WriteFile;

bool SealHoldsAt(const std::string& path) {
  sqlite3* db = nullptr;
  bool holds = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    holds = zu::SealHolds(db, "main");
  sqlite3_close(db);
  return holds;
}

// Where the b-trees of a store lie: its page size and the leaf pages of each.
struct Layout {
  std::size_t page_size = 0;
  std::vector<std::size_t> Leaves(const std::string& btree) const {
    std::vector<std::size_t> pages;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    // The pages come from SQLite's dbstat table, which only a SQLite built
    // with it has: without it every change below would miss its page.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' "
                           "ORDER BY pageno",
                           -1, &statement, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(statement, 1, btree.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(statement) == SQLITE_ROW)
        pages.push_back(static_cast<std::size_t>(sqlite3_column_int64(statement, 0)));
    } else {
      ADD_FAILURE() << path << ": the page layout cannot be read: " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return pages;
  }
  std::size_t Offset(std::size_t page) const { return (page - 1) * page_size; }
  std::string path;
};

Layout LayoutOf(const std::string& path) {
  Layout layout;
  layout.path = path;
  const std::string bytes = ReadFile(path);
  const unsigned size =
      (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  layout.page_size = size == 1 ? 65536 : size;
  return layout;
}

class StoreSealTest : public zel_test::SampleProjectSuite {
 protected:
  zel_test::TempDir tmp_;
};

TEST_F(StoreSealTest, ImportsAndRunsSealWhatTheyCommit) {
  const std::string dir = tmp_ / "project";
  FreshCopy(dir);
  EXPECT_TRUE(SealHoldsAt(dir + "/STD"));
  EXPECT_TRUE(SealHoldsAt(dir + "/INDEXING.DAT"));
  const RunResult run = RunZel(
      {"--cache-dir", Cache(), "relocate", dir, "--plant", "GERMANY", "--engr", "UNITED KINGDOM"},
      "", tmp_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(SealHoldsAt(dir + "/STD")) << "the run's commit left the seal of the state before";
  EXPECT_TRUE(SealHoldsAt(dir + "/INDEXING.DAT"));
  // A write of SQLite's own from outside the system leaves the seal behind.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/STD").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE fields SET number = number + 1 WHERE kind = 2", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_FALSE(SealHoldsAt(dir + "/STD"));
}

// Each change is made to a sealed copy of the sample's "STD" outside the
// system; the file keeps the seal of the state before.
struct OutsideChange {
  const char* name;
  std::function<void(const Layout&, std::string& bytes)> change;
  bool seal_still_holds;  // only for bytes the seal leaves out
  bool refused;
};

void Flip(std::string& bytes, std::size_t at) { bytes[at] = static_cast<char>(bytes[at] ^ 0x01); }

std::vector<OutsideChange> OutsideChanges() {
  return {
      {"a byte flipped in an index page (a row no longer found through its index)",
       [](const Layout& l, std::string& b) {
         Flip(b, l.Offset(l.Leaves("objects_order").at(0)) + l.page_size - 1);
       },
       false, true},
      {"a page rewritten with the bytes of another page of its table",
       [](const Layout& l, std::string& b) {
         const std::vector<std::size_t> leaves = l.Leaves("fields");
         ASSERT_GE(leaves.size(), 2u);
         b.replace(l.Offset(leaves[1]), l.page_size, b.substr(l.Offset(leaves[0]), l.page_size));
       },
       false, true},
      {"the page of meta made to look like an inner page",
       [](const Layout& l, std::string& b) { b[l.Offset(l.Leaves("meta").at(0))] = 0x05; }, false,
       true},
      {"a letter of the project name changed in meta's page, which the seal leaves out",
       [](const Layout& l, std::string& b) {
         const std::size_t page = l.Offset(l.Leaves("meta").at(0));
         const std::size_t at = b.find("Sample Plant", page);
         ASSERT_LT(at, page + l.page_size);
         b[at] = 'T';
       },
       true, false},
      {"the file replaced by another store of the same size (a text changed by SQLite)",
       [](const Layout& l, std::string& b) {
         const std::string other = l.path + ".other";
         WriteFile(other, b);
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(db,
                                "UPDATE fields SET text = 'Z' || substr(text, 2) WHERE (object, "
                                "seq) = (SELECT object, seq FROM fields WHERE kind = 1 AND "
                                "length(text) > 1 AND text NOT LIKE 'Z%' LIMIT 1)",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         EXPECT_EQ(sqlite3_changes(db), 1);
         sqlite3_close(db);
         const std::string replacement = ReadFile(other);
         std::filesystem::remove(other);
         ASSERT_EQ(replacement.size(), b.size());
         b = replacement;
       },
       false, false},
  };
}

TEST_F(StoreSealTest, AStoreChangedOutsideTheSystemIsCheckedInFull) {
  for (const OutsideChange& c : OutsideChanges()) {
    SCOPED_TRACE(c.name);
    const std::string dir = tmp_ / "changed";
    std::filesystem::remove_all(dir);
    FreshCopy(dir);
    const std::string store = dir + "/STD";
    ASSERT_TRUE(SealHoldsAt(store));
    std::string bytes = ReadFile(store);
    const std::string before = bytes;
    c.change(LayoutOf(store), bytes);
    ASSERT_NE(bytes, before);
    WriteFile(store, bytes);
    EXPECT_EQ(SealHoldsAt(store), c.seal_still_holds);

    const RunResult exported = RunZel({"project", "export", dir});
    const RunResult run = RunZel(
        {"--cache-dir", Cache(), "relocate", dir, "--plant", "GERMANY", "--engr", "UNITED KINGDOM"},
        "", tmp_.path());
    if (c.refused) {
      EXPECT_EQ(exported.status, 1) << exported.err;
      EXPECT_NE(exported.err.find("STD is damaged: "), std::string::npos) << exported.err;
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.err.find(" is damaged: "), std::string::npos) << run.err;
      continue;
    }
    // Accepted: what is read is the changed store, not the state sealed.
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out, *original_);
    EXPECT_EQ(run.status, 0) << run.err;
  }
}

}  // namespace
