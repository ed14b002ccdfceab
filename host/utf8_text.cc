/*
 * One pass copies sequences whose lead and continuation bytes match and re-encodes each other byte
 * as two, so the output can outgrow the reserved size.
 */
#include "host/utf8_text.h"

std::string Latin1FallbackUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes 80 to C1 and F5 to FF cannot start a sequence and get length 0.
    const std::size_t length = c < 0x80                 ? 1
                               : c >= 0xC2 && c <= 0xDF ? 2
                               : c >= 0xE0 && c <= 0xEF ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      // Latin-1 0xE9 becomes 0xC3 0xA9; only this byte is consumed, so the next one is tested as a
      // possible start itself.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    }
  }
  return out;
}
