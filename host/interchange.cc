#include "host/interchange.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

#include "host/cache_dir_lock.h"
#include "host/czu_object.h"
#include "host/handoff_queue.h"
#include "host/interchange_form.h"
#include "host/interrupt.h"
#include "host/own_cache_dir.h"
#include "host/path_text.h"
#include "host/platform/file_lock.h"
#include "host/project_dir.h"
#include "host/project_history.h"
#include "host/project_run.h"
#include "host/run_marker.h"
#include "host/staged_output.h"
#include "host/store_file.h"
#include "host/system_constants.h"

namespace zu {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr int kLocationIndexRecord = 24026;

// A read error: where in the file, and what is wrong there.
struct BadInput {
  std::string place;
  std::string what;
};

std::string Place(const std::string& parent, const std::string& key) {
  return parent.empty() ? key : parent + "/" + key;
}

// The value of the field key of the object at parent; its place is spelled
// out only for a message, not for every field read. Texts are moved out of
// node: what the parser built is dropped once it is stored.
Value ReadValue(json& node, const std::string& parent, const std::string& key) {
  if (node.is_string()) return Value::Text(std::move(node.get_ref<std::string&>()));
  if (node.is_number()) return Value::Number(node.get<double>());
  if (node.is_array()) {
    std::vector<std::string> items;
    items.reserve(node.size());
    for (json& item : node) {
      if (!item.is_string()) throw BadInput{Place(parent, key), "a list holds only texts"};
      items.push_back(std::move(item.get_ref<std::string&>()));
    }
    return Value::List(std::move(items));
  }
  if (node.is_object() && node.size() == 2 && node.contains("value") && node.contains("units") &&
      node["value"].is_number() && node["units"].is_string()) {
    return Value::Number(node["value"].get<double>(),
                         std::move(node["units"].get_ref<std::string&>()));
  }
  throw BadInput{Place(parent, key),
                 "a value of no known kind (text, number, {\"value\", \"units\"} or list)"};
}

std::vector<Field> ReadFields(json& node, const std::string& place) {
  if (!node.is_object()) throw BadInput{place, "expected an object of named values"};
  std::vector<Field> fields;
  fields.reserve(node.size());
  for (auto it = node.begin(); it != node.end(); ++it) {
    fields.emplace_back(it.key(), ReadValue(it.value(), place, it.key()));
  }
  return fields;
}

int ReadTypeCode(const std::string& key, const std::string& place) {
  int code = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), code);
  if (key.empty() || error != std::errc() || end != key.data() + key.size() || code < 0)
    throw BadInput{place, "the type code \"" + key + "\" is not a number"};
  return code;
}

// Stores a new object; one already there is refused as given twice (with
// twice when given, else at place).
void Write(StoreFile& store, ObjectClass cls, int type, const std::string& name,
           const std::vector<Field>& fields, const std::string& place,
           const BadInput* twice = nullptr) {
  if (store.FindObject(cls, type, name)) {
    if (twice) throw *twice;
    throw BadInput{place, "\"" + name + "\" is given twice"};
  }
  const std::int64_t id = store.CreateObject(cls, type, name);
  if (id == 0 || !store.SaveFields(id, fields)) throw BadInput{place, store.last_error()};
}

// Entries already stored while the file was read (see DocumentBuilder) are
// left in the document as this marker: parsed JSON never holds a discarded
// value, and one costs no allocation, so the outline of a file of many
// objects stays small.
bool Stored(const json& node) { return node.is_discarded(); }

// A record, named object or entry as read from a project file, checked and
// ready to be stored.
struct StoredPart {
  bool in_flat_file = false;
  ObjectClass cls = ObjectClass::kRecord;
  int type = 0;
  std::string name;
  std::vector<Field> fields;
  std::string place;
  std::optional<BadInput> twice;  // the message for a name given twice
};

void Write(StoreFile& store, const StoredPart& part) {
  Write(store, part.cls, part.type, part.name, part.fields, part.place,
        part.twice ? &*part.twice : nullptr);
}

// One named entry, {"name": ..., "fields": {...}}, at here.
StoredPart ReadEntryPart(json& entry, const std::string& here, ObjectClass cls, int type) {
  if (!entry.is_object()) throw BadInput{here, "an entry must be an object"};
  if (!entry.contains("name") || !entry["name"].is_string())
    throw BadInput{here, "an entry without a name"};
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    if (it.key() != "name" && it.key() != "fields")
      throw BadInput{here, "unknown key \"" + it.key() + "\""};
  }
  StoredPart part;
  part.cls = cls;
  part.type = type;
  if (entry.contains("fields")) part.fields = ReadFields(entry["fields"], Place(here, "fields"));
  part.name = std::move(entry["name"].get_ref<std::string&>());
  part.place = here;
  return part;
}

void ReadEntry(json& entry, const std::string& here, StoreFile& store, ObjectClass cls, int type) {
  Write(store, ReadEntryPart(entry, here, cls, type));
}

// Named entries: [{"name": ..., "fields": {...}}, ...].
void ReadEntries(json& node, const std::string& place, StoreFile& store, ObjectClass cls,
                 int type) {
  if (!node.is_array()) throw BadInput{place, "expected a list of entries"};
  for (std::size_t i = 0; i < node.size(); ++i) {
    if (!Stored(node[i])) ReadEntry(node[i], Place(place, std::to_string(i)), store, cls, type);
  }
}

// Whole numbers are written without a fraction ("66", not "66.0"); both read
// back as the same number.
json WriteNumber(double number) {
  if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
    return static_cast<std::int64_t>(number);
  return number;
}

