// Fuzz target: a list's text form, as the store and the relocation database
// give it, and a slot built from any text.
//
// Properties: a text that parses as a list writes back to a text that parses
// to the same list; any list (elements split at NUL bytes of the input) reads
// back from its text form; a slot built from the text keeps to the fixed
// buffers it is read into.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/czu_slot.h"
#include "host/value.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// Reads the slot into buffers as the relocators do: small ones, so that a
// write past their end is seen by the address sanitizer.
void ReadSlot(const CzuSlot& slot) {
  char text[8];
  slot.GetValue(text);
  Require(text[sizeof text - 1] == '\0' || std::string_view(text).size() < sizeof text);
  double number = 0;
  char units[4];
  slot.GetValue(number, units);
  char rows[3][kSlotRowWidth];
  slot.GetListValuesIntoArray(rows, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (auto list = zu::ListFromText(text)) {
    const std::string written = zu::ListToText(*list);
    auto again = zu::ListFromText(written);
    Require(again.has_value() && *again == *list);
  }

  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == '\0') {
      items.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  auto read_back = zu::ListFromText(zu::ListToText(items));
  Require(read_back.has_value() && *read_back == items);

  // The slot sees the text up to its first NUL, as a C string gives it.
  const CzuSlot slot = CzuSlot::FromText(text.c_str());
  ReadSlot(slot);
  if (slot.IsList()) {
    auto parsed = zu::ListFromText(text.c_str());
    Require(parsed.has_value() && slot.value().list == *parsed);
  }
  zu::NumberFromText(text);
  return 0;
}
