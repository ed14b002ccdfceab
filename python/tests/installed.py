"""Installs the module with pip into a new virtual environment and runs its tests there.

    python3 python/tests/installed.py

The package is built from a copy of python/ (the source folder stays clean),
offline: --no-build-isolation --no-index, with the setuptools and wheel of an
interpreter that has them (Debian's python3-setuptools, python3-wheel and
python3-venv). The tests then run from outside the source tree with no
PYTHONPATH, so `import zel` can only find the installed copy; the library is
found as by any user (ZEL_LIBRARY, else the system's search). The exit status
is the tests' own."""

import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NEEDS = ("import venv, ensurepip, setuptools, wheel; "
         "assert int(setuptools.__version__.split('.')[0]) >= 61")
DEBIAN_PACKAGES = "python3-venv python3-pip python3-setuptools python3-wheel"


def _interpreter():
    """The first interpreter that can make a venv and build the package offline."""
    candidates = [sys.executable, shutil.which("python3"), "/usr/bin/python3"]
    for candidate in dict.fromkeys(c for c in candidates if c):
        if subprocess.run([candidate, "-c", NEEDS], capture_output=True).returncode == 0:
            return candidate
    sys.exit("installed.py: no python3 here has venv, ensurepip, setuptools>=61 and wheel "
             "(tried %s); install the Debian packages %s" %
             (", ".join(c for c in candidates if c), DEBIAN_PACKAGES))


def _run(command, **options):
    print("+", " ".join(command), flush=True)
    subprocess.run(command, check=True, **options)


def main():
    python = _interpreter()
    work = tempfile.mkdtemp(prefix="zel-python-venv-")
    try:
        package = os.path.join(work, "package")
        shutil.copytree(SOURCE, package,
                        ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info",
                                                      "tests"))
        tests = os.path.join(work, "tests")
        shutil.copytree(os.path.join(SOURCE, "tests"), tests,
                        ignore=shutil.ignore_patterns("__pycache__", "installed.py"))
        environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        environment.setdefault("ZEL_TEST_HEADER",
                               os.path.join(SOURCE, "..", "include", "zel", "zel.h"))
        environment.setdefault("ZEL_TEST_DATA_DIR", os.path.join(SOURCE, "..", "data"))
        venv = os.path.join(work, "venv")
        _run([python, "-m", "venv", "--system-site-packages", venv], env=environment, cwd=work)
        venv_python = os.path.join(venv, "bin", "python")
        _run([venv_python, "-m", "pip", "install", "--no-build-isolation", "--no-index",
              "--no-deps", "--disable-pip-version-check", "--quiet", package],
             env=environment, cwd=work)
        found = subprocess.run([venv_python, "-c", "import zel; print(zel.__file__)"],
                               env=environment, cwd=work, check=True, capture_output=True,
                               text=True).stdout.strip()
        site = os.path.realpath(venv) + os.sep
        if not os.path.realpath(found).startswith(site):
            sys.exit("installed.py: the venv imports zel from %s, not from %s" % (found, site))
        print("the venv imports zel from", found, flush=True)
        return subprocess.run([venv_python, "-m", "unittest", "discover", "-s", tests, "-v"],
                              env=environment, cwd=work).returncode
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
