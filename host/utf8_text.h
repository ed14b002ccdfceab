// UTF-8 for the 8-bit texts of the system (store values, names, logs): the one
// test of what a valid sequence is, and the repair the pages, charts and logs
// share. Valid means shortest form, no surrogate (U+D800..U+DFFF) and nothing
// above U+10FFFF, so a repaired text is valid UTF-8 whatever the store holds.
#pragma once

#include <cstddef>
#include <string>

// Length (2 to 4) of the valid multi-byte UTF-8 sequence starting at text[i],
// or 0 when the bytes there do not form one (ASCII bytes included).
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i);

// The text with valid UTF-8 sequences kept and any other byte read as
// Latin-1: always valid UTF-8.
std::string Latin1FallbackUtf8(const std::string& text);
