// ChangeList: the changes of a run held for its changes file and review page,
// packed a few bytes a value instead of a Change (eight strings) each.
//
// A relocation of a large project lists millions of changes, and its outputs
// need all of them before they write the first (they are in card order, the
// page opens with figures of every change). The list keeps each change's
// texts one after the other in blocks of a fixed size, so it grows without
// copying and holds about what the texts take. Reading a change decodes it
// into a Change; a range-for over the list reuses one Change for every
// element, so that a pass over the list allocates next to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "pages/changes.h"

namespace zel_api {

class ChangeList {
 public:
  ChangeList() = default;
  explicit ChangeList(const std::vector<Change>& changes);

  void Add(const Change& change);
  std::size_t size() const { return places_.size(); }
  bool empty() const { return places_.empty(); }
  // The change at i (in the list's order), decoded into change.
  void Get(std::size_t i, Change& change) const;
  Change operator[](std::size_t i) const;
  // The card of the change at i, without decoding the rest.
  std::string_view CardAt(std::size_t i) const;
  // Puts the changes in card order as OrderByCards does (card_order.h).
  void OrderByCards(const std::vector<std::string>& order);
  std::vector<Change> ToVector() const;

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Change;
    using difference_type = std::ptrdiff_t;
    using pointer = const Change*;
    using reference = const Change&;
    Iterator(const ChangeList* list, std::size_t at) : list_(list), at_(at) { Load(); }
    const Change& operator*() const { return change_; }
    const Change* operator->() const { return &change_; }
    Iterator& operator++() {
      ++at_;
      Load();
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    void Load() {
      if (at_ < list_->size()) list_->Get(at_, change_);
    }
    const ChangeList* list_;
    std::size_t at_;
    Change change_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

 private:
  // Where a change's bytes begin: its block (high 32 bits) and offset.
  std::string_view BytesAt(std::size_t i) const;

  std::vector<std::string> blocks_;
  std::vector<std::uint64_t> places_;
};

}  // namespace zel_api
