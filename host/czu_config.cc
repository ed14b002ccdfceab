/*
 * Opens records, item sets and their entries, stream configurations and project areas as views
 * over one shared store file each. Constructors resolve a store and bind to a class and type code
 * in it, and a store that does not open leaves the object invalid instead of throwing. Set
 * operations go straight to the store, while stream records pass their changed values through a
 * packed pending list that their configuration writes on Commit. Listing a set remembers ids that
 * the opens after it reuse, as long as the store's epoch has not moved.
 */
#include "host/czu_config.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/platform/path_text.h"
#include "host/store_file.h"
#include "host/system_constants.h"

namespace {

// Compares the last path component only, so a flat file is recognised in whatever directory it
// lies.
bool IsFlatFilePath(const std::string& path) {
  return zu::platform::PathFromUtf8(path).filename() == kFlatFileName;
}

// The store a record or set lives in. A flat file is made, on a write open
// (flag 1), when it is missing from a project directory; no other store is ever
// created by an open.
std::shared_ptr<zu::StoreFile> OpenRecordStore(const char* storePath, const char* projectPath,
                                               int flag) {
  const std::string path = zu::ResolveStorePath(storePath, projectPath);
  if (path.empty()) return nullptr;
  bool create = false;
  if (flag == 1 && IsFlatFilePath(path)) {
    // With the error_code overload a missing or unreadable directory gives false instead of
    // throwing, so create stays false and the open can only find an existing file.
    std::error_code error;
    const auto dir = zu::platform::PathFromUtf8(path).parent_path();
    create = std::filesystem::is_regular_file(dir / kStandardBasisStore, error);
  }
  return zu::StoreFile::Open(path, create);
}

// Never creates the store, whatever flag the caller was given; an invalid project gives nullptr,
// which the callers bind as an object without a store.
std::shared_ptr<zu::StoreFile> ProjectStore(const CzuProject& project) {
  if (!project.IsValid()) return nullptr;
  return zu::StoreFile::Open(std::string(project.Path()) + "/" + kStandardBasisStore, false);
}

}  // namespace

// ---- listed entries ----

int zu::ListedEntries::List(StoreFile& store, int type, CStrList& names) {
  entries_.clear();
  next_ = 0;
  epoch_ = store.IdEpoch();
  int count = 0;
  // Epoch 0 means ids may not be kept, so only names are fetched and entries_ stays empty; each
  // later Find then asks the store.
  if (epoch_ == 0) {
    for (std::string& name : store.ObjectNames(ObjectClass::kEntry, type)) {
      names.Append(std::move(name));
      ++count;
    }
    return count;
  }
  entries_ = store.ObjectNamesAndIds(ObjectClass::kEntry, type);
  for (const auto& entry : entries_) {
    names.Append(entry.first);
    ++count;
  }
  return count;
}

// Looks at two listed entries at most, starting at next_. With A, B, C, D listed, Find of A moves
// next_ to 1, and Find of C then matches at index 2 and moves it to 3. A later Find of B sees only
// D, falls through to the store lookup and leaves next_ at 3, so going on with D still hits the
// listing.
std::int64_t zu::ListedEntries::Find(StoreFile& store, int type, const std::string& name) {
  if (epoch_ != 0 && epoch_ == store.IdEpoch()) {
    for (std::size_t at = next_; at < entries_.size() && at < next_ + 2; ++at) {
      if (entries_[at].first == name) {
        next_ = at + 1;
        return entries_[at].second;
      }
    }
  } else if (!entries_.empty()) {
    // The epoch has moved since the listing, so the kept ids can no longer be relied on. They are
    // dropped with their memory, and epoch_ 0 sends later calls straight to the store until the
    // next List.
    entries_.clear();
    entries_.shrink_to_fit();
    epoch_ = 0;
  }
  return store.FindObject(ObjectClass::kEntry, type, name);
}

// ---- CzuProjectConfig ----

CzuProjectConfig::CzuProjectConfig(unsigned /*userInstance*/, int typeCode, const char* storePath,
                                   const char* /*secondPath*/, const char* /*projectName*/,
                                   const char* /*scenarioName*/, int flag, const char* projectPath)
    : flag_(flag) {
  // The flag acts twice: in OpenRecordStore it may let a missing flat file be made, and here it
  // makes a record that is not stored yet valid.
  Bind(OpenRecordStore(storePath, projectPath, flag), zu::ObjectClass::kRecord, typeCode, "",
       flag == 1);
}

