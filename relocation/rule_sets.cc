// Rule sets: values that a new location prescribes for a record's fields.
//
// A rule set is the relocation-database object "###___RelocSet_" + prefix +
// "ToRules"; each of its slots names a field of the target record and gives the
// text the field receives. Every slot is applied, in store order, and each one
// leaves an "ST" row in the report. The caller opens and commits the target.
#include <string>

#include "host/czu_object.h"
#include "host/czu_string.h"
#include "host/services.h"
#include "host/text_buffer.h"
#include "relocation/zel_object.h"
#include "relocdb/country_data_cache.h"
#include "report/report.h"

namespace {

constexpr const char* kRuleSetNamePrefix = "###___RelocSet_";
constexpr const char* kRuleSetNameSuffix = "ToRules";
constexpr const char* kRuleRowFormat = "\n ST |%-40.40s | %21.21s | %21.21s";

}  // namespace

int CZelObject::Process_RelocSetToRules(CzuString prefix, CzuGenericObject* target) {
  if (pZELDB_Obj == nullptr || target == nullptr) return 0;

  const std::string objectName =
      std::string(kRuleSetNamePrefix) + prefix.str() + kRuleSetNameSuffix;
  // Read from the database once per relocation, however many records it is applied to.
  const RuleSetCache::Rules& rules = pRuleSets->ForObject(objectName);
  if (!rules.found) return 0;
  const CStrList& names = rules.names;
  const CStrList& values = rules.values;

  for (int i = 0; i < names.GetLength(); ++i) {
    char slotName[512];
    char newValue[512];
    char oldValue[512];
    CopyText(slotName, names.GetTextAt(i));
    CopyText(newValue, values.GetTextAt(i));
    replace_newline_withblank(newValue);

    CopyText(oldValue, " ");
    target->GetValue(slotName, oldValue);
    // A project value that begins with a line feed counts as missing.
    if (oldValue[0] == '\n') CopyText(oldValue, " ");
    replace_newline_withblank(oldValue);

    target->SetValue(slotName, newValue, 0);
    ReportFormat(pReportFile, kRuleRowFormat, slotName, oldValue, newValue);
  }
  return 1;
}
