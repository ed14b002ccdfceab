// The JSON string literal of 8-bit texts: every byte, alone or in a valid
// UTF-8 sequence, gives a literal a JSON reader accepts and reads back as the
// text's UTF-8 form (invalid bytes as their Latin-1 characters).
#include "host/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

// The UTF-8 form of a single byte read as Latin-1, worked out without the
// code under test.
std::string Latin1Character(unsigned char byte) {
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

TEST(JsonText, EveryByteAloneReadsBackAsItsLatin1Character) {
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const std::string literal = zu::JsonQuote8Bit(std::string(1, static_cast<char>(byte)));
    ASSERT_TRUE(nlohmann::json::accept(literal)) << b << ": " << literal;
    EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), Latin1Character(byte)) << b;
    // Only printable ASCII other than '"' and '\' stands for itself.
    const bool plain = byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
    EXPECT_EQ(literal.size() == 3, plain) << b << ": " << literal;
  }
}

TEST(JsonText, ControlsByNameOrNumber) {
  const struct {
    std::string text, literal;
  } cases[] = {
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x1F\x7F", R"("\u001f\u007f")"},
      {"a\"b\\c/", R"("a\"b\\c/")"},
      {"\xF0\x9F\x98\x80\xF4\x90\x80\x80",
       "\"\xF0\x9F\x98\x80\\u00f4\\u0090\\u0080\\u0080\""},  // U+1F600 kept, > U+10FFFF not
  };
  for (const auto& c : cases) EXPECT_EQ(zu::JsonQuote8Bit(c.text), c.literal);
}

}  // namespace
