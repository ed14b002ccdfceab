/*
 * Makes the text UTF-8 first, then replaces single bytes by reference, by '?' or not at all.
 */
#include "host/markup_text.h"

#include "host/utf8_text.h"

namespace zu {
namespace {

struct Reference {
  char c;
  const char* html;
  const char* xml;
};

constexpr Reference kReferences[] = {
    {'&', "&amp;", "&amp;"},   {'<', "&lt;", "&lt;"},     {'>', "&gt;", "&gt;"},
    {'"', "&quot;", "&quot;"}, {'\'', "&#39;", "&apos;"},
};

// A carriage return therefore becomes '?' in HTML but stays in XML.
bool AllowedControl(char c, Markup markup) {
  return c == '\t' || c == '\n' || (c == '\r' && markup == Markup::kXml);
}

}  // namespace

std::string EscapeMarkup(const std::string& text, Markup markup) {
  std::string out;
  // Going byte by byte is sound: every byte of a multi-byte UTF-8 sequence is 0x80 or above, so it
  // matches neither a reference nor a control.
  for (char c : Latin1FallbackUtf8(text)) {
    const Reference* reference = nullptr;
    for (const Reference& r : kReferences) {
      if (r.c == c) reference = &r;
    }
    if (reference) {
      out += markup == Markup::kHtml ? reference->html : reference->xml;
    } else if (static_cast<unsigned char>(c) < 0x20 && !AllowedControl(c, markup)) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace zu
