#!/usr/bin/env bash
# The first thing to run: installs what the build needs (Debian, as root),
# builds the tool, imports the sample project into a fresh folder, relocates
# it from the US Gulf Coast to Germany (metric, 50 Hz) with its engineering
# done in the United Kingdom; the relocation prints its summary and writes
# its review page.
#
# Usage: scripts/demo.sh [WORK_DIR]
#   WORK_DIR  where the project and the report go (default: a new folder
#             under /tmp); it must not exist yet or be empty.
# Environment: ZEL_DEMO_BUILD_DIR (default: build-demo in the checkout).
set -euo pipefail

readonly PLANT="GERMANY"
readonly ENGINEERING="UNITED KINGDOM"

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZEL_DEMO_BUILD_DIR:-$source_dir/build-demo}"
# shellcheck source=scripts/packages.sh disable=SC1091
. "$source_dir/scripts/packages.sh"

say() { printf '\n== %s\n' "$*"; }

install_packages() {
  command -v dpkg-query >/dev/null 2>&1 || return 0  # not Debian: the build will say what is missing
  # shellcheck disable=SC2086
  zel_ensure_packages $ZEL_BUILD_PACKAGES || exit 1
}

build() {
  say "Building (Release) in $build_dir"
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZEL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target zel ZEL1 zel_sample_data
}

main() {
  local work="${1:-}"
  if [ -z "$work" ]; then
    work="$(mktemp -d /tmp/zel-demo.XXXXXX)"
  elif [ -e "$work" ] && [ -n "$(ls -A "$work")" ]; then
    echo "demo: $work is not empty" >&2
    exit 2
  fi
  mkdir -p "$work"

  install_packages
  build

  local zel="$build_dir/zel"
  local cache="$work/cache"  # a relocation writes the host's currency list beside the database
  local project="$work/project"

  say "Importing the sample relocation database into $cache"
  "$zel" --cache-dir "$cache" relocdb import "$source_dir/data/relocdb.json"

  say "Importing the sample project into $project"
  "$zel" project import "$project" "$source_dir/data/sample-project.json"
  "$zel" --cache-dir "$cache" project export "$project" >"$work/before.json"

  say "Relocating: plant location $PLANT, engineering location $ENGINEERING"
  (cd "$work" && "$zel" --cache-dir "$cache" relocate "$project" \
    --plant "$PLANT" --engr "$ENGINEERING" --review "$work/review.html")
  "$zel" --cache-dir "$cache" project export "$project" >"$work/after.json"

  say "Done"
  echo "  project:            $project"
  echo "  report:             $work/ZelReport.txt"
  echo "  review page:        $work/review.html (open it in a browser: every changed value,"
  echo "                      card by card, to search, filter and sort)"
  echo "  project as JSON:    $work/before.json (before), $work/after.json (after)"
  echo
  grep -E 'Location .* - ZEL Code' "$work/ZelReport.txt" | sed 's/^ */  /'
  echo
  echo "  (The sample amounts are illustrative values, see docs/sample-data.md.)"
  echo "  (The summary above, printed by zel relocate, counts the values each card"
  echo "  changed, the records of the changes file, and beside them the report's rows.)"
}

main "$@"