json WriteValue(const Value& value) {
  switch (value.kind) {
    case ValueKind::kText:
      return value.text;
    case ValueKind::kNumber:
      if (value.units.empty()) return WriteNumber(value.number);
      return json{{"value", WriteNumber(value.number)}, {"units", value.units}};
    case ValueKind::kList:
      return value.list;
    case ValueKind::kNone:
      break;
  }
  return nullptr;
}

// The sink refused the text: the export stops with its status.
struct NotWritten {
  Status status;
};

// What a store holds that its interchange file could not give back: the
// store is damaged, and an export of it would not import again.
struct Damaged {
  std::string what;
};

// The position of the first name (in order) that an earlier one repeats, or
// names.size() when every name is given once. O(n log n).
std::size_t FirstRepeat(const std::vector<const std::string*>& names) {
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int by_name = names[a]->compare(*names[b]);
    return by_name != 0 ? by_name < 0 : a < b;
  });
  std::size_t repeat = names.size();
  for (std::size_t i = 1; i < order.size(); ++i)
    if (*names[order[i]] == *names[order[i - 1]]) repeat = std::min(repeat, order[i]);
  return repeat;
}

json WriteFields(StoreFile& store, ObjectClass cls, int type, const std::string& name,
                 const std::string& place) {
  std::vector<Field> fields;
  std::string damage;
  if (!store.LoadFields(store.FindObject(cls, type, name), fields, &damage))
    throw Damaged{place + ": " + store.last_error()};
  if (!damage.empty()) throw Damaged{place + ": " + damage};
  json object = json::object();
  auto& items = object.get_ref<json::object_t&>();
  items.reserve(fields.size());
  std::vector<const std::string*> names;
  names.reserve(fields.size());
  for (const Field& field : fields) names.push_back(&field.first);
  if (const std::size_t repeat = FirstRepeat(names); repeat < names.size())
    throw Damaged{place + ": the field \"" + *names[repeat] + "\" is held twice"};
  // Names are given once: added at the end without the ordered object's
  // lookup, which would make a record of many fields quadratic.
  for (Field& field : fields) items.emplace_back(std::move(field.first), WriteValue(field.second));
  return object;
}

// The type code of a record or item set as the file writes it; one the
// import would refuse (negative) is damage.
std::string TypeKey(int type, const std::string& place) {
  if (type < 0) throw Damaged{place + ": the type code " + std::to_string(type) + " is negative"};
  return std::to_string(type);
}

// Writes a document of nested objects as Dump would write it whole
// (two-space indents), one member at a time: each member's value is dumped on
// its own and indented to its depth. The text goes to the sink a block at a
// time, so the writer holds one block and the member being written.
class DocumentWriter {
 public:
  explicit DocumentWriter(const TextSink& sink) : sink_(sink) {
    text_.reserve(kBlock + kBlock / 4);
    text_ = "{";
    open_.push_back({'}', true});
  }
  void Member(const std::string& key, const json& value) {
    Slot(&key);
    Value(value);
  }
  void Element(const json& value) {
    Slot(nullptr);
    Value(value);
  }
  void OpenObject(const std::string& key) { Open(key, '{', '}'); }
  void OpenArray(const std::string& key) { Open(key, '[', ']'); }
  void Close() {
    const Level level = open_.back();
    open_.pop_back();
    if (!level.empty) text_ += "\n" + std::string(2 * open_.size(), ' ');
    text_ += level.closer;
  }
  void Finish() {
    Close();
    text_ += "\n";
    Flush();
  }

 private:
  struct Level {
    char closer;
    bool empty;  // no member or element written yet
  };
  void Open(const std::string& key, char opener, char closer) {
    Slot(&key);
    text_ += opener;
    open_.push_back({closer, true});
  }
  // Starts a member (key given) or an element on its own line.
  void Slot(const std::string* key) {
    text_ += open_.back().empty ? "\n" : ",\n";
    open_.back().empty = false;
    text_ += std::string(2 * open_.size(), ' ');
    if (key) {
      text_ += json(*key).dump(-1, ' ', false, json::error_handler_t::replace);
      text_ += ": ";
    }
  }
  void Value(const json& value) {
    const std::string dumped = value.dump(2, ' ', false, json::error_handler_t::replace);
    const std::string indent(2 * open_.size(), ' ');
    for (const char c : dumped) {
      text_ += c;
      if (c == '\n') text_ += indent;
    }
    if (text_.size() >= kBlock) Flush();
  }
  void Flush() {
    if (text_.empty()) return;
    if (Status written = sink_(text_); !written.ok) throw NotWritten{std::move(written)};
    text_.clear();
  }

  static constexpr std::size_t kBlock = 1 << 16;
  const TextSink& sink_;
  std::string text_;
  std::vector<Level> open_;
};

// Writes the entries of (cls, type) as the array key, one entry at a time.
void WriteEntries(DocumentWriter& out, const std::string& key, StoreFile& store, ObjectClass cls,
                  int type, const std::string& place) {
  const std::vector<std::string> names = store.ObjectNames(cls, type);
  std::vector<const std::string*> refs;
  for (const std::string& name : names) refs.push_back(&name);
  if (const std::size_t repeat = FirstRepeat(refs); repeat < refs.size())
    throw Damaged{place + ": the entry \"" + names[repeat] + "\" is held twice"};
  out.OpenArray(key);
  for (std::size_t i = 0; i < names.size(); ++i) {
    json entry = json::object();
    auto& items = entry.get_ref<json::object_t&>();
    items.emplace_back("name", names[i]);
    items.emplace_back("fields",
                       WriteFields(store, cls, type, names[i], Place(place, std::to_string(i))));
    out.Element(entry);
  }
  out.Close();
}

