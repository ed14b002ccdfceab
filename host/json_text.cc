/*
 * Builds a JSON string literal in one pass over the bytes: a UTF-8 sequence is copied whole, and
 * other bytes are escaped or copied singly.
 */
#include "host/json_text.h"

#include <cstdio>

#include "host/utf8_text.h"

namespace zu {
namespace {

struct NamedEscape {
  char c;
  const char* escape;
};

constexpr NamedEscape kNamedEscapes[] = {
    {'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
    {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"},
};

void AppendEscapedByte(std::string& out, unsigned char c) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
  out += escape;
}

const char* NamedEscapeOf(char c) {
  for (const NamedEscape& named : kNamedEscapes) {
    if (named.c == c) return named.escape;
  }
  return nullptr;
}

}  // namespace

std::string JsonQuote8Bit(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    // Unsigned, since a plain char may be negative and would then fail the 0x80 test.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        AppendEscapedByte(out, c);  // read as Latin-1
        ++i;
      } else {
        out.append(text, i, length);
        i += length;
      }
      continue;
    }
    if (const char* escape = NamedEscapeOf(static_cast<char>(c))) {
      out += escape;
    } else if (c < 0x20 || c == 0x7F) {
      AppendEscapedByte(out, c);
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
  return out;
}

}  // namespace zu
