#!/usr/bin/env python3
"""Review page of a large project: its size, and how long headless Chromium takes to
open it and to filter and sort it (docs/performance.md).

    bench/review_page_bench.py [--build-dir build-test] [--sizes 10000] [--repeat 3]

For each size N, a project of N entries per grown set (zel-generate-project) is
relocated from the US Gulf Coast to Germany with --review; the page is loaded
from disk REPEAT times. Load is from navigation to the page marking itself
drawn; filter and sort are the page's own work for one search ("wage", applied
at once with Enter) and one sort (by the relative change), read with
performance.now() in the page, then a frame.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "browser"))
import headless  # noqa: E402

MEASURE = """new Promise(function (done) {
  var t0 = performance.now();
  %s
  var t1 = performance.now();
  requestAnimationFrame(function () { setTimeout(function () {
    done([t1 - t0, performance.now() - t0, Number(document.body.dataset.shown)]); }, 0); });
})"""
FILTER = ("var s = document.getElementById('search'); s.value = 'wage';"
          "s.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter'}));")
SORT = "document.querySelector('th[data-at=\"10\"] button').click();"


def run(args, **kw):
    return subprocess.run(args, check=True, **kw)


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.environ.get("BUILD_DIR", "build-test"))
    parser.add_argument("--sizes", default="10000")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    zel = os.path.join(build, "zel")
    generate = os.path.join(build, "bench", "zel-generate-project")
    data = os.path.join(HERE, "..", "data")
    print("%8s %10s %12s %9s %9s %9s %9s" % ("N", "values", "page bytes", "load ms",
                                             "filter ms", "shown", "sort ms"))
    for n in [int(size) for size in args.sizes.split(",")]:
        work = tempfile.mkdtemp(prefix="zel-review-bench-")
        try:
            cache, project = os.path.join(work, "cache"), os.path.join(work, "project")
            source = os.path.join(work, "project.json")
            with open(source, "wb") as out:
                run([generate, str(n)], stdout=out)
            run([zel, "--cache-dir", cache, "relocdb", "import", os.path.join(data, "relocdb.json")])
            run([zel, "project", "import", project, source])
            page = os.path.join(work, "review.html")
            run([zel, "--cache-dir", cache, "relocate", project, "--plant", "GERMANY", "--engr",
                 "UNITED KINGDOM", "--review", page, "--quiet", "--report",
                 os.path.join(work, "ZelReport.txt")], cwd=work)
            loads, filters, sorts = [], [], []
            with headless.Browser() as browser:
                for _ in range(args.repeat):
                    start = time.monotonic()
                    browser.open(page)
                    loads.append((time.monotonic() - start) * 1000)
                    values = browser.evaluate("document.body.dataset.shown")
                    _, filter_ms, shown = browser.evaluate(MEASURE % FILTER)
                    filters.append(filter_ms)
                    sorts.append(browser.evaluate(MEASURE % SORT)[1])
                if browser.errors:
                    raise SystemExit("review page: " + "; ".join(browser.errors))
            print("%8d %10s %12d %9.0f %9.0f %9d %9.0f" % (
                n, values, os.path.getsize(page), median(loads), median(filters), shown,
                median(sorts)))
        finally:
            shutil.rmtree(work)


if __name__ == "__main__":
    main()
