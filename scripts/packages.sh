# The Debian packages the build and the tests need; sourced by the scripts.
ZEL_BUILD_PACKAGES="cmake g++ ninja-build libsqlite3-dev nlohmann-json3-dev libcli11-dev libgtest-dev libxlsxwriter-dev"
# python3-venv, -pip, -setuptools and -wheel: the module installed with pip into a venv;
# poppler-utils: pdftotext reads back the review page printed to PDF.
ZEL_TEST_PACKAGES="units chromium poppler-utils python3-venv python3-pip python3-setuptools python3-wheel"
# What scripts/install-check.sh adds: a C compiler for the example host,
# pkg-config, nm, python3 for the module's tests, and cpack's tools for the .deb
# (dpkg-shlibdeps, file).
ZEL_PACKAGING_PACKAGES="gcc pkgconf binutils dpkg-dev file python3"
# What scripts/abi-check.sh needs: abidw and abidiff, readelf.
ZEL_ABI_PACKAGES="abigail-tools binutils"
# What scripts/windows.sh adds: the MinGW-w64 cross compilers (and their
# objdump), Wine to run what they build, wixl and msitools for the MSI, zip
# and unzip, and openssl for the digest of the fetched SQLite.
ZEL_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wixl msitools zip unzip openssl"

# Installs (as root) or names (otherwise) the packages of "$@" that are missing.
zel_ensure_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing Debian packages: ${missing[*]} (install them: sudo apt-get install ${missing[*]})" >&2
    return 1
  fi
}
