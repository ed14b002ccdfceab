/*
 * Scores each listed name by its edit distance to the text, drops the distant ones and sorts the
 * rest.
 */
#include "host/nearest_names.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace zu {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Keeps one row of the distance table: after pass i, row[j] is the distance between the first i
// characters of x and the first j of y. "cat" and "CART" give 1.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  const std::string x = Upper(a), y = Upper(b);
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    // The previous row's value at j - 1, saved because row[j - 1] is already overwritten when a
    // substitution needs it.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

std::vector<std::string> NearestNames(const std::string& text,
                                      const std::vector<std::string>& names, std::size_t count) {
  std::vector<std::pair<std::size_t, std::string>> scored;
  for (const std::string& name : names) {
    // The division rounds down: a longer length of 11 allows 3 edits, one of 4 allows 2.
    const std::size_t distance = EditDistance(text, name);
    // A slip of the keys, not another word: a third of the letters at most.
    if (distance <= std::max<std::size_t>(2, std::max(text.size(), name.size()) / 3)) {
      scored.emplace_back(distance, name);
    }
  }
  // Stable, so names at equal distance keep their listed order.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> nearest;
  for (std::size_t i = 0; i < scored.size() && i < count; ++i) nearest.push_back(scored[i].second);
  return nearest;
}

}  // namespace zu
