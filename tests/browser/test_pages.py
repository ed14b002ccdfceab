"""The review and siting pages in a real browser (headless Chromium), loaded from disk.

The sample project is relocated from the US Gulf Coast to Germany with its
engineering in the United Kingdom, with --changes and --review; the page's rows
must be the changes file's records, and its search, filters and sorting must
show what the records say they should. At 800 px and on a phone nothing on it
is cut, on paper it has every row of every card and no controls, and a card's
"copy as CSV" gives the changes file's lines of its rows.
"""

import csv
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


# What a reader would find cut: an element not whole inside the viewport (or,
# in a box that scrolls, inside the box's content), a bar's parts outside their
# row, an element whose content spills past its own box, a word of a cell (a
# code, a number) broken over two lines.
CUT_JS = """
(function () {
  var faults = [], width = document.documentElement.clientWidth;
  var page = document.documentElement.scrollWidth;
  if (page > width) faults.push('the page scrolls sideways: ' + page + ' > ' + width);
  function name(el) {
    return el.tagName.toLowerCase() + '.' + String(el.className).split(' ').join('.') + ' "' +
        el.textContent.slice(0, 40) + '"';
  }
  function within(r, left, right) { return r.left >= left - 1 && r.right <= right + 1; }
  document.querySelectorAll('body *').forEach(function (el) {
    if (/^(SCRIPT|STYLE|OPTION)$/.test(el.tagName)) return;
    var r = el.getBoundingClientRect();
    if (!r.width && !r.height) return;
    var box = el.parentElement.closest('.scroll'), left = 0, right = width;
    if (box) {
      var b = box.getBoundingClientRect();
      left = b.left + box.clientLeft - box.scrollLeft;
      right = left + box.scrollWidth;
    }
    if (!within(r, left, right)) faults.push('outside its ' + (box ? 'box' : 'viewport') + ': ' +
                                             name(el));
    if (!el.classList.contains('scroll') && getComputedStyle(el).display !== 'inline' &&
        el.clientWidth && el.scrollWidth > el.clientWidth + 1) {
      faults.push('its content spills: ' + name(el));
    }
  });
  document.querySelectorAll('#chart li.bar > *').forEach(function (part) {
    var row = part.parentElement.getBoundingClientRect();
    if (!within(part.getBoundingClientRect(), row.left, row.right)) {
      faults.push('outside its bar: ' + name(part));
    }
  });
  document.querySelectorAll('td, th').forEach(function (cell) {
    cell.childNodes.forEach(function (node) {
      if (node.nodeType !== 3 || !node.textContent.trim() || /\\s/.test(node.textContent.trim())) {
        return;
      }
      var range = document.createRange();
      range.selectNodeContents(node);
      if (range.getClientRects().length > 1) faults.push('a word wraps: ' + node.textContent);
    });
  });
  return faults;
})()
"""