// Adds key: value to object, refusing a key held twice.
void AddOnce(json& object, const std::string& key, json value, const std::string& place) {
  if (object.contains(key)) throw Damaged{Place(place, key) + ": held twice"};
  object.get_ref<json::object_t&>().emplace_back(key, std::move(value));
}

// Builds the document from the parser's events, as nlohmann's own builder
// does, with what that one lacks: a limit on nesting (kMaxInterchangeDepth;
// deeper input is refused before it costs stack or memory), keys added at the
// end of their object without a lookup (the ordered object's own insert
// searches every key before it, which made an object of many keys quadratic),
// and a key given twice in one object refused, naming the object and the key
// (the parser would keep only the last value, dropping the earlier one
// without a word).
class DocumentBuilder {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  // Called when an object closes, with the builder (for its place) and the
  // object; true when it stored the object, which is then dropped from the
  // document and left as the Stored() marker. So a file's records and
  // entries go to the store as they are read, and the document in memory is
  // only their outline.
  using ObjectTaker = std::function<bool(const DocumentBuilder&, json&)>;
  explicit DocumentBuilder(ObjectTaker take = {}) : take_(std::move(take)) {}

  json Take() { return std::move(root_); }
  // The open containers, the closing one included; the key or index of the
  // element being read in container i (not the innermost); whether container
  // i is an object.
  std::size_t Depth() const { return open_.size(); }
  std::string Step(std::size_t i) const {
    const json& container = *open_[i];
    return container.is_object() ? container.get_ref<const json::object_t&>().back().first
                                 : std::to_string(container.size() - 1);
  }
  bool ObjectAt(std::size_t i) const { return open_[i]->is_object(); }

  bool null() { return Add(json(nullptr)); }
  bool boolean(bool value) { return Add(json(value)); }
  bool number_integer(number_integer_t value) { return Add(json(value)); }
  bool number_unsigned(number_unsigned_t value) { return Add(json(value)); }
  bool number_float(number_float_t value, const string_t&) { return Add(json(value)); }
  bool string(string_t& value) { return Add(json(std::move(value))); }
  bool binary(binary_t& value) { return Add(json::binary(std::move(value))); }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool key(string_t& key) {
    open_.back()->get_ref<json::object_t&>().emplace_back(std::move(key), nullptr);
    return true;
  }
  bool end_object() {
    CheckKeysOnce(open_.back()->get_ref<json::object_t&>());
    if (take_ && take_(*this, *open_.back())) *open_.back() = json(json::value_t::discarded);
    open_.pop_back();
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const json::exception& error) {
    // Not only syntax: a number too large for a double (1e999) is refused too.
    throw BadInput{"", std::string("not JSON: ") + error.what()};
  }

 private:
  // Puts value where the parser is: the document, the end of the innermost
  // array, or the value of the innermost object's last key. The pointer to
  // it stays valid while it is open: only the innermost container grows.
  json* Put(json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& container = *open_.back();
    if (container.is_array()) {
      auto& array = container.get_ref<json::array_t&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    auto& object = container.get_ref<json::object_t&>();
    object.back().second = std::move(value);
    return &object.back().second;
  }
  bool Add(json&& value) {
    Put(std::move(value));
    return true;
  }
  bool Open(json&& container) {
    if (static_cast<int>(open_.size()) >= kMaxInterchangeDepth)
      throw BadInput{PlaceOfInnermost(),
                     "nested deeper than " + std::to_string(kMaxInterchangeDepth) + " levels"};
    open_.push_back(Put(std::move(container)));
    return true;
  }
  // The place of the innermost open container: the path of keys and indices
  // that leads to it from the document.
  std::string PlaceOfInnermost() const {
    std::string place;
    for (std::size_t i = 0; i + 1 < open_.size(); ++i) {
      const json& container = *open_[i];
      place = Place(place, container.is_object()
                               ? container.get_ref<const json::object_t&>().back().first
                               : std::to_string(container.size() - 1));
    }
    return place;
  }
  // The first key (in file order) given a second time in object, refused.
  void CheckKeysOnce(const json::object_t& keyed) {
    const auto& object = static_cast<const json::object_t::Container&>(keyed);
    if (object.size() < 2) return;
    // Most objects (an entry, a record's few fields) are small: each key
    // against those before it, without sorting.
    constexpr std::size_t kSmall = 8;
    if (object.size() <= kSmall) {
      for (std::size_t i = 1; i < object.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
          if (object[i].first == object[j].first)
            throw BadInput{PlaceOfInnermost(), "\"" + object[i].first + "\" is given twice"};
      return;
    }
    std::vector<std::size_t> order(object.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return object[a].first != object[b].first ? object[a].first < object[b].first : a < b;
    });
    std::size_t repeat = object.size();
    for (std::size_t i = 1; i < order.size(); ++i)
      if (object[order[i]].first == object[order[i - 1]].first) repeat = std::min(repeat, order[i]);
    if (repeat < object.size())
      throw BadInput{PlaceOfInnermost(), "\"" + object[repeat].first + "\" is given twice"};
  }

  ObjectTaker take_;
  json root_;
  std::vector<json*> open_;
};

// The characters of an open file for the parser, read a block at a time: the
// file is never held whole. A read that fails ends the characters as the
// end of the file would, and is remembered, so that the parser's complaint
// about the cut-off text can be replaced by the real cause.
class FileBlocks {
 public:
  explicit FileBlocks(std::FILE* file) : file_(file) {}
  int read_error() const { return read_error_; }
  // Whether a character is there to read, reading the next block if need be.
  bool Ready() { return next_ < end_ || Refill(); }
  char Peek() const { return *next_; }
  void Skip() { ++next_; }

