// The relocation database's country-data objects, each read once for the life
// of the cache. A cache belongs to one run (a relocation, a study or one
// exported call) and is dropped with it: nothing is kept between runs.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/czu_object.h"

class CountryDataCache {
 public:
  explicit CountryDataCache(std::string dbPath) : path_(std::move(dbPath)) {}
  CountryDataCache(const CountryDataCache&) = delete;
  CountryDataCache& operator=(const CountryDataCache&) = delete;

  const std::string& path() const { return path_; }
  // The country data of zelCode (case ignored); not valid when the database
  // holds none. Read from the database the first time only.
  const CzuGenericObject& ForCode(const char* zelCode);
  // The object objectName of the database, as ForCode.
  const CzuGenericObject& ForObject(const std::string& objectName);

 private:
  std::string path_;
  std::map<std::string, std::unique_ptr<CzuGenericObject>> objects_;
};

// The relocation database's rule sets ("###___RelocSet_" + prefix + "ToRules"),
// each read once for the life of the cache: their slot names and value texts
// in store order.
class RuleSetCache {
 public:
  struct Rules {
    bool found = false;
    CStrList names, values;
  };
  explicit RuleSetCache(std::string dbPath) : path_(std::move(dbPath)) {}
  RuleSetCache(const RuleSetCache&) = delete;
  RuleSetCache& operator=(const RuleSetCache&) = delete;

  const Rules& ForObject(const std::string& objectName);

 private:
  std::string path_;
  std::map<std::string, Rules> sets_;
};
