/*
 * Packs changes into large byte blocks and decodes them on demand. Add appends a change's bytes to
 * the last block and records where they begin in places_, whose sequence is the list's order.
 * Readers find the bytes through BytesAt and take the texts in the order of kTexts, just as Add
 * wrote them.
 */
#include "pages/change_list.h"

#include <utility>

#include "pages/card_order.h"

namespace zel_api {
namespace {

// Blocks are filled to about this size; a change larger than one has a
// block of its own.
constexpr std::size_t kBlockSize = 1 << 20;

// A change's eight texts, in the order they are packed.
std::string Change::*const kTexts[] = {
    &Change::card,   &Change::set,   &Change::entry,        &Change::field,
    &Change::before, &Change::after, &Change::units_before, &Change::units_after,
};

// Writes seven bits a byte, lowest first, with the high bit set on all but the last byte: 300
// becomes 0xAC 0x02.
void PutLength(std::string& out, std::size_t length) {
  while (length >= 0x80) {
    out += static_cast<char>(0x80 | (length & 0x7F));
    length >>= 7;
  }
  out += static_cast<char>(length);
}

// Leaves at on the first byte after the length, where the text begins.
std::size_t TakeLength(std::string_view bytes, std::size_t& at) {
  std::size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at++]);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return length;
  }
}

}  // namespace

ChangeList::ChangeList(const std::vector<Change>& changes) {
  for (const Change& change : changes) Add(change);
}

void ChangeList::Add(const Change& change) {
  // An upper bound: one byte for entry_change and up to five for each length, enough below 2^35.
  std::size_t size = 1;
  for (auto text : kTexts) size += (change.*text).size() + 5;
  // Compared with the capacity, so appending never makes a block reallocate.
  if (blocks_.empty() || blocks_.back().size() + size > blocks_.back().capacity()) {
    blocks_.emplace_back().reserve(size > kBlockSize ? size : kBlockSize);
  }
  std::string& block = blocks_.back();
  // Taken before anything is appended, while the block's size is still this change's offset.
  places_.push_back((static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | block.size());
  for (auto text : kTexts) {
    PutLength(block, (change.*text).size());
    block += change.*text;
  }
  block += static_cast<char>(change.entry_change);
}

std::string_view ChangeList::BytesAt(std::size_t i) const {
  const std::string& block = blocks_[static_cast<std::size_t>(places_[i] >> 32)];
  // The view runs to the end of the block; the stored lengths tell where the change ends.
  return std::string_view(block).substr(static_cast<std::size_t>(places_[i] & 0xFFFFFFFFu));
}

void ChangeList::Get(std::size_t i, Change& change) const {
  const std::string_view bytes = BytesAt(i);
  std::size_t at = 0;
  for (auto text : kTexts) {
    const std::size_t length = TakeLength(bytes, at);
    (change.*text).assign(bytes.data() + at, length);
    at += length;
  }
  change.entry_change = static_cast<EntryChange>(bytes[at]);
}

Change ChangeList::operator[](std::size_t i) const {
  Change change;
  Get(i, change);
  return change;
}

// The card is packed first, so one length is enough to find it. The view points into the block and
// must not outlive the list.
std::string_view ChangeList::CardAt(std::size_t i) const {
  const std::string_view bytes = BytesAt(i);
  std::size_t at = 0;
  const std::size_t length = TakeLength(bytes, at);
  return bytes.substr(at, length);
}

void ChangeList::OrderByCards(const std::vector<std::string>& order) {
  // Only the places move: the packed changes stay where they are.
  const std::vector<std::size_t> place = CardOrderPlaces(
      size(), [this](std::size_t i) { return CardAt(i); }, order);
  std::vector<std::uint64_t> ordered(places_.size());
  for (std::size_t i = 0; i < places_.size(); ++i) ordered[place[i]] = places_[i];
  places_ = std::move(ordered);
}

std::vector<Change> ChangeList::ToVector() const {
  std::vector<Change> changes;
  changes.reserve(size());
  // The iterator reuses its Change, so each element has to be copied out here.
  for (const Change& change : *this) changes.push_back(change);
  return changes;
}

}  // namespace zel_api
