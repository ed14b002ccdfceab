"""The review and siting pages in a real browser (headless Chromium), loaded from disk.

The sample project is relocated from the US Gulf Coast to Germany with its
engineering in the United Kingdom, with --changes and --review; the page's rows
must be the changes file's records, and its search, filters and sorting must
show what the records say they should.
"""

import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

import headless

ZEL = os.environ["ZEL_TOOL"]
DATA = os.environ["ZEL_TEST_DATA_DIR"]
NUMBER = re.compile(r"^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$")

# Every shown row of every shown section as its card and cells; the entry
# cell without its "added entry" or "removed entry" badge.
ROWS_JS = """
Array.from(document.querySelectorAll('section.card:not([hidden])')).flatMap(function (s) {
  return Array.from(s.querySelectorAll('tbody tr')).map(function (tr) {
    return [s.dataset.card].concat(Array.from(tr.cells).map(function (td) {
      var copy = td.cloneNode(true);
      copy.querySelectorAll('.badge').forEach(function (b) { b.remove(); });
      return copy.textContent;
    }));
  });
})
"""


def zel(*args, cwd=None):
    run = subprocess.run([ZEL] + list(args), cwd=cwd, capture_output=True)
    if run.returncode != 0:
        raise AssertionError("zel %s: %s" % (" ".join(args), run.stderr.decode()))
    return run.stdout.decode()


COMPARED_KINDS = ("money", "money rate", "quantity", "percent")


def relative(change):
    """The relative change of a record as its changes file gives it: None for what is not
    compared (codes, texts, other units), "zero" for a compared change from 0."""
    if change["relative_change"]:
        return float(change["relative_change"])
    if (change["kind"] in COMPARED_KINDS and NUMBER.match(change["before"])
            and NUMBER.match(change["after"]) and float(change["before"]) == 0
            and float(change["after"]) != 0):
        return "zero"
    return None


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", data[16:24])


class PagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zel-browser-")
        cache, project = os.path.join(cls.tmp, "cache"), os.path.join(cls.tmp, "project")
        zel("--cache-dir", cache, "relocdb", "import", os.path.join(DATA, "relocdb.json"))
        zel("project", "import", project, os.path.join(DATA, "sample-project.json"))
        cls.page = os.path.join(cls.tmp, "review.html")
        changes = os.path.join(cls.tmp, "changes.jsonl")
        zel("--cache-dir", cache, "relocate", project, "--plant", "GERMANY", "--engr",
            "UNITED KINGDOM", "--changes", changes, "--review", cls.page, "--quiet", cwd=cls.tmp)
        with open(changes, encoding="utf-8") as file:
            cls.changes = [json.loads(line) for line in file]
        cls.file_page = os.path.join(cls.tmp, "from-file.html")
        zel("--cache-dir", cache, "review", changes, "--report",
            os.path.join(cls.tmp, "ZelReport.txt"), "-o", cls.file_page)
        cls.siting_page = os.path.join(cls.tmp, "siting.html")
        cls.study = json.loads(zel("--cache-dir", cache, "compare", project, "--format", "json",
                                   "--html", cls.siting_page))
        cls.browser = headless.Browser(width=1280, height=900)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.tmp)

    def setUp(self):
        self.browser.errors.clear()

    def tearDown(self):
        self.assertEqual(self.browser.errors, [])

    def shown_rows(self):
        return self.browser.evaluate(ROWS_JS)

    def expected_rows(self, changes):
        """The cells a record shows up to its units: a type-code set by its card's name,
        the label and kind beside the field, money before in the new currency."""
        def converted(c):
            value = c["before_in_after_currency"]
            return "%.2f" % float(value) if value else ""
        return [[c["card"], c["card"] if c["set"].isdigit() else c["set"], c["entry"],
                 c["field"], c["label"], c["kind"], c["before"], converted(c), c["after"],
                 c["units_before"], c["units_after"]] for c in changes]

    def test_rows_are_the_changes_file_records(self):
        for page in (self.page, self.file_page):
            with self.subTest(page=os.path.basename(page)):
                self.browser.open(page)
                cards = list(dict.fromkeys(c["card"] for c in self.changes))
                self.assertEqual(sorted(self.browser.evaluate(
                    "Array.from(document.querySelectorAll('section.card'))"
                    ".map(function (s) { return s.dataset.card; })")), sorted(cards))
                rows = [row[:11] for row in self.shown_rows()]
                # Sections in the report's order, rows in the file's order within each.
                by_card = sorted(self.expected_rows(self.changes),
                                 key=lambda row: [r[0] for r in rows].index(row[0]))
                self.assertEqual(rows, by_card)
                self.assertEqual(self.browser.evaluate("document.getElementById('shown').textContent"),
                                 "Showing %d of %d changed values in %d cards"
                                 % (len(self.changes), len(self.changes), len(cards)))
                header = self.browser.evaluate("document.querySelector('header').textContent")
                for fact in ("Sample Plant", "UNITED STATES (66)", "GERMANY (36)",
                             "UNITED KINGDOM (41)", "ConvRatePLCUperELCU 1.15"):
                    self.assertIn(fact, header)

    def test_search_and_filters_show_the_matching_records(self):
        b = self.browser
        b.open(self.page)
        b.press("/", "Slash", 191, "/")  # the key that goes to the search box
        self.assertEqual(b.evaluate("document.activeElement.id"), "search")
        b.type_text("wage")
        want = [c for c in self.changes
                if "wage" in "\1".join([c["card"]] + [c[k] for k in list(c)[1:]]).lower()]
        self.assertTrue(0 < len(want) < len(self.changes))
        b.wait_for("document.body.dataset.shown === '%d'" % len(want))
        self.assertEqual(sorted(map(tuple, (r[:11] for r in self.shown_rows()))),
                         sorted(map(tuple, self.expected_rows(want))))
        b.press("Escape", "Escape", 27)
        b.wait_for("document.body.dataset.shown === '%d'" % len(self.changes))

        cases = [
            ("only numbers",
             "document.getElementById('numbers').click()",
             lambda c: relative(c) is not None),
            ("at least 50 %",
             "var p = document.getElementById('percent'); p.value = '50';"
             "p.dispatchEvent(new Event('input'))",
             lambda c: relative(c) is not None and (relative(c) == "zero"
                                                    or abs(relative(c)) >= 0.5)),
            ("one card",
             "var s = document.getElementById('card'); s.value = String(Array.from(s.options)"
             ".findIndex(function (o) { return o.text === 'W2 Card'; }) - 1);"
             "s.dispatchEvent(new Event('change'))",
             lambda c: c["card"] == "W2 Card"),
        ]
        for name, action, keep in cases:
            with self.subTest(filter=name):
                b.open(self.page)
                b.evaluate(action)
                want = [c for c in self.changes if keep(c)]
                self.assertTrue(0 < len(want) < len(self.changes))
                self.assertEqual(len(self.shown_rows()), len(want))
                self.assertEqual(b.evaluate("document.body.dataset.shown"), str(len(want)))

    def test_headings_sort_every_table_by_keyboard(self):
        b = self.browser
        b.open(self.page)

        def column(card, index):
            return [row[index] for row in self.shown_rows() if row[0] == card]

        def press_heading(name):
            b.evaluate("Array.from(document.querySelectorAll('th button')).find(function (x) "
                       "{ return x.textContent === '%s'; }).focus()" % name)
            b.press("Enter", "Enter", 13, "\r")

        press_heading("After")
        values = column("END Card", 8)
        numbers = [float(v) for v in values if NUMBER.match(v)]
        self.assertEqual(numbers, sorted(numbers))
        self.assertEqual(values[:len(numbers)], [v for v in values if NUMBER.match(v)])
        self.assertEqual(b.evaluate("document.querySelector('th[data-at=\"5\"]')"
                                    ".getAttribute('aria-sort')"), "ascending")
        press_heading("After")
        numbers = [float(v) for v in column("END Card", 8) if NUMBER.match(v)]
        self.assertEqual(numbers, sorted(numbers, reverse=True))
        press_heading("Field")
        fields = column("W2 Card", 3)
        self.assertEqual(fields, sorted(fields, key=str.lower))
        self.assertEqual(len(self.shown_rows()), len(self.changes))  # sorting hides nothing

    def test_chart_ranks_money_and_quantities_only(self):
        self.browser.open(self.page)
        titles = self.browser.evaluate(
            "Array.from(document.querySelectorAll('#chart g.bar title'))"
            ".map(function (t) { return t.textContent; })")
        self.assertEqual(len(titles), 20)
        ranked = {" \u00b7 ".join(filter(None, [c["card"], c["entry"], c["label"]]))
                  for c in self.changes if relative(c) not in (None, "zero")}
        codes = {c["label"] for c in self.changes if c["kind"] in ("code", "wire size", "text")}
        for title in titles:
            with self.subTest(bar=title):
                self.assertIn(title.split(": ")[0], ranked)
                self.assertNotIn(title.split(": ")[0].split(" \u00b7 ")[-1], codes)

    def test_screenshot(self):
        self.browser.open(self.page)
        shot = self.browser.screenshot()
        self.assertEqual(png_size(shot), (1280, 900))
        self.assertGreater(len(shot), 20000)  # a drawn page, not a blank one

    def test_texts_cannot_break_out_of_the_page(self):
        hostile = os.path.join(self.tmp, "hostile.csv")
        with open(hostile, "wb") as file:
            file.write(b"card,set,entry,field,before,after,units before,units after\n"
                       b"T Card,2230,,Project Location,\"</script><script>window.pwned=1"
                       b"</script>\",<b id=x>bold</b>,,\n"
                       b"T Card,2230,,Currency Name,Gro\xdf,\xff\xfe,,\n")
        page = os.path.join(self.tmp, "hostile.html")
        zel("review", hostile, "-o", page)
        with open(page, "rb") as file:
            text = file.read()
        text.decode("utf-8")  # valid UTF-8 throughout
        self.browser.open(page)
        self.assertIsNone(self.browser.evaluate("window.pwned"))
        self.assertIsNone(self.browser.evaluate("document.getElementById('x')"))
        self.assertEqual([[row[6], row[8]] for row in self.shown_rows()],
                         [["</script><script>window.pwned=1</script>", "<b id=x>bold</b>"],
                          ["Gro\u00df", "\u00ff\u00fe"]])
        self.assertIn("not known", self.browser.evaluate("document.querySelector('header').textContent"))

    def test_siting_page_sorts_and_shows_warnings(self):
        b = self.browser
        b.open(self.siting_page)
        locations = self.study["locations"]
        self.assertEqual(b.evaluate("document.querySelectorAll('#study tbody tr').length"),
                         len(locations))
        self.assertEqual(b.evaluate("document.querySelectorAll('#study tbody li').length"),
                         sum(len(row["warnings"]) for row in locations))
        self.assertEqual(b.evaluate("document.querySelectorAll('svg g.location').length"),
                         len(locations))
        # Opened as compare sorted it, by the project factor.
        self.assertEqual(b.evaluate("document.querySelector('th[data-key=project_factor]')"
                                    ".getAttribute('aria-sort')"), "ascending")
        factors = b.evaluate("Array.from(document.querySelectorAll('#study tbody tr'))"
                             ".map(function (tr) { return tr.cells[11].textContent; })")
        self.assertEqual(len(factors), len(locations))
        self.assertEqual([float(f) for f in factors], sorted(float(f) for f in factors))
        b.evaluate("document.querySelector('th[data-key=money_multiplier] button').click()")
        money = b.evaluate("Array.from(document.querySelectorAll('#study tbody tr'))"
                           ".map(function (tr) { return tr.cells[5].textContent; })")
        values = [float(m) for m in money if m != "n/a"]
        self.assertEqual(values, sorted(values))
        self.assertEqual(money[len(values):], ["n/a"] * (len(money) - len(values)))
        present = [row["name"] for row in locations if row["present"]]
        self.assertEqual(b.evaluate("Array.from(document.querySelectorAll('tr.present'))"
                                    ".map(function (tr) { return tr.cells[0].textContent; })"),
                         [name + " (present)" for name in present])


if __name__ == "__main__":
    unittest.main()
