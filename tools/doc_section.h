// A generated section of a Markdown document: the lines between a begin and an
// end marker (HTML comments, which the rendered page does not show) are
// written by a tool, the rest by hand.
#pragma once

#include <optional>
#include <string>

namespace zel_tools {

inline constexpr const char* kGeneratedBegin =
    "<!-- Written from scaling/scaling_tables.cc by `ninja scaling-fields-doc`; "
    "edit the tables there. -->\n";
inline constexpr const char* kGeneratedEnd = "<!-- End of the written tables. -->\n";

// document with its generated section replaced by section; nothing when the
// markers are missing or out of order.
inline std::optional<std::string> WithGeneratedSection(const std::string& document,
                                                       const std::string& section) {
  const std::size_t begin = document.find(kGeneratedBegin);
  if (begin == std::string::npos) return std::nullopt;
  const std::size_t from = begin + std::string(kGeneratedBegin).size();
  const std::size_t end = document.find(kGeneratedEnd, from);
  if (end == std::string::npos) return std::nullopt;
  return document.substr(0, from) + "\n" + section + "\n" + document.substr(end);
}

}  // namespace zel_tools