CzuProjectConfig::CzuProjectConfig(const CzuProject& project, int typeCode, void* /*none*/,
                                   int flag)
    : flag_(flag) {
  Bind(ProjectStore(project), zu::ObjectClass::kRecord, typeCode, "", flag == 1);
}

CzuProjectConfig::~CzuProjectConfig() = default;

CzuFlatFile* CzuProjectConfig::GetFFSpecsObj() {
  if (!valid_ || !store_ || !IsFlatFilePath(store_->path())) return nullptr;
  // Built on the first call and shares this record's store; later calls return the same pointer,
  // which lives no longer than the record.
  if (!flat_file_) flat_file_ = std::make_unique<CzuFlatFile>(store_);
  return flat_file_.get();
}

// ---- CzuProjectConfigItem ----

CzuProjectConfigItem::CzuProjectConfigItem(unsigned /*userInstance*/, int typeCode,
                                           const char* storePath, const char* /*secondPath*/,
                                           const char* itemName, const char* /*projectName*/,
                                           const char* /*scenarioName*/, int flag, void* /*none*/) {
  // The store is opened with flag 0, so opening an item never makes a file; the caller's flag only
  // decides whether an entry not yet stored counts as valid.
  Bind(OpenRecordStore(storePath, nullptr, 0), zu::ObjectClass::kEntry, typeCode,
       itemName ? itemName : "", flag == 1);
}

CzuProjectConfigItem::~CzuProjectConfigItem() = default;

// An entry's Commit also makes its set exist (see CzuGenericObject::Commit).

// ---- CzuProjectConfigItemSet ----

CzuProjectConfigItemSet::CzuProjectConfigItemSet(unsigned /*userInstance*/, int typeCode,
                                                 const char* storePath, const char* /*secondPath*/,
                                                 const char* /*itemName*/,
                                                 const char* /*projectName*/,
                                                 const char* /*scenarioName*/, int flag,
                                                 void* /*none*/) {
  Bind(OpenRecordStore(storePath, nullptr, 0), typeCode, flag == 1);
}

CzuProjectConfigItemSet::~CzuProjectConfigItemSet() = default;

// Only remembers the binding and does not query the store; whether the set exists is looked up
// each time it is asked.
void CzuProjectConfigItemSet::Bind(std::shared_ptr<zu::StoreFile> store, int typeCode,
                                   bool create) {
  store_ = std::move(store);
  type_ = typeCode;
  create_ = create;
}

int CzuProjectConfigItemSet::Exists() const {
  return store_ && store_->FindObject(zu::ObjectClass::kItemSet, type_, "") ? 1 : 0;
}

// Worked out anew on each call, so a set opened with flag 0 turns invalid once it is deleted,
// while one opened with flag 1 stays valid as long as it has a store.
int CzuProjectConfigItemSet::IsValid() const {
  if (!store_) return 0;
  return (create_ || Exists()) ? 1 : 0;
}

int CzuProjectConfigItemSet::GetEntries(CStrList& names) const {
  if (!IsValid()) return 0;
  listed_.List(*store_, type_, names);
  return 1;
}

int CzuProjectConfigItemSet::AddEntry(const char* name) {
  if (!IsValid() || name == nullptr) return 0;
  // Adding an entry brings a deleted set back, so a later Commit must again make sure that it
  // exists.
  deleted_ = false;
  if (!store_->EnsureObject(zu::ObjectClass::kItemSet, type_, "")) return 0;
  return store_->EnsureObject(zu::ObjectClass::kEntry, type_, name) ? 1 : 0;
}

CzuProjectConfigItem* CzuProjectConfigItemSet::InstantiateEntry(const char* name) {
  if (!IsValid() || name == nullptr) return nullptr;
  // Opening entries in listed order lets this take the id from the last GetEntries; id 0 means
  // there is no such entry.
  const std::int64_t id = listed_.Find(*store_, type_, name);
  if (id == 0) return nullptr;
  auto* item = new CzuProjectConfigItem();
  item->BindFound(store_, zu::ObjectClass::kEntry, type_, name, id);
  return item;
}

