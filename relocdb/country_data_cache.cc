/*
 * Serves country-data objects and rule sets from maps keyed by object name, going to the database
 * on a miss. A ZEL code is turned into its object name first, so both lookups share one entry.
 */
#include "relocdb/country_data_cache.h"

#include "host/czu_string.h"
#include "relocdb/relocdb.h"

const CzuGenericObject& CountryDataCache::ForCode(const char* zelCode) {
  CzuString name;
  ZEL_RelocDB_GetCountryDataName(zelCode ? zelCode : "", name);
  return ForObject(name.str());
}

const CzuGenericObject& CountryDataCache::ForObject(const std::string& objectName) {
  auto found = objects_.find(objectName);
  if (found == objects_.end()) {
    found = objects_
                .emplace(objectName,
                         std::make_unique<CzuGenericObject>(0, path_.c_str(), objectName.c_str()))
                .first;
  }
  return *found->second;
}

const RuleSetCache::Rules& RuleSetCache::ForObject(const std::string& objectName) {
  auto found = sets_.find(objectName);
  if (found != sets_.end()) return found->second;
  Rules rules;
  CzuGenericObject ruleSet(0, path_.c_str(), objectName.c_str());
  // A rule set that is not valid is stored too, with found false, so it is not looked for again.
  if (ruleSet.IsValid()) {
    rules.found = true;
    ruleSet.LoadAllSlots(rules.names, rules.values, 0, 0);
  }
  return sets_.emplace(objectName, std::move(rules)).first->second;
}
