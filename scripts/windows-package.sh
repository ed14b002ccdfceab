#!/usr/bin/env bash
# The Windows package of a Windows build (scripts/windows.sh runs it):
# BUILD/zel-VERSION-x64.msi (wixl, packaging/windows/zel.wxs) and
# BUILD/zel-VERSION-x64.zip with the same files:
#   zel.exe, ZEL1.dll, ZEL1.dll.a, ZEL1.def    the tool, the library, its
#                                              import library and export list
#   include\zel\zel.h                          the C interface
#   data\                                      the sample data and the sample
#                                              relocation database ZEL
#   docs\                                      README and the guides, as text
# Usage: scripts/windows-package.sh BUILD_DIR
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: windows-package.sh BUILD_DIR}" && pwd)"

version="$(sed -nE 's/^project\(ZEL1 VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")"
if [ -z "$version" ]; then
  echo "windows-package: no version in CMakeLists.txt" >&2
  exit 1
fi
for built in zel.exe ZEL1.dll ZEL1.dll.a ZEL1.def sample-data/ZEL; do
  if [ ! -f "$build/$built" ]; then
    echo "windows-package: $build/$built is missing (build it first: scripts/windows.sh)" >&2
    exit 1
  fi
done

stage="$build/package/ZEL1"
rm -rf "$build/package"
mkdir -p "$stage/include/zel" "$stage/data" "$stage/docs"
cp "$build/zel.exe" "$build/ZEL1.dll" "$build/ZEL1.dll.a" "$build/ZEL1.def" "$stage/"
x86_64-w64-mingw32-strip "$stage/zel.exe" "$stage/ZEL1.dll"
cp "$source_dir/include/zel/zel.h" "$stage/include/zel/"
cp "$source_dir"/data/* "$build/sample-data/ZEL" "$stage/data/"
# Markdown is plain text; .txt opens in any editor on Windows.
cp "$source_dir/README.md" "$stage/docs/README.txt"
for page in "$source_dir"/docs/*.md; do
  cp "$page" "$stage/docs/$(basename "$page" .md).txt"
done
cp "$source_dir/docs/review-page.png" "$stage/docs/"

msi="$build/zel-$version-x64.msi"
zip="$build/zel-$version-x64.zip"
rm -f "$msi" "$zip"
find "$stage" -type f | sort |
  wixl-heat -p "$stage/" --component-group CG.files --var var.SourceDir \
    --directory-ref INSTALLDIR --win64 >"$build/package/files.wxs"
# wixl takes a file's source relative to where it runs.
(cd "$build/package" && wixl -a x64 -D Version="$version" -D SourceDir=ZEL1 -D Win64=yes \
  -o "$msi" "$source_dir/packaging/windows/zel.wxs" files.wxs)
# The PATH entry, which wixl cannot write: the Environment table's row
# "*=-PATH" sets the system variable on install, removes it on uninstall, and
# appends ";[INSTALLDIR]" to what is there; with the actions that apply it.
msibuild "$msi" -i "$source_dir/packaging/windows/Environment.idt"
if ! msiinfo export "$msi" InstallExecuteSequence | grep -q WriteEnvironmentStrings; then
  msiinfo export "$msi" InstallExecuteSequence >"$build/package/InstallExecuteSequence.idt"
  printf 'RemoveEnvironmentStrings\t\t3300\nWriteEnvironmentStrings\t\t5200\n' \
    >>"$build/package/InstallExecuteSequence.idt"
  msibuild "$msi" -i "$build/package/InstallExecuteSequence.idt"
fi
# The zip unpacks to a folder ZEL1 with the same files.
(cd "$build/package" && zip -qr -X "$zip" ZEL1)
echo "windows-package: $msi and $zip ($(find "$stage" -type f | wc -l) files each)"
