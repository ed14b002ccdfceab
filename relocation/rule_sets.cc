// Rule sets: values that a new location prescribes for a record's fields.
//
// A rule set is the relocation-database object "###___RelocSet_" + prefix +
// "ToRules"; each of its slots names a field of the target record and gives the
// text the field receives. Every slot is applied, in store order, and each one
// leaves an "ST" row in the report. The caller opens and commits the target.
#include <string>

#include "host/czu_object.h"
#include "host/czu_string.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocation/relocation_context.h"
#include "relocation/zel_object.h"
#include "relocdb/country_data_cache.h"
#include "report/report_rows.h"

namespace {

constexpr const char* kRuleSetNamePrefix = "###___RelocSet_";
constexpr const char* kRuleSetNameSuffix = "ToRules";
constexpr const char* kRuleRowTag = " ST ";

}  // namespace

int ApplyRuleSet(const RelocationContext& context, const char* prefix, CzuGenericObject* target) {
  if (context.relocDb == nullptr || target == nullptr) return 0;

  const std::string objectName = std::string(kRuleSetNamePrefix) + prefix + kRuleSetNameSuffix;
  // Read from the database once per relocation, however many records it is applied to.
  const RuleSetCache::Rules& rules = context.ruleSets->ForObject(objectName);
  if (!rules.found) return 0;
  const CStrList& names = rules.names;
  const CStrList& values = rules.values;

  for (int i = 0; i < names.GetLength(); ++i) {
    char slotName[kTextSize];
    char newValue[kTextSize];
    char oldValue[kTextSize];
    CopyText(slotName, names.GetTextAt(i));
    CopyText(newValue, values.GetTextAt(i));
    replace_newline_withblank(newValue);
    // A project value that is missing shows as one blank.
    ReadFieldText(*target, slotName, oldValue);

    target->SetValue(slotName, newValue, 0);
    ReportTextRow(context.report, kRuleRowTag, slotName, oldValue, newValue);
  }
  return 1;
}

int CZelObject::Process_RelocSetToRules(CzuString prefix, CzuGenericObject* target) {
  return ApplyRuleSet(MakeRelocationContext(*this), prefix.Text(), target);
}
