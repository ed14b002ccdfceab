// Reading objects in id order inside a batch: every read gives what the
// store holds at that moment (written, deleted or damaged since the objects
// after it were read ahead), and only a read object's damage breaks the batch.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "host/store_file.h"
#include "support/test_support.h"

namespace {

using zu::Field;
using zu::StoreFile;
using zu::Value;

constexpr int kObjects = 300;  // more than one read ahead covers

std::vector<Field> FieldsOf(int object, const std::string& version) {
  return {{"Name", Value::Text("entry " + std::to_string(object) + " " + version)},
          {"Rate", Value::Number(object * 1.5, "USD/H")},
          {"Codes", Value::List({"A", std::to_string(object)})}};
}

class StoreReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "STD";
    store_ = StoreFile::Open(path_, /*create=*/true);
    ASSERT_NE(store_, nullptr);
    ASSERT_TRUE(store_->BeginBatch());
    for (int i = 1; i <= kObjects; ++i) {
      const std::int64_t id =
          store_->EnsureObject(zu::ObjectClass::kEntry, 2302, "Item " + std::to_string(i));
      ASSERT_NE(id, 0);
      ids_.push_back(id);
      ASSERT_TRUE(store_->SaveFields(id, FieldsOf(i, "as imported")));
    }
    ASSERT_TRUE(store_->CommitBatch());
  }
  void TearDown() override { StoreFile::CloseAll(); }

  std::vector<Field> Load(int object, std::string* damage = nullptr) {
    std::vector<Field> fields;
    EXPECT_TRUE(store_->LoadFields(ids_[object - 1], fields, damage));
    return fields;
  }

  zel_test::TempDir dir_;
  std::string path_;
  std::shared_ptr<StoreFile> store_;
  std::vector<std::int64_t> ids_;
};

TEST_F(StoreReadAheadTest, ReadsInOrderSeeWritesAndDeletionsMadeAfterTheReadAhead) {
  ASSERT_TRUE(store_->BeginBatch());
  for (int i = 1; i <= kObjects; ++i) {
    // Ahead of the reads: object i + 1 is written, i + 2 emptied, before they are read.
    if (i % 10 == 1 && i + 2 <= kObjects) {
      ASSERT_TRUE(store_->SaveFields(ids_[i], FieldsOf(i + 1, "written ahead")));
      ASSERT_TRUE(store_->SaveFields(ids_[i + 1], {}));
    }
    std::vector<Field> expected = FieldsOf(i, "as imported");
    if (i % 10 == 2) expected = FieldsOf(i, "written ahead");
    if (i % 10 == 3) expected.clear();
    EXPECT_EQ(Load(i), expected) << "object " << i;
    // Read again: the store's fields, not what was read ahead.
    if (i % 7 == 0) {
      EXPECT_EQ(Load(i), expected) << "object " << i << " read again";
    }
    // Written after its read, read again: the new fields.
    if (i % 13 == 0) {
      ASSERT_TRUE(store_->SaveFields(ids_[i - 1], FieldsOf(i, "relocated")));
      EXPECT_EQ(Load(i), FieldsOf(i, "relocated"));
    }
  }
  // A deletion ends what was read ahead: the objects after it read as they are.
  EXPECT_EQ(Load(214), FieldsOf(214, "as imported"));
  ASSERT_TRUE(store_->DeleteObject(ids_[215]));
  EXPECT_EQ(Load(215), FieldsOf(215, "as imported"));
  EXPECT_TRUE(Load(216).empty());
  EXPECT_EQ(Load(217), FieldsOf(217, "as imported"));
  store_->RollbackBatch();
}

