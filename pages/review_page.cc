/*
 * Turns a run's changes into one HTML page handed out in pieces, and builds a page of the same
 * style from a siting study's JSON. The vector, packed-list and string forms lead to one writer,
 * which asks for the changes three times: to count them, place the cards and find the currency; to
 * sum the money and rank the chart; and to write the rows. The last two passes rest on the places
 * and currency of the first, and the sink gets nothing before the third. The heading's facts are
 * gathered beforehand, from a report, a run's record or stored JSON.
 */
#include "pages/review_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "host/markup_text.h"
#include "host/utf8_text.h"
#include "pages/card_order.h"
#include "pages/change_list.h"
#include "pages/change_terms.h"
#include "pages/page_template.h"
#include "pages/report_summary.h"

namespace zel_api {
namespace {

std::string Utf8(const std::string& text) { return Latin1FallbackUtf8(text); }

// Escapes markup but does not itself call Utf8, so the chart and the money table repair their
// texts with Utf8 first and pass the result here.
std::string Html(const std::string& text) { return zu::EscapeMarkup(text, zu::Markup::kHtml); }

// JSON for a <script> element: "<" only occurs inside strings, where \u003c
// reads the same, so "</script>" and "<!--" cannot occur.
std::string ScriptJson(const nlohmann::ordered_json& value) {
  // Compact output, with non-ASCII text left as it is. The replace handler puts U+FFFD for bytes
  // that are not valid UTF-8, where the default handler would throw in the middle of making a
  // page.
  const std::string text =
      value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string out;
  // A little headroom, because each "<" grows from one byte to six.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// A text as ScriptJson writes it inside the page's data: its UTF-8 repaired
// as Utf8 does, JSON's escapes and "<" as \u003c. The page has one such
// string per value it lists, so it is appended in place, without a tree.
void AppendScriptString(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up either begin a valid UTF-8 sequence, which is copied whole, or stand
    // alone as one Latin-1 character. A length of 0 marks the second case.
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text, i);
      if (length > 0) {
        out.append(text, i, length);
        i += length;
      } else {
        // Latin-1 codes equal Unicode code points, so the byte becomes a two-byte sequence: 0xE9
        // gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9, which is "é". Only this byte is consumed,
        // so the next one is examined afresh.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
        ++i;
      }
      continue;
    }
    // Advanced before the switch, so that the cases below need only append; c still holds the
    // byte.
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '<':
        out += "\\u003c";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Strips blanks, tabs and line ends from both sides. A text of nothing else returns early; after
// that check the search from the end is sure to find a character.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// True only when the whole trimmed text is one finite number: "12 kg", "1,234", "inf" and an empty
// text are all refused. Value may be written even on false (12 for "12 kg"), so use it only on
// true.
bool ParseNumber(const std::string& text, double& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  // from_chars takes a leading minus but no leading plus, so the plus is stepped over. It also
  // ignores the locale, so the decimal mark is a point everywhere.
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && std::isfinite(value);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Takes a ratio, not a percentage: 0.125 gives "+12.5 %", and -0.5 gives "50.0 %" behind a true
// minus sign (U+2212). The sign comes from the unrounded value, so 0.0001 reads "+0.0 %", while
// exactly 0 has no sign.
std::string PercentText(double relative) {
  const double percent = relative * 100;
  return std::string(percent > 0   ? "+"
                     : percent < 0 ? "\u2212"
                                   : "") +
         Fixed(std::fabs(percent), 1) + " %";
}

// Appends one term and its description to an open <dl>. The value and the fallback text are
// escaped here, but name goes in as it is and must already be valid markup.
void Fact(std::string& html, const char* name, const std::string& value,
          const char* unknown = "not known") {
  html += "<dt>" + std::string(name) + "</dt><dd>";
  html += value.empty() ? "<span class=\"unknown\">" + Html(unknown) + "</span>" : Html(value);
  html += "</dd>\n";
}

// The largest relative changes of money and quantities as bars, largest
// first. Drawn as a list laid out by the style sheet rather than a picture of
// fixed width, so that on a narrow screen the label goes above its bar and
// neither is cut; each bar's title tells the values.
class ChangeChart {
 public:
  // Keeps a change while it is among the largest seen so far.
  void Add(std::size_t index, const Change& change, const ChangeTerms& term) {
    // Changes without a meaningful ratio are left out: values that cannot be compared, a rise from
    // 0, which has no finite ratio, and no change at all. Markup relies on this, as it divides by
    // the largest ratio.
    if (!term.comparable || term.from_zero || term.relative == 0) return;
    // Ranks by size whatever the sign. Equal sizes go by index, the earlier change first, so the
    // same changes give the same chart each time.
    const auto larger = [](const Bar& a, const Bar& b) {
      return std::fabs(a.relative) > std::fabs(b.relative) ||
             (std::fabs(a.relative) == std::fabs(b.relative) && a.index < b.index);
    };
    Bar bar{term.relative, index, change, term};
    // Once the list is full, a change that does not beat its last bar cannot enter, so the search
    // and the insertion are spared.
    if (bars_.size() == kBars && !larger(bar, bars_.back())) return;
    // upper_bound finds the place that keeps the list sorted. std::move is only a cast here, so
    // bar is still whole while it is searched for, in whatever order the arguments are evaluated.
    // The list may reach kBars + 1 for a moment before its smallest bar is dropped.
    bars_.insert(std::upper_bound(bars_.begin(), bars_.end(), bar, larger), std::move(bar));
    if (bars_.size() > kBars) bars_.pop_back();
  }
  std::string Markup() const;

 private:
  static constexpr std::size_t kBars = 20;
  // Holds its own Change and ChangeTerms, because Add gets references that need not outlive the
  // call, while the bars are drawn after the whole pass. The ratio and the index are the sorting
  // key.
  struct Bar {
    double relative;
    std::size_t index;
    Change change;
    ChangeTerms term;
  };
  std::vector<Bar> bars_;  // largest first
};

// Draws the bars in their stored order, so it is meant to be called after the last Add. With no
// bars it returns a sentence in place of the list.
std::string ChangeChart::Markup() const {
  if (bars_.empty())
    return "<p class=\"unknown\">No number changed relative to a value before.</p>\n";
  const std::size_t count = bars_.size();
  // The list is sorted, so the first bar has the largest size, and it is not 0 because Add refuses
  // such changes.
  const double largest = std::fabs(bars_.front().relative);
  std::string html = "<h2 id=\"chart-title\">The " + std::to_string(count) +
                     " largest relative changes</h2>\n<ol class=\"bars\" "
                     "aria-labelledby=\"chart-title\">\n";
  for (const Bar& bar : bars_) {
    const Change& change = bar.change;
    const ChangeTerms& term = bar.term;
    // The card, the entry if there is one, and the field's label, joined by middle dots. The text
    // is repaired here and escaped where it goes into the markup, once for the title and once for
    // the name.
    const std::string label =
        Utf8(change.card + (change.entry.empty() ? "" : " \u00b7 " + change.entry) + " \u00b7 " +
             term.label);
    const bool up = bar.relative > 0;
    const std::string value = PercentText(bar.relative);
    // A converted amount shows the text as it was recorded and then the amount the ratio was
    // worked out from; otherwise the bar would seem not to match its two values.
    const std::string before =
        term.converted
            ? change.before + " (" + Fixed(term.before_in_after, 2) + " at the run's rate)"
            : change.before;
    // Width in percent of the largest bar, at least 0.5 so that a small change stays visible. With
    // a largest ratio of 2.0, a ratio of -0.5 gives 25, while 0.004 would give 0.2 and is raised
    // to 0.5.
    const double length = std::max(0.5, 100 * std::fabs(bar.relative) / largest);
    html +=
        std::string("<li class=\"bar ") + (up ? "up" : "down") + "\" title=\"" +
        Html(label + ": " + Utf8(before) + " \u2192 " + Utf8(change.after) + " (" + value + ")") +
        "\"><span class=\"name\">" + Html(label) +
        "</span><span class=\"track\"><span class=\"fill\" style=\"width:" + Fixed(length, 1) +
        "%\"></span></span><span class=\"value\">" + value + "</span></li>\n";
  }
  return html + "</ol>\n";
}

// The money amounts of each card (not money rates, which do not add up),
// after minus before in the new currency, in the order of the cards; each
// card's relative change also as a bar, so that where the money moved reads
// at a glance.
class MoneyByCard {
 public:
  // Gives each card a slot in all three vectors, starting at 0. The number of cards must be final
  // by now, since Add indexes the slots without growing them.
  explicit MoneyByCard(std::size_t cards) : before_(cards), after_(cards), counted_(cards) {}
  // A change of the card at (its place in the page's cards).
  void Add(std::size_t at, const ChangeTerms& term) {
    if (term.kind != FieldKind::kMoney || !term.comparable) return;
    // Both sums are in the new currency, so they can be subtracted. Adding the recorded amount
    // instead would mix currencies whenever the run changed them.
    before_[at] += term.before_in_after;
    after_[at] += term.after_value;
    ++counted_[at];
  }
  std::string Markup(const std::vector<std::string>& cards, const RunCurrency& run) const;

 private:
  // Parallel to each other and to the list of card names that Markup is given: the same index
  // means the same card in all of them.
  std::vector<double> before_, after_;
  std::vector<int> counted_;
};

// The cards must be the list this object was sized for, in the same order. The first loop finds
// the scale of the bars and the second writes the rows, as the scale has to be known before the
// first row.
std::string MoneyByCard::Markup(const std::vector<std::string>& cards,
                                const RunCurrency& run) const {
  const std::vector<double>& before = before_;
  const std::vector<double>& after = after_;
  const std::vector<int>& counted = counted_;
  // Bars are drawn to the largest relative change of a card.
  double largest = 0;
  for (std::size_t at = 0; at < cards.size(); ++at) {
    // A card whose sum before is 0 has no ratio. It takes no part in the scale, and its row reads
    // "from 0".
    if (counted[at] && before[at] != 0)
      largest = std::max(largest, std::fabs((after[at] - before[at]) / before[at]));
  }
  const std::string currency = run.after.empty() ? "the project's currency" : run.after;
  std::string rows;
  for (std::size_t at = 0; at < cards.size(); ++at) {
    // A card with no comparable amount gets no row, which differs from a card whose amounts add up
    // to no change: that one is listed with 0.00.
    if (!counted[at]) continue;
    const double change = after[at] - before[at];
    const char* direction = change > 0 ? " up" : change < 0 ? " down" : "";
    std::string relative = "<td class=\"share\"><span class=\"unknown\">from 0</span></td>";
    if (before[at] != 0) {
      // Dividing by the size of the sum keeps the sign of the change even when the sum before is
      // negative: from -200 to -100 is a change of +100 and a ratio of +0.5.
      const double ratio = change / std::fabs(before[at]);
      // Scaled so that the largest ratio gives 50 %: with a largest of 0.4, a ratio of 0.1 gives
      // 12.5. The minimum of 0.5 is for real changes; a ratio of exactly 0 is drawn with width 0
      // below.
      const double length = largest > 0 ? std::max(0.5, 50 * std::fabs(ratio) / largest) : 0;
      relative = std::string("<td class=\"share") + direction +
                 "\"><span class=\"split\"><span class=\"fill\" style=\"width:" +
                 Fixed(ratio == 0 ? 0 : length, 1) + "%\"></span></span><span class=\"value\">" +
                 PercentText(ratio) + "</span></td>";
    }
    // The change and its bar first: on a narrow screen they are what shows.
    rows += "<tr><th scope=\"row\">" + Html(Utf8(cards[at])) + "</th><td class=\"num" + direction +
            "\">" + (change > 0 ? "+" : "") + Fixed(change, 2) + "</td>" + relative +
            "<td class=\"num\">" + Fixed(before[at], 2) + "</td><td class=\"num\">" +
            Fixed(after[at], 2) + "</td><td class=\"num\">" + std::to_string(counted[at]) +
            "</td></tr>\n";
  }
  // With no money to show, the whole section goes, heading and note included, so the caller can
  // append the result without a check.
  if (rows.empty()) return "";
  return "<section id=\"money-by-card\" aria-labelledby=\"money-title\"><h2 id=\"money-title\">"
         "Money change per card, in " +
         Html(currency) +
         "</h2>\n<div class=\"scroll\"><table><thead><tr><th scope=\"col\">Card</th><th "
         "scope=\"col\" class=\"num\">Change</th><th scope=\"col\">Relative</th><th "
         "scope=\"col\" class=\"num\">Before</th><th scope=\"col\" class=\"num\">After</th><th "
         "scope=\"col\" class=\"num\">Amounts</th></tr></thead>\n<tbody>\n" +
         rows +
         "</tbody></table></div>\n<p class=\"note\">Sums of the money amounts whose values are "
         "known on both sides, before converted at the run's rate; rates per unit (per CY, per "
         "hour) are left out, as they do not add up.</p></section>\n";
}

// The card's place (from 1) among the page's cards; 0 for a card not among them.
int CardPlace(const std::map<std::string, int>& listed, const std::string& card) {
  // Looks the card up without adding it, which operator[] would do. Places start at 1 so that 0 is
  // free to mean none; callers subtract 1 to get an index.
  const auto found = listed.find(card);
  return found == listed.end() ? 0 : found->second;
}

// Everything from the doctype to the opened body. The caller closes body and html. The title is
// escaped here, so it is passed as plain text.
std::string PageHead(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         // Nothing is fetched: the page is whole as it stands on disk.
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n"
         "<title>" +
         Html(title) + "</title>\n<style>\n" + kPageStyle + "</style>\n</head>\n<body>\n";
}

}  // namespace

// From "80" to "100" gives 0.25, and from "-50" to "-25" gives 0.5, as the divisor is the size of
// the old value. Two zeros count as no change: a ratio of 0 with *from_zero false. When false is
// returned, neither output is written.
bool RelativeChange(const std::string& before, const std::string& after, double* relative,
                    bool* from_zero) {
  double old_value = 0, new_value = 0;
  if (!ParseNumber(before, old_value) || !ParseNumber(after, new_value)) return false;
  *from_zero = old_value == 0 && new_value != 0;
  *relative = old_value == 0 ? 0 : (new_value - old_value) / std::fabs(old_value);
  return true;
}

void ReadReportHeader(const std::string& report, ReviewHeader& header) {
  std::stringstream stream(report);
  ReadReportFacts(stream, header);
  // Factors that the header already has are kept; the report's are a fallback.
  if (header.factors.empty()) header.factors = ReportFactors(report);
}

// Reads the stream to its end and takes the first line that matches each fact, replacing what the
// header held. A fact with no matching line keeps its earlier value.
void ReadReportFacts(std::istream& stream, ReviewHeader& header) {
  // Static, so the patterns are compiled once. The lazy group followed by \s*$ leaves blanks at
  // the end, and the \r of a Windows line end, out of the value.
  static const std::regex kFact(R"(^\s*(Project Name|Scenario Name|Date)\s*\|\s*(.*?)\s*$)");
  // "Plant Location NORTH - ZEL Code | 12" gives the name NORTH and the code 12, stored below as
  // "NORTH (12)". The name group is greedy, so a name may itself contain " - ".
  static const std::regex kLocation(
      R"(^\s*(Plant|Engineering) Location (.*) - ZEL Code \|\s*(.*?)\s*$)");
  std::string line;
  bool project = false, scenario = false, date = false, plant = false, engineering = false;
  while (std::getline(stream, line)) {
    std::smatch match;
    if (std::regex_match(line, match, kFact)) {
      const std::string name = match[1];
      // Flags, rather than a test for an empty value, decide what was seen: a first line with
      // nothing after the bar still counts, and a later line of the same name does not replace it.
      bool& seen = name == "Project Name" ? project : name == "Scenario Name" ? scenario : date;
      std::string& value = name == "Project Name"    ? header.project
                           : name == "Scenario Name" ? header.scenario
                                                     : header.date;
      if (!seen) value = match[2];
      seen = true;
    } else if (std::regex_match(line, match, kLocation)) {
      const bool is_plant = match[1] == "Plant";
      bool& seen = is_plant ? plant : engineering;
      std::string& value = is_plant ? header.new_plant : header.new_engineering;
      if (!seen) value = Trim(match[2]) + " (" + match[3].str() + ")";
      seen = true;
    }
  }
}

void TakeReportedHeader(const ReportedOpening& opening,
                        const std::vector<std::pair<std::string, std::string>>& factors,
                        ReviewHeader& header) {
  // A seen opening replaces all five texts, even with empty ones. Without one they stay as they
  // were, while the factors are still considered on their own.
  if (opening.seen) {
    header.project = opening.project;
    header.scenario = opening.scenario;
    header.date = opening.date;
    header.new_plant = opening.new_plant;
    header.new_engineering = opening.new_engineering;
  }
  if (header.factors.empty()) header.factors = factors;
}

namespace {

// The header's texts by their names in the JSON.
struct HeaderText {
  const char* name;
  std::string ReviewHeader::*text;
};
// These keys are in the JSON of past runs as well: if a key is renamed here, the text stored under
// the old one is no longer found and the header keeps its default. A new text member needs one row
// here to be both written and read.
constexpr HeaderText kHeaderTexts[] = {
    {"title", &ReviewHeader::title},
    {"project", &ReviewHeader::project},
    {"scenario", &ReviewHeader::scenario},
    {"date", &ReviewHeader::date},
    {"present_plant", &ReviewHeader::present_plant},
    {"present_engineering", &ReviewHeader::present_engineering},
    {"new_plant", &ReviewHeader::new_plant},
    {"new_engineering", &ReviewHeader::new_engineering},
    {"project_factor", &ReviewHeader::project_factor},
    {"source", &ReviewHeader::source},
    {"unknown_note", &ReviewHeader::unknown_note},
};

}  // namespace

// The ordered type keeps the keys in the order in which they are set here.
nlohmann::ordered_json ReviewHeaderJson(const ReviewHeader& header) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const HeaderText& known : kHeaderTexts) json[known.name] = header.*known.text;
  json["factors"] = nlohmann::ordered_json::array();
  // Two strings in braces make a JSON array such as ["name", "value"], not an object;
  // ReviewHeaderOf expects just that shape of two strings.
  for (const auto& [name, value] : header.factors) json["factors"].push_back({name, value});
  json["warnings_known"] = header.warnings_known;
  json["warnings"] = header.warnings;
  json["dry_run"] = header.dry_run;
  return json;
}

