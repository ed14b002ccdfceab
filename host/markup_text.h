// Text for HTML pages and SVG/XML charts: the 8-bit text as UTF-8
// (host/utf8_text.h), the characters markup gives a meaning to written as
// references, and the control characters the format does not allow as '?'.
// HTML keeps tab and line feed; XML keeps carriage return as well and writes
// the apostrophe as "&apos;" (HTML 4 readers do not know that name).
#pragma once

#include <string>

namespace zu {

enum class Markup { kHtml, kXml };

// text for the content or a quoted attribute value of the markup.
std::string EscapeMarkup(const std::string& text, Markup markup);

}  // namespace zu
