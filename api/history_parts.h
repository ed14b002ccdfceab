// The parts of a history entry at the grain of what a run changed.
//
// A member that both sides have (a record, an object, an item set, the areas,
// the location index) is kept as what differs in it, not as itself twice:
//   - a record or object: "fields", each field that differs, in after's
//     order then those only before has, as {name: [before, after]}, or, for
//     a field one side lacks, {name: {"added": [position, after]}} or
//     {name: {"removed": [position, before]}} (its position on the side that
//     has it);
//   - a list of entries: "entries", one edit for each entry that differs, is
//     added or removed, each with its "name" and its position on either side
//     that has it ("at_before", "at_after"), and "count_before" and
//     "count_after", the lengths of the list. An entry both sides have gives
//     its "fields" as a record does; one side's entry gives its whole fields
//     there ("before" or "after").
// Where the fields both sides have do not keep their order, the record (or
// entry) is kept whole on both sides; where the entries both sides have do
// not keep their order, every entry from where the sides part ways is
// removed and added. A side that is missing, and a text, are kept whole,
// {"before", "after"}, as older entries keep every part; both forms are read
// and applied.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace zel_api {

// The part at "at" for a member that is before (index_before among its
// siblings) and after (index_after) the run; null where a side lacks it.
nlohmann::ordered_json MemberPart(const nlohmann::ordered_json& at,
                                  const nlohmann::ordered_json& before, long long index_before,
                                  const nlohmann::ordered_json& after, long long index_after);

// Builds the "entries" form of a list of entries as its two sides are read
// in order: pairs of the same name at the same place first, then what is left
// of either side. Holds only the edits and the entries left after the sides
// part ways.
class EntriesDelta {
 public:
  // as_text: each edit is kept as its compact JSON text as soon as it is
  // known (FinishText), not as a tree.
  explicit EntriesDelta(bool as_text = false) : as_text_(as_text) {}
  // The next entry ({"name", "fields"}) of either side.
  void AddBefore(nlohmann::ordered_json entry);
  void AddAfter(nlohmann::ordered_json entry);
  // The part, with "at" and the indexes given; null when the sides are the
  // same.
  nlohmann::ordered_json Finish(const nlohmann::ordered_json& at, long long index_before,
                                long long index_after);
  // Of a delta made as_text: the part as Finish makes it without "entries"
  // (its last member), and the edits' text separated by commas; false when
  // the sides are the same.
  bool FinishText(const nlohmann::ordered_json& at, long long index_before, long long index_after,
                  nlohmann::ordered_json& head, std::string& edits_text);

 private:
  void Pair();
  void Edit(nlohmann::ordered_json edit);
  // The part without its edits; null when the sides are the same.
  nlohmann::ordered_json Close(const nlohmann::ordered_json& at, long long index_before,
                               long long index_after);
  bool as_text_ = false;
  long long edit_count_ = 0;
  std::string edits_text_;
  nlohmann::ordered_json edits_ = nlohmann::ordered_json::array();
  long long paired_ = 0;  // the entries matched in place so far
  bool parted_ = false;   // the sides no longer match in place
  nlohmann::ordered_json rest_before_ = nlohmann::ordered_json::array();
  nlohmann::ordered_json rest_after_ = nlohmann::ordered_json::array();
};

// True for a part kept as what differs ("fields" or "entries").
bool IsDelta(const nlohmann::ordered_json& part);

// Checks that value (the member at the part's place, nullptr when none)
// holds what the side `left` has, then sets it to the side `wanted`. false,
// value unchanged, for a part that is damaged (why says so) and, unless
// force, for a value that does not hold: then expected and now are the first
// such value as the run left it and as it is, each as a member of its own
// kind (a record of that field, a list of that entry), or, null both, why
// says what changed.
bool ApplyDelta(nlohmann::ordered_json* value, const nlohmann::ordered_json& part, const char* left,
                const char* wanted, bool force, nlohmann::ordered_json& expected,
                nlohmann::ordered_json& now, std::string& why);

// What of the member each side of the part shows: the fields and entries the
// delta names, as a record or a list of entries of the interchange file.
void DeltaSides(const nlohmann::ordered_json& part, nlohmann::ordered_json& before,
                nlohmann::ordered_json& after);

}  // namespace zel_api
