// Large projects for measuring relocation and scaling: a project interchange
// text built from a sample project, with n entries in each of the sets that
// grow with a real plant (areas, contractors, the power-distribution lines,
// main and unit substations, drawing counts, and the raw-material, product and
// utility streams). Every other record, set, object and index entry is the
// sample's own.
//
// Entry k (from 1) copies the fields of sample entry (k - 1) modulo the
// sample's count, and is named after it with its trailing number replaced by
// k ("Item 1" -> "Item 17", "Process Unit" -> "Process Unit 17"), so names stay
// unique and the values keep the sample's mix.
#pragma once

#include <iosfwd>
#include <string>

namespace zel_bench {

// Item set type codes that the generator grows to n entries (areas grow too).
inline constexpr int kGrownItemSets[] = {2302, 2317, 2318, 2319, 2324, 1805, 1905, 2005};

// Writes the generated project to out. Returns true, or false with error set
// when sample_text is not a project interchange text (out is then incomplete).
// A grown set or the areas missing from the sample stay missing.
bool WriteGeneratedProject(const std::string& sample_text, long n, std::ostream& out,
                           std::string& error);

// The name of generated entry k made from a sample entry's name.
std::string GeneratedEntryName(const std::string& sample_name, long k);

}  // namespace zel_bench
