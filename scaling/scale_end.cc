// Engineering discipline (EN D), item set 2311. An item holds up to four
// disciplines: the first under the plain field names, discipline k = 2 to 4
// under "[k] " followed by the plain name.
#include <array>
#include <string>

#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

constexpr int kDisciplines = 4;

// Plain field names as stored in each item, with the rule of every discipline.
constexpr FieldRule kDisciplineFields[] = {
    {"EnEngineeringDisciplineTotalHours", kManhours, 0.1561},
    {"EnEngineeringDisciplineWageRate", kEngineeringMoney, 0},
};
constexpr std::size_t kFieldsPerDiscipline = std::size(kDisciplineFields);

}  // namespace

int ScaleENDCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  std::array<std::array<char, kTextSize>, kDisciplines * kFieldsPerDiscipline> names{};
  std::array<FieldRule, kDisciplines * kFieldsPerDiscipline> fields{};
  std::size_t n = 0;
  for (int k = 1; k <= kDisciplines; ++k) {
    for (const FieldRule& rule : kDisciplineFields) {
      if (k == 1) {
        CopyText(names[n].data(), names[n].size(), rule.szField);
      } else {
        FormatText(names[n].data(), names[n].size(), "[%d] %s", k, rule.szField);
      }
      fields[n] = {names[n].data(), rule.factor, rule.exponent};
      ++n;
    }
  }
  const ItemSetCard cards[] = {{
      2311,
      "\n\n----------EN D Card information----------"
      " ",
      "\n\n ******* For Engineering Workforce: %s *******",
      EntryLine::kFirstForEveryEntry,
      "pzuENDItem->IsValid() failed for %s",
      fields,
  }};
  return ScaleItemSetCards(pProject, szStore, cards, in);
}
