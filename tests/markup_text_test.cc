// The one markup escaper of the review page (HTML) and the siting chart (SVG).
#include "host/markup_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MarkupCase {
  std::string text;
  std::string html;
  std::string xml;
};

TEST(MarkupText, EscapesReferencesControlsAndBytes) {
  const std::vector<MarkupCase> cases = {
      {"a & b <c> \"d\" 'e'", "a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39;",
       "a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;"},
      {"</script><!--", "&lt;/script&gt;&lt;!--", "&lt;/script&gt;&lt;!--"},
      {"tab\tlf\ncr\rnul", "tab\tlf\ncr?nul", "tab\tlf\ncr\rnul"},
      {std::string("x\0y\x1F", 4), "x?y?", "x?y?"},
      // Latin-1 bytes and broken sequences become UTF-8 before escaping.
      {"caf\xE9 \xED\xA0\x80", "caf\xC3\xA9 \xC3\xAD\xC2\xA0\xC2\x80",
       "caf\xC3\xA9 \xC3\xAD\xC2\xA0\xC2\x80"},
      {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const MarkupCase& c : cases) {
    EXPECT_EQ(zu::EscapeMarkup(c.text, zu::Markup::kHtml), c.html) << c.text;
    EXPECT_EQ(zu::EscapeMarkup(c.text, zu::Markup::kXml), c.xml) << c.text;
  }
}

}  // namespace
