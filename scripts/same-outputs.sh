#!/usr/bin/env bash
# Relocates the sample project to every shipped location, then scales it, with
# two builds of zel, and compares what they wrote byte for byte: the summary
# printed on standard output, the report (apart from its Date line), the
# changes file, the review page and the project's export. Used to show that a
# change inside the library leaves every output as it was. Fails on any
# difference; prints how many locations and files it compared.
#   scripts/same-outputs.sh BEFORE_ZEL [AFTER_ZEL]
# AFTER_ZEL defaults to build-test/zel.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

BEFORE_ZEL="${1:?usage: scripts/same-outputs.sh BEFORE_ZEL [AFTER_ZEL]}"
AFTER_ZEL="${2:-$root/build-test/zel}"
JOBS="${JOBS:-6}"
for tool in "$BEFORE_ZEL" "$AFTER_ZEL"; do
  [ -x "$tool" ] || { echo "same-outputs: $tool is not built" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/zel-same-outputs-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp "$root/data/relocdb.json" "$root/data/sample-project.json" "$work/"

(cd "$work" && "$AFTER_ZEL" --cache-dir list-cache relocdb import relocdb.json >/dev/null)
mapfile -t locations < <("$AFTER_ZEL" --cache-dir "$work/list-cache" locations |
  grep -v '^_ORIGINAL_' | sed 's/[[:space:]]*$//')
echo "same-outputs: ${#locations[@]} locations"
[ "${#locations[@]}" -gt 0 ] || { echo "same-outputs: no location to relocate to" >&2; exit 1; }

# Every path is relative to the build's own folder, so that nothing a tool
# writes names a folder that differs between the two.
run_all() {
  local build="$1" zel="$2"
  mkdir -p "$work/$build"
  (cd "$work/$build" && "$zel" --cache-dir cache relocdb import ../relocdb.json >/dev/null)
  local i=0
  for location in "${locations[@]}"; do
    i=$((i + 1))
    printf '%s\t%s\n' "$i" "$location"
  done | xargs -P "$JOBS" -d '\n' -I{} bash -c '
    set -e
    i="${1%%	*}"; location="${1#*	}"; build="$2"; zel="$3"
    cd "$0/$build"
    mkdir -p "$i"
    "$zel" project import "$i/project" ../sample-project.json >/dev/null
    "$zel" --cache-dir cache relocate "$i/project" --plant "$location" --engr "$location" \
      --report "$i/report.txt" --changes "$i/changes.csv" --review "$i/review.html" \
      >"$i/summary.txt" 2>&1 || echo "relocate failed: $location ($build)" >&2
    "$zel" --cache-dir cache scale "$i/project" --money 1.25 --manhours 0.9 --capacity 1.5 \
      --report "$i/scale-report.txt" --changes "$i/scale-changes.csv" \
      >"$i/scale-summary.txt" 2>&1 || echo "scale failed: $location ($build)" >&2
    "$zel" project export "$i/project" >"$i/export.json"
  ' "$work" {} "$build" "$zel"
}

run_all before "$BEFORE_ZEL"
run_all after "$AFTER_ZEL"

files=(summary.txt report.txt changes.csv review.html scale-summary.txt scale-report.txt
  scale-changes.csv export.json)
# What the clock and the folder give: the report's Date line, the review page's
# date, the time of each history entry in an export, the run's folder in a
# summary, and the wait for a shared file that a parallel run held.
normalise() {
  grep -Ev '^ Date +\||is in use by another edit.*; waiting' "$1" |
    sed -e "s|$work/$2/|RUN/|g" -e 's|<dt>Date</dt><dd>[^<]*</dd>|<dt>Date</dt>|' \
      -e 's#"\(when\|date\)": *"[^"]*"#"\1":""#g'
}

compared=0
differing=0
for i in $(seq 1 "${#locations[@]}"); do
  for file in "${files[@]}"; do
    a="$work/before/$i/$file" b="$work/after/$i/$file"
    if [ ! -s "$a" ] || [ ! -s "$b" ]; then
      echo "missing or empty: $file for ${locations[$((i - 1))]}"
      differing=$((differing + 1))
      continue
    fi
    compared=$((compared + 1))
    if ! diff -q <(normalise "$a" before) <(normalise "$b" after) >/dev/null; then
      echo "differs: $file for ${locations[$((i - 1))]}"
      differing=$((differing + 1))
    fi
  done
done
echo "same-outputs: compared $compared files of ${#locations[@]} locations, $differing differ"
[ "$differing" -eq 0 ]