# The shown rows of each section, by card.
ROW_COUNTS_JS = """
Object.fromEntries(Array.from(document.querySelectorAll('section.card:not([hidden])'))
    .map(function (s) { return [s.dataset.card, s.querySelectorAll('tbody tr').length]; }))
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
        # The same run again on a copy, for its changes file as CSV.
        copy = os.path.join(cls.tmp, "project-copy")
        zel("project", "import", copy, os.path.join(DATA, "sample-project.json"))
        changes_csv = os.path.join(cls.tmp, "changes.csv")
        zel("--cache-dir", cache, "relocate", copy, "--plant", "GERMANY", "--engr",
            "UNITED KINGDOM", "--changes", changes_csv, "--quiet", cwd=cls.tmp)
        with open(changes_csv, encoding="utf-8", newline="") as file:
            cls.changes_csv = file.read()
        # A card of more rows than a table shows at a time, and a card of three.
        long_changes = os.path.join(cls.tmp, "long.csv")
        with open(long_changes, "w", encoding="utf-8") as file:
            file.write("card,set,entry,field,before,after,units before,units after\n")
            for i in range(150):
                file.write("Long Card,2230,,Field %d,%d,%d,,\n" % (i, i, i + 1))
            for i in range(3):
                file.write("Short Card,2231,,Other %d,%d,%d,,\n" % (i, i, i + 2))
        cls.long_page = os.path.join(cls.tmp, "long.html")
        zel("review", long_changes, "-o", cls.long_page)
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
            "Array.from(document.querySelectorAll('#chart li.bar'))"
            ".map(function (t) { return t.title; })")
        self.assertEqual(len(titles), 20)
        # Above the chart, the money change per card; the controls and tables follow.
        self.assertEqual(self.browser.evaluate(
            "['#money-by-card', '#chart', '.controls', '#sections'].map(function (s) "
            "{ return document.querySelector(s).getBoundingClientRect().top; })"
            ".every(function (top, i, all) { return i === 0 || all[i - 1] < top; })"), True)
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

    def test_nothing_is_cut_at_800_px_and_on_a_phone(self):
        b = self.browser
        try:
            for width, mobile in ((800, False), (390, True)):
                for page in (self.page, self.long_page):
                    with self.subTest(width=width, page=os.path.basename(page)):
                        b.resize(width, 900, mobile)
                        b.open(page)
                        self.assertEqual(b.evaluate(CUT_JS), [])
                        self.assertEqual(png_size(b.screenshot()), (width, 900))
                # The wide tables scroll inside their own box instead.
                self.assertTrue(b.evaluate(
                    "Array.from(document.querySelectorAll('section.card .scroll'))"
                    ".every(function (s) { return s.scrollWidth > s.clientWidth; })"))
        finally:
            b.resize(1280, 900)
        # The check sees a cut: a bar made wider than its row is found.
        b.open(self.page)
        b.evaluate("document.querySelector('#chart li.bar .fill').style.width = '2000px'")
        self.assertTrue(any("outside" in fault for fault in b.evaluate(CUT_JS)))

    def test_print_has_every_row_of_every_card_and_no_controls(self):
        b = self.browser
        b.open(self.long_page)
        self.assertEqual(b.evaluate(ROW_COUNTS_JS), {"Long Card": 100, "Short Card": 3})
        b.evaluate("var s = document.getElementById('card'); s.value = '1';"
                   "s.dispatchEvent(new Event('change'))")
        self.assertEqual(b.evaluate(ROW_COUNTS_JS), {"Short Card": 3})
        try:
            b.emulate_media("print")
            b.wait_for("document.body.dataset.printing === 'true'")
            self.assertEqual(b.evaluate(ROW_COUNTS_JS), {"Long Card": 150, "Short Card": 3})
            self.assertEqual(b.evaluate(
                "Array.from(document.querySelectorAll('.controls, button, .keys'))"
                ".filter(function (e) { return e.getBoundingClientRect().height > 0; }).length"), 0)
        finally:
            b.emulate_media("")
        b.wait_for("document.body.dataset.printing === undefined")
        self.assertEqual(b.evaluate(ROW_COUNTS_JS), {"Short Card": 3})  # the screen as it was

        # Printed to PDF by the browser itself: every card, its count, its last rows.
        if not shutil.which("pdftotext"):
            self.fail("pdftotext (poppler-utils, scripts/packages.sh) is needed to read the PDF")
        for page, cards in ((self.page, [c["card"] for c in self.changes]),
                            (self.long_page, ["Long Card"] * 150 + ["Short Card"] * 3)):
            with self.subTest(page=os.path.basename(page)):
                pdf = b.print_to_pdf(page)
                self.assertEqual(pdf[:5], b"%PDF-")
                text = subprocess.run(["pdftotext", "-", "-"], input=pdf, capture_output=True,
                                      check=True).stdout.decode()
                for card, count in {c: cards.count(c) for c in cards}.items():
                    self.assertRegex(text, r"%s\s*%d values?" % (re.escape(card), count))
                for absent in ("Copy as CSV", "Only numbers", "Show 100 more"):
                    self.assertNotIn(absent, text)
        self.assertIn("Field 149", text)  # beyond the rows a screen shows at first

    def copy_card(self, card):
        """Presses the card's "Copy as CSV" and gives the clipboard and what the page says."""
        b = self.browser
        section = ("Array.from(document.querySelectorAll('section.card')).find(function (s) "
                   "{ return s.dataset.card === %s; })" % json.dumps(card))
        b.evaluate("navigator.clipboard.writeText('')")
        b.evaluate(section + ".querySelector('.copied').textContent = ''")
        b.evaluate(section + ".querySelector('button.copy').focus()")
        b.press("Enter", "Enter", 13, "\r")
        b.wait_for(section + ".querySelector('.copied').textContent !== ''")
        return (b.evaluate("navigator.clipboard.readText()"),
                b.evaluate(section + ".querySelector('.copied').textContent"))

    def test_copy_as_csv_gives_the_cards_lines_of_the_changes_file(self):
        b = self.browser
        b.allow_clipboard()
        lines = self.changes_csv.splitlines(keepends=True)
        card_of = {line: next(csv.reader([line]))[0] for line in lines[1:]}
        b.open(self.page)
        for card in ("W2 Card", "END Card", "Standard basis"):
            with self.subTest(card=card):
                want = [line for line in lines[1:] if card_of[line] == card]
                self.assertTrue(want)
                text, status = self.copy_card(card)
                self.assertEqual(text, lines[0] + "".join(want))
                self.assertEqual(status, "Copied %d rows" % len(want))
        # Filtered, the copy holds the rows shown, no others.
        b.evaluate("document.getElementById('search').focus()")
        b.type_text("wage")
        shown = [r for r in self.shown_rows() if r[0] == "W2 Card"]
        b.wait_for("document.body.dataset.shown !== '%d'" % len(self.changes))
        shown = [r for r in self.shown_rows() if r[0] == "W2 Card"]
        self.assertTrue(0 < len(shown) < len([l for l in lines if card_of.get(l) == "W2 Card"]))
        text, status = self.copy_card("W2 Card")
        copied = text.splitlines(keepends=True)
        self.assertEqual(copied[0], lines[0])
        self.assertEqual([next(csv.reader([l]))[3] for l in copied[1:]], [r[3] for r in shown])
        self.assertTrue(set(copied[1:]) <= set(lines))

    def test_copy_as_csv_keeps_cells_safe_for_a_spreadsheet(self):
        fixture = os.path.join(self.tmp, "formulas.csv")
        with open(fixture, "w", encoding="utf-8") as file:
            file.write('card,set,entry,field,before,after,units before,units after\n'
                       'T Card,2230,,Note,=1+2,"a, ""b""",,\n'
                       'T Card,2230,,Other,-3.5,-x,,\n'
                       'T Card,2230,,Third,@SUM(A1), lead,,\n')
        page = os.path.join(self.tmp, "formulas.html")
        zel("review", fixture, "-o", page)
        b = self.browser
        b.allow_clipboard()
        b.open(page)
        text, _ = self.copy_card("T Card")
        copied = text.splitlines()
        self.assertEqual(len(copied), 4)
        # A formula gets its quote, a number stays a number, quotes and commas are quoted.
        for line, start in zip(copied[1:], ['T Card,2230,,Note,\'=1+2,"a, ""b""",,,',
                                            "T Card,2230,,Other,-3.5,'-x,,,",
                                            'T Card,2230,,Third,\'@SUM(A1)," lead",,,']):
            self.assertTrue(line.startswith(start), line)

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