 private:
  bool Refill() {
    if (read_error_ != 0 || std::feof(file_)) return false;
    errno = 0;
    const std::size_t got = std::fread(block_.data(), 1, block_.size(), file_);
    if (got == 0) {
      if (std::ferror(file_)) read_error_ = errno != 0 ? errno : EIO;
      return false;
    }
    next_ = block_.data();
    end_ = next_ + got;
    return true;
  }

  std::FILE* file_;
  int read_error_ = 0;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::array<char, 1 << 16> block_{};
};

// The parser's view of FileBlocks: an input iterator that equals the end one
// (made without blocks) once the file is read. The parser takes a character
// through a plain pointer comparison, not through a stream's calls.
class FileCharIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  FileCharIterator() = default;
  explicit FileCharIterator(FileBlocks& blocks) : blocks_(&blocks) {}
  char operator*() const { return blocks_->Peek(); }
  FileCharIterator& operator++() {
    blocks_->Skip();
    return *this;
  }
  friend bool operator==(const FileCharIterator& a, const FileCharIterator& b) {
    return a.Done() == b.Done();
  }

 private:
  bool Done() const { return blocks_ == nullptr || !blocks_->Ready(); }
  FileBlocks* blocks_ = nullptr;
};

// Runs the parser over the characters from first to last into builder.
template <typename Iterator>
void RunParser(Iterator first, Iterator last, DocumentBuilder& builder) {
  try {
    json::sax_parse(first, last, &builder);
  } catch (const json::exception& error) {
    throw BadInput{"", std::string("not JSON: ") + error.what()};
  }
}

json Parse(const std::string& text, DocumentBuilder::ObjectTaker take = {}) {
  DocumentBuilder builder(std::move(take));
  RunParser(text.begin(), text.end(), builder);
  return builder.Take();
}

// The same from an open file, read to its end.
json Parse(std::FILE* file, DocumentBuilder::ObjectTaker take = {}) {
  DocumentBuilder builder(std::move(take));
  FileBlocks blocks(file);
  try {
    RunParser(FileCharIterator(blocks), FileCharIterator(), builder);
  } catch (const BadInput&) {
    if (blocks.read_error() == 0) throw;
  }
  if (blocks.read_error() != 0)
    throw BadInput{"", std::string("cannot be read (") + std::strerror(blocks.read_error()) + ")"};
  return builder.Take();
}

std::string Dump(const json& document) {
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Makes dir and its missing parents; the directories made, deepest first, so
// that a failed import can take them away again.
std::vector<fs::path> MakeDirectories(const fs::path& dir) {
  std::vector<fs::path> made;
  std::error_code error;
  for (fs::path missing = dir; !missing.empty() && !fs::exists(missing, error);
       missing = missing.parent_path()) {
    made.push_back(missing);
    if (missing == missing.parent_path()) break;
  }
  fs::create_directories(dir, error);
  return made;
}

// What the system said about a directory, for a message: empty when nothing.
std::string DirectoryError(const std::error_code& error) {
  return error ? " (" + error.message() + ")" : std::string();
}

// Removes the directories a failed import made, as far as they are still empty
// (but for a lock file of its own on Windows). REQUIRES: their locks let go.
void RemoveMadeDirectories(const std::vector<fs::path>& made) {
  std::error_code error;
  for (const fs::path& dir : made) {
    platform::RemoveFolderLockFile(TextOf(dir));
    fs::remove(dir, error);
  }
}

void RemoveQuietly(const std::string& path) {
  std::error_code error;
  fs::remove(PathOf(path), error);
  fs::remove(PathOf(path + "-journal"), error);
}

Status Failure(const std::string& source, const BadInput& bad) {
  return Status::Failure(
      StatusCode::kBadInput,
      source + ": " + (bad.place.empty() ? std::string() : bad.place + ": ") + bad.what);
}

// A record, named object or entry of a project file as soon as the parser
// has read it, checked exactly as ReadProject would check it (same messages);
// nothing for anything else, which ReadProject reads.
std::optional<StoredPart> ProjectPartAt(const DocumentBuilder& at, json& object) {
  const std::size_t depth = at.Depth();
  if (depth < 3 || !at.ObjectAt(0)) return std::nullopt;
  const std::string section = at.Step(0);
  if ((section == "records" || section == "objects") && depth == 3 && at.ObjectAt(1)) {
    const std::string name = at.Step(1);
    const bool record = section == "records";
    StoredPart part;
    part.place = Place(section, name);
    part.cls = record ? ObjectClass::kRecord : ObjectClass::kObject;
    part.type = record ? ReadTypeCode(name, part.place) : 0;
    part.fields = ReadFields(object, part.place);
    if (!record) part.name = name;
    // A key given twice is said as the parser's check says it.
    part.twice = BadInput{section, "\"" + name + "\" is given twice"};
    return part;
  }
  if ((section == "areas" || section == "indexing") && depth == 3 && !at.ObjectAt(1)) {
    const std::string here = Place(section, at.Step(1));
    if (section == "areas") return ReadEntryPart(object, here, ObjectClass::kArea, kAreaType);
    StoredPart part = ReadEntryPart(object, here, ObjectClass::kEntry, kLocationIndexSet);
    part.in_flat_file = true;
    return part;
  }
  if (section == "itemsets" && depth == 4 && at.ObjectAt(1) && !at.ObjectAt(2)) {
    const std::string place = Place(section, at.Step(1));
    return ReadEntryPart(object, Place(place, at.Step(2)), ObjectClass::kEntry,
                         ReadTypeCode(at.Step(1), place));
  }
  return std::nullopt;
}

void ReadProject(json& document, StoreFile& std_store, StoreFile& flat_file) {
  if (!document.is_object()) throw BadInput{"", "a project file is a JSON object"};
  for (auto it = document.begin(); it != document.end(); ++it) {
    const std::string& key = it.key();
    json& node = it.value();
    if (key == "project" || key == "scenario") {
      if (!node.is_string()) throw BadInput{key, "expected a text"};
      std_store.SetMeta(key, node.get<std::string>());
    } else if (key == "records") {
      if (!node.is_object()) throw BadInput{key, "expected an object by type code"};
      for (auto record = node.begin(); record != node.end(); ++record) {
        if (Stored(record.value())) continue;
        const std::string place = Place(key, record.key());
        Write(std_store, ObjectClass::kRecord, ReadTypeCode(record.key(), place), "",
              ReadFields(record.value(), place), place);
      }
    } else if (key == "itemsets") {
      if (!node.is_object()) throw BadInput{key, "expected an object by type code"};
      for (auto set = node.begin(); set != node.end(); ++set) {
        const std::string place = Place(key, set.key());
        const int type = ReadTypeCode(set.key(), place);
        Write(std_store, ObjectClass::kItemSet, type, "", {}, place);
        ReadEntries(set.value(), place, std_store, ObjectClass::kEntry, type);
      }
    } else if (key == "areas") {
      ReadEntries(node, key, std_store, ObjectClass::kArea, kAreaType);
    } else if (key == "objects") {
      if (!node.is_object()) throw BadInput{key, "expected an object by object name"};
      for (auto object = node.begin(); object != node.end(); ++object) {
        if (Stored(object.value())) continue;
        const std::string place = Place(key, object.key());
        Write(std_store, ObjectClass::kObject, 0, object.key(), ReadFields(object.value(), place),
              place);
      }
    } else if (key == "indexing") {
      Write(flat_file, ObjectClass::kItemSet, kLocationIndexSet, "", {}, key);
      ReadEntries(node, key, flat_file, ObjectClass::kEntry, kLocationIndexSet);
    } else if (key == "history") {
      if (!node.is_array()) throw BadInput{key, "expected a list of entries"};
      for (std::size_t i = 0; i < node.size(); ++i) {
        std::string error;
        if (!node[i].is_object() || !StoreHistoryEntry(flat_file, node[i], error))
          throw BadInput{Place(key, std::to_string(i)),
                         error.empty() ? "an entry must be an object" : error};
      }
    } else {
      throw BadInput{key, "unknown section"};
    }
  }
  // The flat file always carries its location-index record.
  if (!flat_file.FindObject(ObjectClass::kRecord, kLocationIndexRecord, ""))
    Write(flat_file, ObjectClass::kRecord, kLocationIndexRecord, "", {}, "indexing");
}

}  // namespace