// Each value is checked for its type before it is taken, so a missing or mistyped one leaves the
// default and does not throw. JSON that is not an object gives a fresh header.
ReviewHeader ReviewHeaderOf(const nlohmann::ordered_json& json) {
  ReviewHeader header;
  if (!json.is_object()) return header;
  for (const HeaderText& known : kHeaderTexts) {
    const auto found = json.find(known.name);
    if (found != json.end() && found->is_string()) header.*known.text = found->get<std::string>();
  }
  if (const auto factors = json.find("factors"); factors != json.end() && factors->is_array()) {
    for (const auto& pair : *factors) {
      // A malformed pair is skipped by itself; the pairs around it are still taken.
      if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
        header.factors.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  if (const auto known = json.find("warnings_known"); known != json.end() && known->is_boolean())
    header.warnings_known = known->get<bool>();
  if (const auto warnings = json.find("warnings"); warnings != json.end() && warnings->is_array()) {
    for (const auto& warning : *warnings)
      if (warning.is_string()) header.warnings.push_back(warning.get<std::string>());
  }
  if (const auto dry = json.find("dry_run"); dry != json.end() && dry->is_boolean())
    header.dry_run = dry->get<bool>();
  return header;
}

// Counts the sections in the report's text, then orders the cards just as the overloads that are
// given the counts do.
std::vector<std::string> ReviewCardOrder(const std::vector<Change>& changes,
                                         const std::string& report) {
  return CardOrder(changes, CountReportSections(report));
}

std::vector<std::string> ReviewCardOrder(const std::vector<Change>& changes,
                                         const std::vector<SectionCount>& sections) {
  return CardOrder(changes, sections);
}

// The result of WriteReviewPage can be ignored here: this sink accepts every piece, and a pass
// over a vector in memory reports no failure.
std::string RenderReviewPage(const ReviewHeader& header, const std::vector<Change>& changes,
                             const std::vector<std::string>& card_order) {
  std::string page;
  WriteReviewPage(header, changes, card_order, [&page](std::string_view piece) {
    page += piece;
    return true;
  });
  return page;
}

// Wraps the vector as a source that can be read again from the start. The lambda holds a
// reference, which is enough because the writer is done with it before it returns.
bool WriteReviewPage(const ReviewHeader& header, const std::vector<Change>& changes,
                     const std::vector<std::string>& card_order,
                     const std::function<bool(std::string_view piece)>& sink) {
  return WriteReviewPage(
      header,
      [&changes](const std::function<void(const Change&)>& each) {
        for (const Change& change : changes) each(change);
        return true;
      },
      card_order, sink);
}

std::vector<std::string> ReviewCardOrder(const ChangeList& changes,
                                         const std::vector<SectionCount>& sections) {
  return CardOrder(changes, sections);
}

// The same wrapping for a packed list, whose changes are iterated anew in each pass.
bool WriteReviewPage(const ReviewHeader& header, const ChangeList& changes,
                     const std::vector<std::string>& card_order,
                     const std::function<bool(std::string_view piece)>& sink) {
  return WriteReviewPage(
      header,
      [&changes](const std::function<void(const Change&)>& each) {
        for (const Change& change : changes) each(change);
        return true;
      },
      card_order, sink);
}

// False when a pass fails or the sink refuses a piece. If that happens in the third pass, the sink
// may already have taken pieces, so the caller must then treat what it received as incomplete.
bool WriteReviewPage(const ReviewHeader& header, const ChangePasses& changes,
                     const std::vector<std::string>& card_order,
                     const std::function<bool(std::string_view piece)>& sink) {
  // The size from which a piece is handed over, not an upper limit. It is checked between rows, so
  // a piece can exceed it by a row, or by more when the page's head is long.
  constexpr std::size_t kPiece = 256 * 1024;
  // The page is made in three passes over the changes, so that none of them
  // need be held: what the heading counts, then the money and the chart of
  // the glance, then the rows.
  std::map<std::string, int> listed;
  std::vector<std::string> first_order;
  std::size_t count = 0;
  RunCurrencyTally currency;
  if (!changes([&](const Change& change) {
        ++count;
        // Place 0 means that the card is known but not yet placed. emplace succeeds for a card's
        // first change only, which keeps first_order free of duplicates.
        if (listed.emplace(change.card, 0).second) first_order.push_back(change.card);
        currency.Add(change);
      }))
    return false;
  // The cards that have changes, in card_order, then in their first order.
  std::vector<std::string> cards;
  // Gives the card the next place, from 1. Names without changes and names already placed are
  // passed over: with changes on B and C and a card_order of A, B, B, the places are B = 1 and
  // then, from first_order, C = 2.
  auto take = [&](const std::string& card) {
    auto found = listed.find(card);
    if (found == listed.end() || found->second) return;
    cards.push_back(card);
    found->second = static_cast<int>(cards.size());
  };
  for (const std::string& card : card_order) take(card);
  for (const std::string& card : first_order) take(card);
  first_order.clear();

  using nlohmann::ordered_json;
  ordered_json card_names = ordered_json::array();
  for (const std::string& card : cards) card_names.push_back(Utf8(card));
  // The tally is complete only after a full pass, and TermsOf needs its result to convert amounts;
  // that is why the money and the chart wait for a second pass.
  const RunCurrency run = currency.Of();
  MoneyByCard money(cards.size());
  ChangeChart chart;
  std::size_t index = 0;
  if (!changes([&](const Change& change) {
        const ChangeTerms term = TermsOf(change, run);
        // A card the first pass did not see has no place: a source that
        // changed between passes fails the pass (ChangesFile), so such a page
        // is never written.
        if (const int at = CardPlace(listed, change.card))
          money.Add(static_cast<std::size_t>(at - 1), term);
        // The index is the change's position in the pass and settles ties in the chart. It is
        // counted even for changes that the chart refuses.
        chart.Add(index++, change, term);
      }))
    return false;
  std::string heading = header.title;
  if (header.dry_run) heading += " (dry run)";
  if (!header.project.empty()) {
    heading += ": " + header.project;
    if (!header.scenario.empty()) heading += " (" + header.scenario + ")";
  }
  std::string html = PageHead(heading);
  html += "<header class=\"page\">\n<h1>" + Html(heading) + "</h1>\n";
  if (header.dry_run) {
    html +=
        "<p class=\"dry-run\" role=\"note\">Dry run: nothing was changed. The project was "
        "left as it was; these are the changes a real run would make.</p>\n";
  }
  html += "<dl class=\"facts\">\n";
  Fact(html, "Project", header.project);
  Fact(html, "Scenario", header.scenario);
  Fact(html, "Date", header.date);
  Fact(html, "Present plant location", header.present_plant);
  // The project records its plant location only (its country symbol).
  Fact(html, "Present engineering location", header.present_engineering,
       "not recorded in the project");
  Fact(html, "New plant location", header.new_plant);
  Fact(html, "New engineering location", header.new_engineering);
  std::string factors;
  for (const auto& [name, value] : header.factors) {
    factors += (factors.empty() ? "" : ", ") + name + " " + value;
  }
  Fact(html, "Factors", factors);
  // Shown once a run can tell it; until then the page says nothing of it.
  if (!header.project_factor.empty()) {
    html += "<dt>Project location factor</dt><dd>" + Html(header.project_factor) + "</dd>\n";
  }
  // Shown when the old currency is known and differs from the new one; with a single currency
  // there is no conversion to explain.
  if (!run.before.empty() && run.before != run.after) {
    html += "<dt>Currency</dt><dd>" + Html(run.before) + " \u2192 " + Html(run.after) +
            " at the run's rate, 1 " + Html(run.before) + " = " + Fixed(run.rate, 4) + " " +
            Html(run.after) +
            " (ConvRatePLCUperILCU): money before the run is compared converted at it</dd>\n";
  }
  html += "<dt>Warnings</dt><dd>";
  // Not knowing the warnings and knowing that there were none are told apart, so a source that
  // records no warnings does not read as a run without any.
  if (!header.warnings_known) {
    html += "<span class=\"unknown\">not known: the files given do not record them</span>";
  } else if (header.warnings.empty()) {
    html += "none";
  } else {
    html += "<ul class=\"warnings\">";
    for (const std::string& warning : header.warnings) html += "<li>" + Html(warning) + "</li>";
    html += "</ul>";
  }
  html += "</dd>\n";
  Fact(html, "Made from", header.source);
  html += "<dt>Changed values</dt><dd>" + std::to_string(count) + " in " +
          std::to_string(cards.size()) + (cards.size() == 1 ? " card" : " cards") + "</dd>\n";
  html += "</dl>\n";
  if (!header.unknown_note.empty()) {
    html += "<p class=\"unknown\">" + Html(header.unknown_note) + "</p>\n";
  }
  html += "</header>\n";
  // What the money did comes first, then the largest changes; the controls
  // and every value follow.
  html += "<div class=\"glance\">\n" + money.Markup(cards, run);
  html += "<figure id=\"chart\">\n" + chart.Markup() +
          "<figcaption>Relative change (after \u2212 before) / |before| of money (before "
          "converted into the new currency at the run's rate) and of quantities in the same "
          "units on both sides; codes, texts, dates and wire sizes are not ranked. Red rose, green "
          "fell. The tables list every value.</figcaption>"
          "\n</figure>\n</div>\n";
  html +=
      "<div class=\"controls\" role=\"search\">\n"
      "<label class=\"search\">Search <input id=\"search\" type=\"search\" "
      "placeholder=\"set, entry, field, label or value\" autocomplete=\"off\"></label>\n"
      "<label>Card <select id=\"card\"><option value=\"\">All cards</option></select></label>\n"
      "<label><input id=\"numbers\" type=\"checkbox\"> Only numbers</label>\n"
      "<label>Changed by at least <input id=\"percent\" type=\"number\" min=\"0\" step=\"any\" "
      "inputmode=\"decimal\"> %</label>\n"
      "<span id=\"shown\" role=\"status\" aria-live=\"polite\"></span>\n</div>\n";
  html += "<main>\n";
  html +=
      "<p class=\"unknown keys\">Keys: <kbd>/</kbd> goes to the search box, <kbd>Enter</kbd> "
      "applies it at once, <kbd>Esc</kbd> clears it; a column heading sorts every table by "
      "that column (again: the other way). Long tables show their rows a page at a "
      "time; a printout has them all. \u201cCopy as CSV\u201d copies a card's rows shown, as "
      "the changes file writes them.</p>\n";
  html +=
      "<noscript><p>The tables of changed values need JavaScript.</p></noscript>\n"
      "<div id=\"sections\"></div>\n</main>\n";
  // The page's data, {"cards": [...], "csv_heading": "...", "rows": [...]}, is
  // written a row at a time into the page: a tree of every row would take
  // some times the page's size.
  html += "<script type=\"application/json\" id=\"review-data\">{\"cards\":";
  html += ScriptJson(card_names);
  html += ",\"csv_heading\":";
  html += ScriptJson(kChangesCsvHeading);
  html += ",\"rows\":[";
  // Remembers a refusal by the sink across the callbacks, whose void return cannot stop a pass.
  bool sunk = true;
  bool first = true;
  const bool read = changes([&](const Change& change) {
    // After a refusal the rest of the pass still runs, but does no work for each change.
    if (!sunk) return;
    const ChangeTerms term = TermsOf(change, run);
    const int entry_change = change.entry_change == EntryChange::kAdded     ? 1
                             : change.entry_change == EntryChange::kRemoved ? 2
                                                                            : 0;
    // A record or item set is named by its card, not by its type code.
    const bool type_code =
        !change.set.empty() && change.set.find_first_not_of("0123456789") == std::string::npos;
    // The comma goes before each row but the first, so that no trailing comma is left to make the
    // JSON invalid.
    if (!first) html += ',';
    first = false;
    // Handed over before the new row is begun. A piece may end right after a comma, as pieces have
    // meaning only when joined in order.
    if (html.size() >= kPiece) {
      sunk = sink(html);
      html.clear();
      if (!sunk) return;
    }
    // The row as ScriptJson would write its array: [card, set, entry, field,
    // before, after, units before, units after, entry change, comparable,
    // relative change or null, label, kind, money before in the new
    // currency, the row as CSV], appended in place without a tree.
    html += '[';
    // Places count from 1 and the "cards" array from 0, hence the 1 taken off.
    html += std::to_string(CardPlace(listed, change.card) - 1);
    // Pointers, so that the seven texts are not copied for each row. A reader of the data tells
    // the values by position, so their order is part of the format.
    for (const std::string* text :
         {&(type_code ? change.card : change.set), &change.entry, &change.field, &change.before,
          &change.after, &change.units_before, &change.units_after}) {
      html += ',';
      AppendScriptString(html, *text);
    }
    html += ',';
    html += std::to_string(entry_change);
    html += term.comparable ? ",1," : ",0,";
    // A rise from 0 is written as null although it is comparable, so it differs from a true ratio
    // of 0. The library's number output is used because it reads back to the same double, which a
    // fixed number of decimals would not ensure.
    html += term.comparable && !term.from_zero ? ordered_json(term.relative).dump() : "null";
    html += ',';
    AppendScriptString(html, term.label);
    html += ',';
    AppendScriptString(html, FieldKindName(term.kind));
    html += ',';
    // Chosen by IsMoneyKind, not by the kMoney test with which MoneyByCard picks its sums. For
    // other values an empty string holds the position, so the row keeps its length.
    AppendScriptString(html, term.comparable && IsMoneyKind(term.kind)
                                 ? Fixed(term.before_in_after, 2)
                                 : std::string());
    html += ',';
    AppendScriptString(html, ChangeCsvLine(change, term));
    html += ']';
  });
  // Both are needed: the source may fail while the sink is content, and a pass can end normally
  // after the sink has refused.
  if (!read || !sunk) return false;
  // Closes the rows array and the object that were opened by hand before the pass.
  html += "]}</script>\n<script>\n";
  html += kReviewScript;
  html += "</script>\n</body>\n</html>\n";
  // What is left since the last piece; a small page is handed over whole in this one call.
  return sink(html);
}

// Builds the page in memory and returns it whole. JSON that cannot be parsed still gives a page,
// with its facts unknown and an empty object as its data.
std::string RenderSitingPage(const std::string& study_json, const std::string& chart_svg) {
  using nlohmann::ordered_json;
  // With exceptions off, a parse error gives a discarded value, for which is_object() is false;
  // the checks below rest on that.
  const ordered_json study = ordered_json::parse(study_json, nullptr, /*allow_exceptions=*/false);
  // An empty text stands for a missing key or a value that is not a string, and Fact then shows it
  // as not known. contains comes before the index because operator[] on a const object requires
  // the key to exist.
  auto text = [&](const char* key) {
    return study.is_object() && study.contains(key) && study[key].is_string()
               ? study[key].get<std::string>()
               : std::string();
  };
  // Starts as the bare code and becomes "NAME (CODE)" when a row marked present gives the name.
  std::string present = text("present_code");
  if (study.is_object() && study.contains("locations")) {
    for (const ordered_json& row : study["locations"]) {
      if (row.value("present", false)) present = row.value("name", "") + " (" + present + ")";
    }
  }
  const std::string heading = "Siting study: " + text("project") + " (" + text("scenario") + ")";
  std::string html = PageHead(heading);
  html += "<header class=\"page\">\n<h1>" + Html(heading) + "</h1>\n<dl class=\"facts\">\n";
  Fact(html, "Project", text("project"));
  Fact(html, "Scenario", text("scenario"));
  Fact(html, "Country base", text("country_base"));
  Fact(html, "Present location", present);
  // An empty code is a case of its own here, worded as each row's plant location, so Fact's "not
  // known" does not appear.
  const std::string engineering = text("engineering_code");
  Fact(html, "Engineering location",
       engineering.empty() ? "each row's plant location" : "ZEL code " + engineering);
  Fact(html, "Bulk-material units", text("units"));
  Fact(html, "Sorted by", text("sort"));
  html += "</dl>\n</header>\n";
  html +=
      "<div class=\"controls\"><span>A column heading sorts the table (again: the other "
      "way); indices: present location = 100.</span><span id=\"shown\" role=\"status\">"
      "</span></div>\n";
  // The chart is a whole SVG document; inline, it goes without its XML declaration.
  std::string svg = chart_svg;
  // Removes the first line, its line end included. If there is no line end, npos + 1 wraps to 0
  // and nothing is erased. The rest goes in unescaped, since it has to act as markup.
  if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find('\n') + 1);
  html += "<main>\n<figure id=\"chart\">\n" + svg +
          "<figcaption>Labour cost and civil bulk-material indices of every location (present "
          "location = 100).</figcaption>\n</figure>\n";
  html +=
      "<noscript><p>The table needs JavaScript.</p></noscript>\n"
      "<table id=\"study\"></table>\n</main>\n";
  // The whole study goes in as data through ScriptJson, so a "<" in a location's name cannot end
  // the element.
  html += "<script type=\"application/json\" id=\"siting-data\">" +
          ScriptJson(study.is_object() ? study : ordered_json::object()) + "</script>\n<script>\n" +
          kSitingScript + "</script>\n</body>\n</html>\n";
  return html;
}

}  // namespace zel_api
