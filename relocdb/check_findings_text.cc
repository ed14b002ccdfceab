#include "relocdb/check_findings_text.h"

#include <nlohmann/json.hpp>
#include <set>

namespace zel_relocdb {
namespace {

// The heading of a finding's object: the location, or the object alone.
std::string Heading(const Finding& finding) {
  if (finding.location.empty()) return finding.object;
  return finding.location + " (ZEL code " + (finding.code.empty() ? "none" : finding.code) + "), " +
         finding.object;
}

std::string Counted(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

std::string FindingsTable(const std::vector<Finding>& findings) {
  std::string text, heading, card;
  for (const Finding& finding : findings) {
    if (Heading(finding) != heading) {
      heading = Heading(finding);
      card.clear();
      text += heading + "\n";
    }
    if (finding.card != card) {
      card = finding.card;
      text += "  " + card + "\n";
    }
    text += "    " + (finding.slot.empty() ? std::string("(object)") : finding.slot) + ": " +
            FindingKindName(finding.kind) + ": " + finding.detail + "\n" +
            "      instead: " + finding.instead + "\n";
  }
  return text;
}

std::string FindingsJson(const std::string& database_path, const std::vector<Finding>& findings) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Finding& finding : findings) {
    list.push_back({{"location", finding.location},
                    {"code", finding.code},
                    {"object", finding.object},
                    {"card", finding.card},
                    {"slot", finding.slot},
                    {"finding", FindingKindName(finding.kind)},
                    {"detail", finding.detail},
                    {"instead", finding.instead}});
  }
  nlohmann::ordered_json document = {{"database", database_path}, {"findings", list}};
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string FindingsCount(const std::string& database_path, const std::vector<Finding>& findings) {
  const std::string opening = "relocation database " + database_path + ": ";
  if (findings.empty()) return opening + "no findings";
  std::set<std::string> objects;
  for (const Finding& finding : findings) objects.insert(finding.object);
  return opening + Counted(findings.size(), "finding") + " in " + Counted(objects.size(), "object");
}

}  // namespace zel_relocdb