namespace {

// Reads the document with the taker given: from a text or from a file.
using DocumentParser = std::function<json(DocumentBuilder::ObjectTaker)>;

// Parses on a thread of its own while this one stores the parts it read, in
// the file's order, so that reading the file and writing the stores overlap.
// The import fails with the first error in the file's order, as when one
// thread did both: a part the store refuses stops the parser, and the
// parser's own error comes after every part it read before it.
json ParseWhileStoring(const DocumentParser& parse, StoreFile& std_store, StoreFile& flat_file) {
  HandoffQueue<StoredPart> parts;
  json outline;
  std::thread parser([&] {
    std::exception_ptr error;
    try {
      outline = parse([&parts](const DocumentBuilder& at, json& object) {
        std::optional<StoredPart> part = ProjectPartAt(at, object);
        if (!part) return false;
        parts.Put(std::move(*part));
        return true;
      });
    } catch (const HandoffAbandoned&) {
      // The store refused a part: its error is the import's.
    } catch (...) {
      error = std::current_exception();
    }
    parts.Finish(std::move(error));
  });
  try {
    std::vector<StoredPart> chunk;
    while (parts.Take(chunk)) {
      for (const StoredPart& part : chunk) Write(part.in_flat_file ? flat_file : std_store, part);
    }
  } catch (...) {
    parts.Abandon();
    parser.join();
    throw;
  }
  parser.join();
  if (std::exception_ptr error = parts.error()) std::rethrow_exception(error);
  return outline;
}

Status ImportProjectWith(const std::string& dir, const DocumentParser& parse,
                         const std::string& source, double wait_seconds) {
  std::error_code error;
  std::vector<fs::path> made;
  const fs::path std_path = PathOf(dir) / kStandardBasisStore;
  const fs::path flat_path = PathOf(dir) / kFlatFileName;
  const std::string std_stage = ImportStagingPath(TextOf(std_path));
  const std::string flat_stage = ImportStagingPath(TextOf(flat_path));
  const double wait = wait_seconds < 0 ? RunWaitSeconds() : wait_seconds;
  const long whole = std::lround(wait);
  const std::string in_use = dir + ": the project is in use by another process; waited " +
                             std::to_string(whole) + (whole == 1 ? " second" : " seconds") +
                             " for it, nothing was changed";
  const Status busy = Status::Failure(StatusCode::kBusy, source + ": " + in_use);
  try {
    // Files that no import can replace are found before anything is made.
    for (const fs::path& target : {std_path, flat_path}) {
      const std::string problem = ReplaceableFileProblem(TextOf(target));
      if (!problem.empty())
        throw BadInput{"", TextOf(target) + " is " + problem + " and cannot be replaced"};
    }
    // A bad file leaves nothing, not even the directory: what was made is
    // removed again.
    made = MakeDirectories(PathOf(dir));
    // The form that reports through error: a name too long for the system
    // would otherwise throw past every caller.
    if (!fs::is_directory(PathOf(dir), error))
      throw BadInput{"", "cannot make the directory " + dir + DirectoryError(error)};
    {
      auto std_store = StoreFile::CreateFresh(std_stage);
      auto flat_file = StoreFile::CreateFresh(flat_stage);
      if (!std_store || !flat_file) throw BadInput{"", "cannot create the store in " + dir};
      if (!std_store->BeginBatch() || !flat_file->BeginBatch())
        throw BadInput{"", "cannot write the store in " + dir};
      // Records and entries are stored as they are read; what is left of the
      // document is its outline.
      json document = ParseWhileStoring(parse, *std_store, *flat_file);
      ReadProject(document, *std_store, *flat_file);
      // The import is itself a step of the project's history; a file that
      // carries a history goes on with it, so that it exports as it came in.
      const bool carried = !flat_file->ObjectNames(ObjectClass::kHistoryEntry, 0).empty();
      json entry = json::object();
      entry["when"] = UtcTimestamp();
      entry["who"] = HistoryUserName();
      entry["command"] = kImportCommand;
      entry["options"] = json::array({source});
      entry["version"] = HistoryVersion();
      if (std::string error; !carried && !AppendHistory(*flat_file, std::move(entry), error))
        throw BadInput{"", error};
      if (!std_store->CommitBatch() || !flat_file->CommitBatch())
        throw BadInput{"", "cannot write the store: " + std_store->last_error()};
    }
    // The old files are swapped out under a run's lock: a relocation of the
    // project ends before, and one that waits opens the new files after. An
    // old "STD" that is no store cannot be run on: nothing to wait for.
    {
      ProjectDirLock lock(dir);
      if (!lock.held()) {
        RemoveQuietly(std_stage);
        RemoveQuietly(flat_stage);
        return busy;
      }
      TidyProjectDir(dir);
    }
    OpenStatus status;
    std::shared_ptr<StoreFile> old_store;
    {
      ScopedRunWait scoped(wait);
      old_store = StoreFile::Open(TextOf(std_path), false, &status);
    }
    // Only a store that is not there, or is known to be no store (damaged, a
    // file of the wrong kind), has no run to wait for. One the system failed
    // to open (an I/O error, permissions) may be in use all the same: it is
    // never taken for missing, and the import changes nothing.
    if (status.problem == OpenProblem::kFailed) {
      RemoveQuietly(std_stage);
      RemoveQuietly(flat_stage);
      return Status::Failure(StatusCode::kFailed, source + ": " + status.message +
                                                      "; the project in " + dir +
                                                      " was not replaced, nothing was changed");
    }
    if (status.problem == OpenProblem::kBusy ||
        (old_store &&
         !old_store->BeginBatch(wait, [&dir](long pid) { SayWaitingForRun(dir, pid); }))) {
      RemoveQuietly(std_stage);
      RemoveQuietly(flat_stage);
      return busy;
    }
    // A run that committed and died before placing its outputs is settled
    // while its token is still in the old store.
    if (old_store) WaitForRunsToSettle(dir, wait);
    ProjectDirLock lock(dir);
    if (!lock.held()) {
      RemoveQuietly(std_stage);
      RemoveQuietly(flat_stage);
      return busy;
    }
    // An interrupt now either stops the import before its swap, or waits for
    // the swap to be done.
    InterruptShield shield;
    if (shield.arrived_before()) {
      if (old_store) old_store->RollbackBatch();
      throw BadInput{"", "interrupted"};
    }
    StoreFile::Forget(TextOf(std_path));
    StoreFile::Forget(TextOf(flat_path));
    const Status swapped = ReplaceProjectFiles(dir, std_stage, flat_stage, [&old_store] {
      if (old_store) old_store->RollbackBatch();
      old_store.reset();
    });
    if (old_store) old_store->RollbackBatch();
    if (!swapped.ok && swapped.code != StatusCode::kAfterCommit) throw BadInput{"", swapped.error};
    if (!swapped.ok) return Status::Failure(swapped.code, source + ": " + swapped.error);
  } catch (const BadInput& bad) {
    RemoveQuietly(std_stage);
    RemoveQuietly(flat_stage);
    RemoveMadeDirectories(made);
    return Failure(source, bad);
  }
  return {};
}

}  // namespace

