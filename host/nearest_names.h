// Which listed names a mistyped word most likely meant: the suggestion of a
// location the database lacks, and of a command or option the tool lacks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zu {

// The listed names nearest to text by edit distance (letter case ignored), at
// most count of them, nearest first; none that differ in more than a third of
// the letters (or two, for short words).
std::vector<std::string> NearestNames(const std::string& text,
                                      const std::vector<std::string>& names, std::size_t count);
// Edit distance between two texts, letter case ignored.
std::size_t EditDistance(const std::string& a, const std::string& b);

}  // namespace zu
