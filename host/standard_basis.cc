/*
 * Compares two records of one project field by field, puts the differing values into the second,
 * and commits it at most once, after the loop.
 */
#include "host/standard_basis.h"

#include "host/czu_config.h"
#include "host/system_constants.h"

namespace zu {
namespace {}  // namespace

int FollowTCardLocation(const CzuProject& project) {
  if (!project.IsValid()) return 0;
  const CzuProjectConfig card(project, kTCardRecord);
  CzuProjectConfig standardBasis(project, kStandardBasisRecord);
  if (!card.IsValid() || !standardBasis.IsValid()) return 0;

  bool changed = false;
  for (const char* field : kLocationFields) {
    const Value* value = card.Find(field);
    if (value == nullptr) continue;
    const Value* present = standardBasis.Find(field);
    // A null present counts as a difference, so a field the record lacks still leads to a commit.
    if (present != nullptr && *present == *value) continue;
    standardBasis.Put(field, *value);
    changed = true;
  }
  // A record already in step is not written again.
  return changed ? standardBasis.Commit() : 1;
}

}  // namespace zu