json InterchangeValue(const Value& value) { return WriteValue(value); }

std::string InterchangeNumberText(double number) { return WriteNumber(number).dump(); }

Status ImportProject(const std::string& dir, const std::string& json_text,
                     const std::string& source, double wait_seconds) {
  return ImportProjectWith(
      dir, [&](DocumentBuilder::ObjectTaker take) { return Parse(json_text, std::move(take)); },
      source, wait_seconds);
}

Status ImportProject(const std::string& dir, std::FILE* input, const std::string& source,
                     double wait_seconds) {
  return ImportProjectWith(
      dir, [&](DocumentBuilder::ObjectTaker take) { return Parse(input, std::move(take)); }, source,
      wait_seconds);
}

namespace {

// An open problem of a project file as the result of an export.
Status OpenFailure(const std::string& dir, const OpenStatus& status) {
  switch (status.problem) {
    case OpenProblem::kMissing:
      return Status::Failure(StatusCode::kBadInput, dir + ": no project store here");
    case OpenProblem::kBusy:
      return Status::Failure(StatusCode::kBusy, status.message);
    case OpenProblem::kWrongType:
    case OpenProblem::kDamaged:
      return Status::Failure(StatusCode::kDamaged, status.message);
    case OpenProblem::kNone:
    case OpenProblem::kFailed:
      break;
  }
  return Status::Failure(StatusCode::kFailed, status.message);
}

}  // namespace

