#!/usr/bin/env bash
# The install as a user gets it, checked from outside the source tree:
#   1. a Release build (no tests, no fault switches) for the prefix /usr,
#      installed into a temporary prefix;
#   2. the installed layout: libZEL1.so.2 (the soname) with libZEL1.so beside
#      it, the one public header, no fault switches in the library or the
#      tool, and only the system's and the C interface's names exported;
#   3. examples/host.c built against that prefix only (pkg-config with
#      PKG_CONFIG_PATH into it) and run on the installed sample data; the
#      project it relocates and its report must be what the installed zel
#      makes of the same request;
#   4. examples/cmake-consumer built with find_package(ZEL) from the prefix;
#   5. the Python tests against the module and the library in the prefix;
#   6. the installed data is read-only: with the prefix made read-only, a
#      user other than root (nobody, through setpriv or runuser, when run as
#      root) with a temporary HOME runs import-table, set-rates, a relocation
#      and a lookup; the prefix is byte for byte as installed, the user's own
#      copy (~/.local/share/zel) holds the edits and the messages say where;
#   7. the .deb from cpack: installed with dpkg -i, `zel locations` run from
#      its sample data, the example built against it, the Python module
#      imported from it, a relocation as root that leaves /usr/share/zel as
#      installed, then removed (dpkg -r, then purged).
# Usage: scripts/install-check.sh      (as root for step 7, which is skipped
#                                       otherwise, saying so)
# Environment: ZEL_INSTALL_CHECK_DIR, the work folder (default: a new one
# under /tmp, removed at the end).
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/packages.sh disable=SC1091
. "$source_dir/scripts/packages.sh"
# shellcheck disable=SC2086
zel_ensure_packages $ZEL_BUILD_PACKAGES $ZEL_PACKAGING_PACKAGES

readonly PLANT="GERMANY"
readonly ENGINEERING="UNITED KINGDOM"
readonly PACKAGE="zel"

work="${ZEL_INSTALL_CHECK_DIR:-}"
remove_work=0
if [ -z "$work" ]; then
  work="$(mktemp -d /tmp/zel-install-check.XXXXXX)"
  remove_work=1
fi
mkdir -p "$work"
# Without --cache-dir the tool writes the user's own data folder: here one of
# the check's, never the home of whoever runs it.
export XDG_DATA_HOME="$work/data-home"
build="$work/build"
prefix="$work/prefix"
package_installed=0

