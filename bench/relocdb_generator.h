// Large relocation databases for measuring the siting study: a relocation
// database interchange text built from a sample one, listing count locations.
//
// Location k (from 0) copies shipped location k modulo the shipped count (the
// retain entry not counted): the first round keeps the shipped names and
// codes, round r (from 1) names its copies "<name> - COPY <r>" with code
// 1000 r + the shipped code and a copy of the shipped country data. Every
// other object (rule sets, levels) is the sample's own.
#pragma once

#include <iosfwd>
#include <string>

namespace zel_bench {

// Writes the generated database to out. Returns true, or false with error set
// when sample_text is no relocation database interchange text with locations.
bool WriteGeneratedRelocDB(const std::string& sample_text, long count, std::ostream& out,
                           std::string& error);

}  // namespace zel_bench