Status ExportProject(const std::string& dir, std::string& json_text, bool with_history) {
  json_text.clear();
  return ExportProject(
      dir,
      [&json_text](std::string_view text) {
        json_text.append(text);
        return Status{};
      },
      with_history);
}

Status ExportProject(const std::string& dir, const TextSink& sink, bool with_history) {
  const std::string std_path = TextOf(PathOf(dir) / kStandardBasisStore);
  const std::string flat_path = TextOf(PathOf(dir) / kFlatFileName);
  std::shared_ptr<StoreFile> std_store, flat_file;
  // Both files of one import, never halfway through a swap: opened, then
  // taken again should an import have swapped them in meanwhile (a swap
  // takes a few milliseconds).
  constexpr int kOpenAttempts = 200;
  for (int attempt = 0;; ++attempt) {
    {
      ProjectDirLock lock(dir);
      if (lock.held()) TidyProjectDir(dir);
    }
    OpenStatus status;
    std_store = StoreFile::Open(std_path, false, &status);
    if (!std_store) return OpenFailure(dir, status);
    flat_file = StoreFile::Open(flat_path, false, &status);
    if (!flat_file && status.problem != OpenProblem::kMissing) return OpenFailure(dir, status);
    // One committed state of both: a run commits both files or neither, and
    // cannot commit while this export reads.
    for (StoreFile* store : {std_store.get(), flat_file.get()}) {
      if (store && !store->InBatch() && !store->BeginRead())
        return OpenFailure(
            dir, {store->LastFailureWasBusy() ? OpenProblem::kBusy : OpenProblem::kDamaged,
                  store->LastFailureWasBusy()
                      ? dir + ": the project is busy: another process kept it locked (" +
                            store->last_error() + ")"
                      : store->path() + " is damaged: " + store->last_error()});
    }
    // The marker first: while it is there a swap may be between its renames;
    // once it is gone, a file replaced since the open is no longer at its path.
    const bool swapped = PendingImport(dir) || !std_store->IsStillAtPath() ||
                         (flat_file ? !flat_file->IsStillAtPath() : fs::exists(PathOf(flat_path)));
    if (!swapped) break;
    for (StoreFile* store : {std_store.get(), flat_file.get()})
      if (store) store->EndRead();
    StoreFile::Forget(std_path);
    StoreFile::Forget(flat_path);
    if (attempt + 1 == kOpenAttempts)
      return OpenFailure(
          dir, {OpenProblem::kBusy, dir + ": the project is busy: an import kept replacing it"});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  struct EndReads {
    std::shared_ptr<StoreFile> a, b;
    ~EndReads() {
      if (a) a->EndRead();
      if (b) b->EndRead();
    }
  } end_reads{std_store, flat_file};
  StoreFile* current = std_store.get();
  try {
    // Written a section, a record or an entry at a time, never as one
    // document: the export's memory is one block of text and the largest
    // object.
    DocumentWriter out(sink);
    out.Member("project", json(std_store->Meta("project")));
    out.Member("scenario", json(std_store->Meta("scenario")));
    out.OpenObject("records");
    std::set<std::string> keys;
    for (const auto& [type, name] : std_store->Objects(ObjectClass::kRecord)) {
      const std::string key = TypeKey(type, "records");
      if (!keys.insert(key).second) throw Damaged{Place("records", key) + ": held twice"};
      out.Member(key,
                 WriteFields(*std_store, ObjectClass::kRecord, type, name, Place("records", key)));
    }
    out.Close();
    out.OpenObject("itemsets");
    keys.clear();
    for (const auto& [type, name] : std_store->Objects(ObjectClass::kItemSet)) {
      const std::string key = TypeKey(type, "itemsets");
      if (!keys.insert(key).second) throw Damaged{Place("itemsets", key) + ": held twice"};
      WriteEntries(out, key, *std_store, ObjectClass::kEntry, type, Place("itemsets", key));
    }
    out.Close();
    WriteEntries(out, "areas", *std_store, ObjectClass::kArea, kAreaType, "areas");
    out.OpenObject("objects");
    keys.clear();
    for (const auto& [type, name] : std_store->Objects(ObjectClass::kObject)) {
      if (!keys.insert(name).second) throw Damaged{Place("objects", name) + ": held twice"};
      out.Member(name,
                 WriteFields(*std_store, ObjectClass::kObject, type, name, Place("objects", name)));
    }
    out.Close();
    current = flat_file.get();
    if (flat_file && flat_file->FindObject(ObjectClass::kItemSet, kLocationIndexSet, ""))
      WriteEntries(out, "indexing", *flat_file, ObjectClass::kEntry, kLocationIndexSet, "indexing");
    if (with_history && flat_file) {
      std::vector<json> entries;
      if (std::string error; !ReadHistory(*flat_file, entries, error)) throw Damaged{error};
      if (HistoryWorthExporting(entries)) {
        out.OpenArray("history");
        for (const json& entry : entries) out.Element(entry);
        out.Close();
      }
    }
    out.Finish();
  } catch (const Damaged& damage) {
    return Status::Failure(StatusCode::kDamaged, current->path() + " is damaged: " + damage.what +
                                                     "; it is not exported");
  } catch (const NotWritten& refused) {
    return refused.status;
  }
  return {};
}

bool FieldsOfInterchange(json fields, std::vector<Field>& stored, std::string& error) {
  try {
    stored = ReadFields(fields, "fields");
  } catch (const BadInput& bad) {
    error = bad.place + ": " + bad.what;
    return false;
  }
  return true;
}

Status ReplaceProjectContents(const std::string& dir, const json& document) {
  const std::string std_path = TextOf(PathOf(dir) / kStandardBasisStore);
  const std::string flat_path = TextOf(PathOf(dir) / kFlatFileName);
  const std::shared_ptr<StoreFile> std_store = StoreFile::Open(std_path, false);
  const std::shared_ptr<StoreFile> flat_file = StoreFile::Open(flat_path, true);
  if (!std_store || !flat_file || !std_store->InBatch() || !flat_file->InBatch())
    return Status::Failure(StatusCode::kFailed, dir + ": the project is not open for a run");
  try {
    // Everything but the history goes, and comes back as the document has it.
    for (const ObjectClass cls : {ObjectClass::kRecord, ObjectClass::kItemSet, ObjectClass::kEntry,
                                  ObjectClass::kArea, ObjectClass::kObject}) {
      std::set<int> types;
      for (const auto& object : std_store->Objects(cls)) types.insert(object.first);
      for (const int type : types)
        if (!std_store->DeleteObjects(cls, type)) throw BadInput{"", std_store->last_error()};
    }
    if (!flat_file->DeleteObjects(ObjectClass::kEntry, kLocationIndexSet) ||
        !flat_file->DeleteObjects(ObjectClass::kItemSet, kLocationIndexSet))
      throw BadInput{"", flat_file->last_error()};
    json copy = document;
    copy.erase("history");
    ReadProject(copy, *std_store, *flat_file);
  } catch (const BadInput& bad) {
    return Failure(dir, bad);
  }
  return {};
}

Status ImportObjectDatabase(const std::string& store_path, const std::string& json_text,
                            const std::string& source) {
  std::vector<fs::path> made;
  const fs::path parent =
      PathOf(store_path).has_parent_path() ? PathOf(store_path).parent_path() : fs::path(".");
  made = MakeDirectories(parent);
  // The whole import is one edit of the database: no other edit reads the old
  // store after this one began and writes over what it placed.
  std::optional<CacheDirLock> lock;
  lock.emplace(TextOf(parent), store_path);
  if (!lock->held()) {
    const Status status = lock->status();
    lock.reset();
    RemoveMadeDirectories(made);
    return status;
  }
  RemoveEditLeftovers(store_path);
  try {
    StagedOutput staged("the relocation database");
    if (Status prepared = staged.Prepare(store_path, /*open_file=*/false); !prepared.ok)
      throw BadInput{"", prepared.error};
    const std::string stage = staged.staged_path();
    {
      auto store = StoreFile::CreateFresh(stage);
      if (!store || !store->BeginBatch())
        throw BadInput{"", "cannot create the store " + store_path};
      // Objects are stored as they are read, as the loop below would.
      json document = Parse(json_text, [&](const DocumentBuilder& at, json& object) {
        if (at.Depth() != 3 || !at.ObjectAt(0) || at.Step(0) != "objects" || !at.ObjectAt(1))
          return false;
        const std::string name = at.Step(1);
        const std::string place = Place("objects", name);
        if (store->FindObject(ObjectClass::kObject, 0, name))
          throw BadInput{"objects", "\"" + name + "\" is given twice"};
        Write(*store, ObjectClass::kObject, 0, name, ReadFields(object, place), place);
        return true;
      });
      if (!document.is_object()) throw BadInput{"", "a relocation database file is a JSON object"};
      for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "objects") throw BadInput{it.key(), "unknown section"};
        if (!it.value().is_object()) throw BadInput{"objects", "expected an object by object name"};
        for (auto object = it.value().begin(); object != it.value().end(); ++object) {
          if (Stored(object.value())) continue;
          const std::string place = Place("objects", object.key());
          Write(*store, ObjectClass::kObject, 0, object.key(), ReadFields(object.value(), place),
                place);
        }
      }
      if (!store->CommitBatch())
        throw BadInput{"", "cannot write the store: " + store->last_error()};
    }
    StoreFile::Forget(stage);
    StoreFile::Forget(store_path);
    if (Status placed = staged.Place(); !placed.ok)
      throw BadInput{"", "cannot replace the store " + store_path + ": " + placed.error};
  } catch (const BadInput& bad) {
    lock.reset();
    RemoveMadeDirectories(made);
    return Failure(source, bad);
  }
  return {};
}

Status ExportObjectDatabase(const std::string& store_path, std::string& json_text) {
  OpenStatus status;
  auto store = StoreFile::Open(store_path, false, &status);
  if (!store) {
    if (status.problem == OpenProblem::kMissing)
      return Failure(store_path, {"", "no relocation database here"});
    return OpenFailure(store_path, status);
  }
  try {
    json objects = json::object();
    for (const auto& [type, name] : store->Objects(ObjectClass::kObject)) {
      if (name.rfind(kDatabaseHistoryPrefix, 0) == 0) continue;
      AddOnce(objects, name,
              WriteFields(*store, ObjectClass::kObject, type, name, Place("objects", name)),
              "objects");
    }
    json_text = Dump(json{{"objects", std::move(objects)}});
  } catch (const Damaged& damage) {
    return Status::Failure(StatusCode::kDamaged,
                           store_path + " is damaged: " + damage.what + "; it is not exported");
  }
  return {};
}

}  // namespace zu