cleanup() {
  if [ -d "${prefix:-}" ]; then chmod -R u+w "$prefix" 2>/dev/null || true; fi
  if [ "$package_installed" -eq 1 ]; then
    dpkg --purge "$PACKAGE" >/dev/null 2>&1 || true
  fi
  if [ "$remove_work" -eq 1 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

say() { printf '\n== install check: %s\n' "$*"; }
fail() {
  echo "install check: FAILED: $*" >&2
  exit 1
}
started=$SECONDS

say "Release build for /usr in $build"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZEL_BUILD_TESTS=OFF -DZEL_FAULT_SWITCHES=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j"$(nproc)" --target zel ZEL1 zel_sample_data >"$work/build.log" 2>&1 || {
  tail -n 50 "$work/build.log"
  fail "the Release build failed (the whole log: $work/build.log)"
}

say "Install into $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
library="$(find "$prefix" -name libZEL1.so.2 -print -quit)"
[ -n "$library" ] || fail "no libZEL1.so.2 under $prefix"
libdir="$(dirname "$library")"
[ "$(readlink "$libdir/libZEL1.so")" = libZEL1.so.2 ] || fail "$libdir/libZEL1.so is not a link to libZEL1.so.2"
soname="$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
[ "$soname" = libZEL1.so.2 ] || fail "soname of $library is '$soname'"
headers="$(cd "$prefix" && find include -type f | sort | tr '\n' ' ')"
[ "$headers" = "include/zel/zel.h " ] || fail "installed headers: $headers"
if grep -l ZEL_FAULT_ "$library" "$prefix/bin/zel"; then
  fail "the fault switches are built into the files above"
fi
"$source_dir/scripts/check-exports.sh" "$library"

say "Example host against $prefix (pkg-config only)"
pc_dir="$(dirname "$(find "$prefix" -name zel.pc -print -quit)")"
export PKG_CONFIG_PATH="$pc_dir"
unset PKG_CONFIG_LIBDIR ZEL_SYSTEM_CACHE_DIR
read -r cflags < <(pkg-config --cflags zel)
read -r libs < <(pkg-config --libs zel)
[ "$cflags" = "-I$prefix/include" ] || fail "pkg-config --cflags zel: '$cflags'"
sample_dir="$(pkg-config --variable=sampledatadir zel)"
[ -f "$sample_dir/ZEL" ] || fail "pkg-config's sampledatadir $sample_dir holds no ZEL"
mkdir -p "$work/example"
cp "$source_dir/examples/host.c" "$work/example/"
# shellcheck disable=SC2086
cc -std=c99 -Wall -Wextra -Werror -o "$work/example/host" "$work/example/host.c" \
  $cflags $libs -Wl,-rpath,"$(pkg-config --variable=libdir zel)"
[ "$(ldd "$work/example/host" | awk '/libZEL1/ {print $3}')" = "$libdir/libZEL1.so.2" ] ||
  fail "the example does not run with $libdir/libZEL1.so.2"

# The build's own sample data out of the way: the library must find the data
# installed beside it.
mv "$build/sample-data" "$build/sample-data.aside"
host_status=0
TMPDIR="$work/example" "$work/example/host" "$sample_dir/sample-project.json" \
  >"$work/example/host.out" || host_status=$?
mv "$build/sample-data.aside" "$build/sample-data"
[ "$host_status" -eq 0 ] || {
  cat "$work/example/host.out"
  fail "the example host failed (exit status $host_status)"
}
cat "$work/example/host.out"
for line in "dry run: committed 0," "relocation: committed 1," "  $PLANT " "  $ENGINEERING "; do
  grep -qF -- "$line" "$work/example/host.out" || fail "the example's output lacks '$line'"
done
grep -qE '^relocation: committed 1, values changed [1-9]' "$work/example/host.out" ||
  fail "the example's relocation changed no value"

# What the installed tool makes of the same request.
host_project="$(sed -n 's/^project: //p' "$work/example/host.out")"
host_report="$(sed -n 's/^report: //p' "$work/example/host.out")"
zel="$prefix/bin/zel"
mkdir -p "$work/tool"
"$zel" project import "$work/tool/project" "$sample_dir/sample-project.json"
(cd "$work/tool" && "$zel" relocate "$work/tool/project" --plant "$PLANT" --engr "$ENGINEERING" --quiet)
# The projects are compared without their histories: each entry carries the
# moment it was made.
diff <("$zel" project export --no-history "$host_project") <("$zel" project export --no-history "$work/tool/project") >/dev/null ||
  fail "the example's relocated project differs from the tool's"
# The reports differ only in their date line.
diff <(grep -v '^ Date ' "$host_report") <(grep -v '^ Date ' "$work/tool/ZelReport.txt") >/dev/null ||
  fail "the example's report differs from the tool's"
echo "the example's project and report are the tool's"
# The workbook library is loaded by its soname when a workbook is written.
"$zel" scenarios "$work/tool/project" --plant "$PLANT" -o "$work/tool/scenarios.xlsx" >/dev/null ||
  fail "the installed tool does not write a workbook"
[ "$(head -c 2 "$work/tool/scenarios.xlsx")" = PK ] || fail "the workbook is not a zip archive"

say "CMake consumer with find_package(ZEL) from $prefix"
cmake -S "$source_dir/examples/cmake-consumer" -B "$work/consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"

say "Python tests against $prefix"
# The installed module, loading the installed library by the loader's search
# (the module's own way when ZEL_LIBRARY is not set), on the installed data.
python_dir="$prefix/lib/python3/dist-packages"
module="$(cd / && PYTHONPATH="$python_dir" LD_LIBRARY_PATH="$libdir" python3 -c 'import zel; print(zel.__file__)')"
[ "$module" = "$python_dir/zel/__init__.py" ] || fail "python3 imports zel from $module"
(cd / && env -u ZEL_LIBRARY PYTHONPATH="$python_dir" LD_LIBRARY_PATH="$libdir" \
  ZEL_TEST_DATA_DIR="$sample_dir" ZEL_TEST_BINARY="$zel" PYTHONDONTWRITEBYTECODE=1 \
  python3 -m unittest discover -s "$source_dir/python/tests")

say "The installed data is read-only: a user's edits go to their own copy"
# A user of its own (nobody) when this runs as root, for whom a read-only
# folder would be no obstacle; the user itself otherwise.
as_user=()
if [ "$(id -u)" -ne 0 ]; then
  as_user=(env)
elif command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env)
elif command -v runuser >/dev/null && runuser -u nobody -- true 2>/dev/null; then
  as_user=(runuser -u nobody -- env)
fi
if [ "${#as_user[@]}" -eq 0 ]; then
  echo "install check: SKIPPED the read-only check: neither setpriv nor runuser can run as nobody"
else
  user_home="$work/user-home"
  mkdir -p "$user_home"
  [ "$(id -u)" -ne 0 ] || { chmod 0755 "$work"; chown 65534:65534 "$user_home"; }
  inventory() { (cd "$prefix" && find . -printf '%M %s %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
  chmod -R a-w "$prefix"
  before="$(inventory)"
  run_user() {
    (cd "$user_home" && "${as_user[@]}" -i HOME="$user_home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@")
  }
  own="$user_home/.local/share/zel"
  run_user "$zel" relocdb export-table "$user_home/table.csv"
  run_user python3 - "$user_home/table.csv" "$user_home/iceland.csv" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
row = next(r for r in rows if r[0] == "NORWAY")[:]
row[0], row[1] = "ICELAND", "47"
csv.writer(open(sys.argv[2], "w", newline="")).writerows([rows[0], row])
PY
  printf 'location,rate,base\nICELAND,139.5,US\n' >"$user_home/rates.csv"
  [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$user_home"/*.csv
  run_user "$zel" relocdb import-table --dry-run "$user_home/iceland.csv" 2>"$user_home/dry.err"
  grep -qF "dry run: the relocation database $prefix/share/zel/ZEL is unchanged" "$user_home/dry.err" ||
    fail "import-table --dry-run said: $(cat "$user_home/dry.err")"
  [ ! -e "$own" ] || fail "a dry run made $own"
  run_user "$zel" relocdb import-table "$user_home/iceland.csv" 2>"$user_home/import.err" ||
    fail "import-table as a user failed: $(cat "$user_home/import.err")"
  cat "$user_home/import.err"
  grep -qxF "zel: using your own copy of the relocation database in $own" "$user_home/import.err" ||
    fail "import-table did not say where the user's copy is"
  run_user "$zel" relocdb set-rates "$user_home/rates.csv" >"$user_home/rates.out" 2>"$user_home/rates.err" ||
    fail "set-rates as a user failed: $(cat "$user_home/rates.err")"
  grep -q '^ICELAND (47) TCard_GpCurrencyConversionRate_US: .* -> 139.5$' "$user_home/rates.out" ||
    fail "set-rates printed: $(cat "$user_home/rates.out")"
  if grep -qF "using your own copy" "$user_home/rates.err"; then fail "set-rates made the copy again"; fi
  run_user "$zel" project import "$user_home/plant" "$prefix/share/zel/sample-project.json"
  run_user "$zel" relocate "$user_home/plant" --plant ICELAND --engr ICELAND \
    --report "$user_home/ZelReport.txt" --quiet 2>"$user_home/relocate.err" ||
    fail "a relocation as a user failed: $(cat "$user_home/relocate.err")"
  run_user "$zel" locations | grep -qxF ICELAND || fail "the lookup does not read the user's copy"
  [ "$(stat -c %a "$own")" = 700 ] || fail "$own has mode $(stat -c %a "$own")"
  [ -f "$own/ZEL" ] && [ -f "$own/CURRENCY.DAT" ] || fail "$own holds: $(ls -A "$own")"
  [ "$(inventory)" = "$before" ] || fail "the read-only prefix changed: $(diff <(echo "$before") <(inventory) | head)"
  chmod -R u+w "$prefix"
  echo "as $(run_user id -un): the prefix is as installed; the user's copy in $own holds ICELAND, its rate and the currency list"
fi

say "Debian package"
mkdir -p "$work/deb"
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb="$(find "$work/deb" -maxdepth 1 -name '*.deb' -print -quit)"
[ -n "$deb" ] || fail "cpack made no .deb"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for file in ./usr/bin/zel ./usr/include/zel/zel.h ./usr/share/zel/ZEL ./usr/share/man/man1/zel.1 \
  ./usr/share/bash-completion/completions/zel ./usr/lib/python3/dist-packages/zel/__init__.py; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
grep -qE '/libZEL1\.so\.2$' <<<"$contents" || fail "the package lacks libZEL1.so.2"
dpkg-deb -f "$deb" Depends | grep -q libsqlite3 || fail "the package does not depend on libsqlite3"
dpkg-deb -f "$deb" Depends | grep -q libxlsxwriter || fail "the package does not depend on libxlsxwriter"

if [ "$(id -u)" -ne 0 ]; then
  echo "install check: not root: the package was built but not installed"
elif dpkg-query -W -f='${Status}' "$PACKAGE" 2>/dev/null | grep -q "install ok installed"; then
  fail "package $PACKAGE is installed already: remove it first (dpkg -r $PACKAGE)"
else
  dpkg -i "$deb" >/dev/null
  package_installed=1
  # A fresh shell's PATH: /usr/bin/zel with the package's own sample data.
  locations="$(cd / && env -u ZEL_SYSTEM_CACHE_DIR zel locations)"
  grep -qxF "$PLANT" <<<"$locations" || fail "the installed zel lists no $PLANT"
  [ "$(command -v zel)" = /usr/bin/zel ] || fail "zel on PATH is $(command -v zel)"
  echo "installed: zel locations lists $(wc -l <<<"$locations") locations"
  unset PKG_CONFIG_PATH
  [ "$(pkg-config --modversion zel)" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "pkg-config does not find the package's zel.pc"
  # shellcheck disable=SC2046
  cc -std=c99 -Wall -Wextra -Werror -o "$work/example/host-deb" "$work/example/host.c" \
    $(pkg-config --cflags --libs zel)
  # A cache of its own: a relocation adds to the host's currency list beside
  # the database, which is not to be left in /usr/share/zel.
  mkdir -p "$work/example/deb/cache"
  cp /usr/share/zel/ZEL "$work/example/deb/cache/"
  TMPDIR="$work/example/deb" "$work/example/host-deb" /usr/share/zel/sample-project.json \
    "$work/example/deb/cache" >"$work/example/deb/host.out" ||
    fail "the example against the package failed"
  grep -qE '^relocation: committed 1' "$work/example/deb/host.out" ||
    fail "the example against the package did not relocate"
  echo "installed: the example builds and runs against the package"
  # Debian's python3 finds the package's module, and the module the
  # package's library and sample data, with nothing set.
  python_locations="$(cd / && env -u ZEL_LIBRARY -u PYTHONPATH PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c \
    'import zel; print(len(zel.locations()), dict(zel.locations())["GERMANY"])')" ||
    fail "python3 cannot use the package's module"
  echo "installed: python3 -c 'import zel': $python_locations (locations, GERMANY's code)"
  # A relocation as root with no cache directory chosen writes root's own
  # folder (here the check's), never the package's data.
  installed_data="$(cd /usr/share/zel && find . -type f -print0 | sort -z | xargs -0 sha256sum)"
  zel project import "$work/deb-plant" /usr/share/zel/sample-project.json
  (cd "$work" && env -u ZEL_SYSTEM_CACHE_DIR zel relocate "$work/deb-plant" --plant "$PLANT" \
    --engr "$ENGINEERING" --quiet) || fail "a relocation with the package's data failed"
  [ "$(cd /usr/share/zel && find . -type f -print0 | sort -z | xargs -0 sha256sum)" = "$installed_data" ] ||
    fail "a relocation wrote into /usr/share/zel: $(ls -A /usr/share/zel)"
  [ -f "$XDG_DATA_HOME/zel/CURRENCY.DAT" ] || fail "the relocation listed its currency nowhere"
  echo "installed: a relocation left /usr/share/zel as installed"
  dpkg -r "$PACKAGE" >/dev/null
  package_installed=0
  # Nor a record of it: removed, it would stay "config-files" for its
  # maintainer scripts (ldconfig).
  dpkg --purge "$PACKAGE" >/dev/null
  left="$(find /usr/bin/zel /usr/share/zel /usr/lib/python3/dist-packages/zel 2>/dev/null || true)"
  if [ -n "$left" ]; then
    fail "dpkg -r left files behind: $(tr '\n' ' ' <<<"$left")"
  fi
  echo "removed: dpkg -r $PACKAGE (and purged)"
fi

say "passed in $((SECONDS - started)) s"
