// The one UTF-8 check: which byte sequences count as valid, and that the
// Latin-1 repair keeps valid ones and always gives valid UTF-8.
#include "host/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row: the repair of `bytes` must equal `repaired`. Both fields are built from string
// literals, so a row cannot contain a zero byte, because the string would end there.
struct SequenceCase {
  const char* what;
  std::string bytes;
  std::string repaired;  // Latin1FallbackUtf8(bytes)
};

// Each invalid byte becomes its Latin-1 character: 0x80..0xBF -> C2 xx,
// 0xC0..0xFF -> C3 (xx - 0x40).
const std::vector<SequenceCase>& Invalid() {
  // Every offset of a row is tested as a possible start of a sequence, so a new row must have no
  // valid multi-byte sequence in it. The one exception the test knows is a row ending in C3 A9, as
  // the last one does.
  static const std::vector<SequenceCase> cases = {
      {"overlong 2-byte '/'", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"overlong 2-byte NUL", "\xC1\x80", "\xC3\x81\xC2\x80"},
      {"overlong 3-byte NUL", "\xE0\x80\x80", "\xC3\xA0\xC2\x80\xC2\x80"},
      {"overlong 3-byte U+07FF", "\xE0\x9F\xBF", "\xC3\xA0\xC2\x9F\xC2\xBF"},
      {"overlong 4-byte U+FFFF", "\xF0\x8F\xBF\xBF", "\xC3\xB0\xC2\x8F\xC2\xBF\xC2\xBF"},
      {"high surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"low surrogate", "\xED\xBF\xBF", "\xC3\xAD\xC2\xBF\xC2\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
      {"F5 lead", "\xF5\x80\x80\x80", "\xC3\xB5\xC2\x80\xC2\x80\xC2\x80"},
      {"FF byte", "a\xFF", "a\xC3\xBF"},
      {"FE byte", "\xFE", "\xC3\xBE"},
      {"C1 control byte", "\x85", "\xC2\x85"},
      {"lone continuation bytes", "\x80\xBF", "\xC2\x80\xC2\xBF"},
      {"truncated 2-byte at the end", "x\xC3", "x\xC3\x83"},
      {"truncated 3-byte at the end", "\xE2\x82", "\xC3\xA2\xC2\x82"},
      {"truncated 4-byte at the end", "\xF0\x9F\x98", "\xC3\xB0\xC2\x9F\xC2\x98"},
      {"truncated 3-byte in the middle", "\xE2\x82z", "\xC3\xA2\xC2\x82z"},
      {"truncated 4-byte before a valid one", "\xF0\x9F\xC3\xA9", "\xC3\xB0\xC2\x9F\xC3\xA9"},
  };
  return cases;
}

// Here `repaired` repeats `bytes`, since valid text must pass through unchanged. A row that starts
// with a non-ASCII byte must be exactly one sequence, because its length is compared with the
// whole string. Several rows sit right beside a refused range, such as U+0800, U+D7FF and
// U+10FFFF.
const std::vector<SequenceCase>& Valid() {
  static const std::vector<SequenceCase> cases = {
      {"ASCII", "plain, text\t\n", "plain, text\t\n"},
      {"2-byte U+00E9", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"2-byte U+0080", "\xC2\x80", "\xC2\x80"},
      {"3-byte U+20AC", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"3-byte U+0800", "\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"last before surrogates U+D7FF", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"first after surrogates U+E000", "\xEE\x80\x80", "\xEE\x80\x80"},
      {"U+FFFD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"4-byte U+1F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"4-byte U+10000", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  return cases;
}

// A strict decoder written independently of the one under test, so the
// repaired output is checked for validity rather than compared to itself.
bool IsValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    unsigned code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4, code = c & 0x07;
    } else {
      // Continuation bytes and F8..FF end here. F5..F7 still pass as 4-byte leads and are refused
      // by the range check below.
      return false;
    }
    // Must come before the loop, which reads `n` bytes from `i`: E2 82 at the end needs 3 bytes
    // and has 2.
    if (i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((b(i + k) & 0xC0) != 0x80) return false;
      code = code << 6 | (b(i + k) & 0x3F);
    }
    // The smallest code point that needs `n` bytes; anything lower is overlong. E0 9F BF decodes
    // to 0x7FF, below 0x800, so it is refused.
    const unsigned shortest = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (code < shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

TEST(Utf8Text, InvalidSequencesAreReadAsLatin1) {
  for (const SequenceCase& c : Invalid()) {
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      // In the row F0 9F C3 A9, offset 2 starts a valid sequence and gives 2, while offsets 0, 1
      // and 3 give 0.
      EXPECT_EQ(Utf8SequenceLength(c.bytes, i), c.bytes.substr(i) == "\xC3\xA9" ? 2u : 0u)
          << c.what << " at " << i;
    }
    EXPECT_EQ(Latin1FallbackUtf8(c.bytes), c.repaired) << c.what;
    EXPECT_TRUE(IsValidUtf8(Latin1FallbackUtf8(c.bytes))) << c.what;
  }
}

TEST(Utf8Text, ValidSequencesAreKept) {
  for (const SequenceCase& c : Valid()) {
    EXPECT_EQ(Latin1FallbackUtf8(c.bytes), c.repaired) << c.what;
    // Rows starting with ASCII are skipped, as a length of 0 is expected there.
    if (static_cast<unsigned char>(c.bytes[0]) >= 0x80) {
      EXPECT_EQ(Utf8SequenceLength(c.bytes, 0), c.bytes.size()) << c.what;
    }
  }
}

TEST(Utf8Text, EveryByteAloneRepairsToValidUtf8) {
  for (int b = 0; b < 256; ++b) {
    const std::string text(1, static_cast<char>(b));
    EXPECT_TRUE(IsValidUtf8(Latin1FallbackUtf8(text))) << b;
    // Zero holds for ASCII bytes too, so it means that no multi-byte sequence starts here, not
    // that the byte is invalid.
    EXPECT_EQ(Utf8SequenceLength(text, 0), 0u) << b;
  }
}

}  // namespace