int CzuProjectConfigItemSet::DeleteAllEntries() {
  if (!IsValid()) return 0;
  return store_->DeleteObjects(zu::ObjectClass::kEntry, type_) ? 1 : 0;
}

int CzuProjectConfigItemSet::Delete() {
  if (!IsValid()) return 0;
  // Entries go before the set itself. A failure in either step returns 0 with deleted_ still
  // unset, and a failure in the second leaves the set in place but already empty.
  if (!store_->DeleteObjects(zu::ObjectClass::kEntry, type_)) return 0;
  if (!store_->DeleteObjects(zu::ObjectClass::kItemSet, type_)) return 0;
  deleted_ = true;
  return 1;
}

int CzuProjectConfigItemSet::Commit() {
  if (!IsValid()) return 0;
  // Without this, committing a set opened with flag 1 after its Delete would create it again.
  if (deleted_) return 1;
  return store_->EnsureObject(zu::ObjectClass::kItemSet, type_, "") ? 1 : 0;
}

// ---- flat file ----

CzuProjectConfigItemSetInMemory::CzuProjectConfigItemSetInMemory(
    std::shared_ptr<zu::StoreFile> store, int typeCode, int flag) {
  Bind(std::move(store), typeCode, flag == 1);
}

CzuProjectConfigItemSetInMemory* CzuFlatFile::GetIndexSetPtr(int typeCode, int flag) {
  if (!store_) return nullptr;
  // Each call makes a further set object, even for a type code asked for before. The sets are held
  // by pointer, so those handed out earlier stay valid when the vector grows, until the flat file
  // is destroyed.
  sets_.push_back(std::make_unique<CzuProjectConfigItemSetInMemory>(store_, typeCode, flag));
  return sets_.back().get();
}

// ---- streams ----

namespace {

// Fields packed into bytes, and back: each field as its name, its kind and
// its value, each text preceded by its length (four bytes: SQLite holds no
// text of 4 GiB, its limit being 10^9 bytes). Kept in memory only, never
// written to a file.
void PackSize(std::string& out, std::size_t size) {
  const auto value = static_cast<std::uint32_t>(size);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void PackText(std::string& out, const std::string& text) {
  PackSize(out, text.size());
  out.append(text);
}

// A text field named "AB" with value "xyz" takes 14 bytes: 4 + 2 for the name, 1 for the kind, 4 +
// 3 for the text. A new value kind needs a matching case here and in UnpackFields, or every field
// after it is read from the wrong place.
std::string PackFields(const std::vector<CzuGenericObject::Field>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    PackText(out, name);
    out.push_back(static_cast<char>(value.kind));
    switch (value.kind) {
      case zu::ValueKind::kText:
        PackText(out, value.text);
        break;
      case zu::ValueKind::kNumber:
        out.append(reinterpret_cast<const char*>(&value.number), sizeof value.number);
        PackText(out, value.units);
        break;
      case zu::ValueKind::kList:
        // The item count comes first, so an empty list is a count of 0 and keeps its kind.
        PackSize(out, value.list.size());
        for (const std::string& item : value.list) PackText(out, item);
        break;
      case zu::ValueKind::kNone:
        break;
    }
  }
  return out;
}

// Expects exactly what PackFields made: lengths and counts are taken as they stand and not checked
// against the bytes left.
void UnpackFields(std::string_view in, std::vector<CzuGenericObject::Field>& fields) {
  fields.clear();
  auto size = [&in] {
    std::uint32_t value = 0;
    // Copied out because a length can start at any byte offset, where reading it through an
    // integer pointer would not be allowed. The view is captured by reference, so each read moves
    // it on for the next one.
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return static_cast<std::size_t>(value);
  };
  auto text = [&in, &size](std::string& to) {
    const std::size_t length = size();
    to.assign(in.data(), length);
    in.remove_prefix(length);
  };
  while (!in.empty()) {
    CzuGenericObject::Field& field = fields.emplace_back();
    text(field.first);
    zu::Value& value = field.second;
    value.kind = static_cast<zu::ValueKind>(in.front());
    in.remove_prefix(1);
    switch (value.kind) {
      case zu::ValueKind::kText:
        text(value.text);
        break;
      case zu::ValueKind::kNumber:
        std::memcpy(&value.number, in.data(), sizeof value.number);
        in.remove_prefix(sizeof value.number);
        text(value.units);
        break;
      case zu::ValueKind::kList:
        value.list.resize(size());
        for (std::string& item : value.list) text(item);
        break;
      case zu::ValueKind::kNone:
        break;
    }
  }
}

}  // namespace

