// JSON string literals for the 8-bit texts of the system (store values,
// messages), written by hand where a line is built as text rather than
// through a JSON library: the host log's lines. Valid UTF-8 sequences
// (host/utf8_text.h) are kept; any other byte is escaped as \u00XX, its
// Latin-1 reading, so the literal is valid JSON whatever the bytes.
#pragma once

#include <string>

namespace zu {

// The quoted literal of text: '"' and '\' escaped, the control characters
// JSON names (\b \f \n \r \t) by name and the other controls and DEL as \u00XX.
std::string JsonQuote8Bit(const std::string& text);

}  // namespace zu