TEST_F(StoreReadAheadTest, ObjectsMadeAgainUnderTheIdsOfDeletedOnesReadAsMade) {
  ASSERT_TRUE(store_->BeginBatch());
  for (int i = 1; i <= 150; ++i) EXPECT_EQ(Load(i), FieldsOf(i, "as imported"));
  // The set is rebuilt: SQLite gives the new objects the ids of the old ones.
  ASSERT_TRUE(store_->DeleteObjects(zu::ObjectClass::kEntry, 2302));
  std::vector<std::int64_t> remade;
  for (int i = 1; i <= kObjects; ++i) {
    remade.push_back(
        store_->EnsureObject(zu::ObjectClass::kEntry, 2302, "New " + std::to_string(i)));
    if (i % 2) {
      ASSERT_TRUE(store_->SaveFields(remade.back(), FieldsOf(i, "remade")));
    }
  }
  ASSERT_EQ(remade.front(), ids_.front());
  for (int i = 1; i <= kObjects; ++i) {
    std::vector<Field> fields;
    ASSERT_TRUE(store_->LoadFields(remade[i - 1], fields));
    EXPECT_EQ(fields, i % 2 ? FieldsOf(i, "remade") : std::vector<Field>{}) << "object " << i;
  }
  ASSERT_TRUE(store_->CommitBatch()) << store_->last_error();
  std::vector<Field> fields;
  ASSERT_TRUE(store_->LoadFields(remade[2], fields));
  EXPECT_EQ(fields, FieldsOf(3, "remade"));
}

TEST_F(StoreReadAheadTest, OnlyTheDamageOfAnObjectThatIsReadBreaksTheBatch) {
  // Object 60 gains a field of a kind the store does not write, behind the
  // store's back (the open's check has passed already).
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  const std::string sql = "INSERT INTO fields(object, seq, name, kind) VALUES(" +
                          std::to_string(ids_[59]) + ", 9, 'Bad', 7)";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  // Read in order up to object 59: 60 was read ahead with them, but not read.
  ASSERT_TRUE(store_->BeginBatch());
  for (int i = 1; i < 60; ++i) EXPECT_EQ(Load(i), FieldsOf(i, "as imported"));
  ASSERT_TRUE(store_->SaveFields(ids_[0], FieldsOf(1, "relocated")));
  ASSERT_TRUE(store_->CommitBatch()) << store_->last_error();

  // Read: its good fields, its bad one named, and the batch can only roll back.
  ASSERT_TRUE(store_->BeginBatch());
  for (int i = 1; i < 60; ++i) Load(i);
  std::string damage;
  EXPECT_EQ(Load(60, &damage), FieldsOf(60, "as imported"));
  EXPECT_EQ(damage, "the field \"Bad\" is of a kind this store does not write");
  EXPECT_FALSE(store_->CommitBatch());
  EXPECT_NE(store_->last_error().find("is damaged: the field \"Bad\""), std::string::npos)
      << store_->last_error();

  // Read alone, outside a batch: the same fields and the same finding.
  std::string alone;
  EXPECT_EQ(Load(60, &alone), FieldsOf(60, "as imported"));
  EXPECT_EQ(alone, damage);
}

}  // namespace

namespace {

// Objects listed inside a batch and then looked up by name: in the listing's
// order, out of it, after a deletion and for a name the listing does not hold,
// each lookup finds the object the store holds under that name.
TEST_F(StoreReadAheadTest, LookupsAfterAListingFindTheObjectsOfTheirNames) {
  std::vector<std::pair<std::string, std::int64_t>> listed =
      store_->ObjectNamesAndIds(zu::ObjectClass::kEntry, 2302);
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(kObjects));
  ASSERT_TRUE(store_->BeginBatch());
  EXPECT_EQ(store_->ObjectNames(zu::ObjectClass::kEntry, 2302).size(), listed.size());
  auto find = [&](const std::string& name) {
    return store_->FindObject(zu::ObjectClass::kEntry, 2302, name);
  };
  for (int i : {0, 1, 2, 5, 3, 4, 4, 6}) EXPECT_EQ(find(listed[i].first), listed[i].second) << i;
  EXPECT_EQ(find("Item 0"), 0);
  EXPECT_EQ(store_->FindObject(zu::ObjectClass::kEntry, 2303, listed[7].first), 0);
  EXPECT_EQ(find(listed[7].first), listed[7].second);
  ASSERT_TRUE(store_->DeleteObject(listed[8].second));
  EXPECT_EQ(find(listed[8].first), 0);
  EXPECT_EQ(find(listed[9].first), listed[9].second);
  store_->RollbackBatch();
}

}  // namespace