// A stream record hands its values to its configuration when it is released;
// the configuration writes them on its Commit. The pending list is shared so
// that a record released after its configuration drops its values safely.
class CzuProjectStreamsConfig::StreamRecord : public CzuProjectConfig {
 public:
  StreamRecord(std::shared_ptr<zu::StoreFile> store, int type, const std::string& name,
               std::int64_t id, std::weak_ptr<Pending> pending)
      : pending_(std::move(pending)) {
    BindFound(std::move(store), zu::ObjectClass::kEntry, type, name, id);
    // Taken after BindFound has loaded the stored values, as the baseline the destructor compares
    // with.
    loaded_ = fields_;
  }
  ~StreamRecord() override {
    // Compares values, not calls made: a field changed and then set back queues nothing, so
    // records opened only for reading cost no write.
    if (fields_ == loaded_) return;
    if (auto pending = pending_.lock())
      pending->push_back({name_, id_, id_epoch_, PackFields(fields_)});
  }

 private:
  std::weak_ptr<Pending> pending_;
  std::vector<CzuGenericObject::Field> loaded_;
};

CzuProjectStreamsConfig::CzuProjectStreamsConfig(const CzuProject& project, int typeCode,
                                                 int /*flag*/)
    : store_(ProjectStore(project)), type_(typeCode) {
  // Decided once at construction; a set that is created afterwards is not noticed by this
  // configuration.
  valid_ = store_ && store_->FindObject(zu::ObjectClass::kItemSet, type_, "");
}

CzuProjectStreamsConfig::~CzuProjectStreamsConfig() = default;

int CzuProjectStreamsConfig::IsValid() const { return valid_ ? 1 : 0; }

int CzuProjectStreamsConfig::GetEntries(CStrList& names, void* /*none1*/, void* /*none2*/) const {
  if (!valid_) return 0;
  return listed_.List(*store_, type_, names);
}

CzuProjectConfig* CzuProjectStreamsConfig::InstantiateEntry(const char* name) {
  if (!valid_ || name == nullptr) return nullptr;
  const std::int64_t id = listed_.Find(*store_, type_, name);
  if (id == 0) return nullptr;
  // The record gets only a weak hold on the pending list, through the constructor's weak_ptr
  // parameter.
  return new StreamRecord(store_, type_, name, id, pending_);
}

// Covers released records only; one the caller still holds is not in the list yet. Writes follow
// the order of release, so when one stream was opened and released twice with changes, the later
// release is written last.
int CzuProjectStreamsConfig::Commit() {
  if (!valid_) return 0;
  auto& pending = *pending_;
  bool ok = true;
  std::vector<CzuGenericObject::Field> fields;
  for (PendingRecord& record : pending) {
    const std::uint64_t epoch = store_->IdEpoch();
    // The remembered id is used only if it was taken under a nonzero epoch that is still current;
    // otherwise the entry is found by name, or made if it is gone.
    const std::int64_t id = record.id != 0 && epoch != 0 && record.id_epoch == epoch
                                ? record.id
                                : store_->EnsureObject(zu::ObjectClass::kEntry, type_, record.name);
    UnpackFields(record.packed_fields, fields);
    // The save stands before ok in the condition, so one failed record does not keep the rest from
    // being written; it only turns the result into 0.
    ok = id != 0 && store_->SaveFields(id, fields) && ok;
    std::string().swap(record.packed_fields);  // given back as the writes go
  }
  // Emptied after a failure too, so the next Commit writes only what is released from now on.
  pending.clear();
  return ok ? 1 : 0;
}

// ---- project objects ----

CzuProjectObject::CzuProjectObject(const char* objectName, int typeCode, const CzuProject& project,
                                   int /*flag*/) {
  // Create is false whatever flag is passed, so an area the project does not hold gives an invalid
  // object and is never added by a Commit.
  Bind(ProjectStore(project), zu::ObjectClass::kArea, typeCode, objectName ? objectName : "",
       false);
}

CzuProjectObject::~CzuProjectObject() = default;
