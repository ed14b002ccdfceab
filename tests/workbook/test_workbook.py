"""The workbooks read back with the standard library (zipfile and XML).

The sample project is relocated to Germany with its engineering in the United
Kingdom twice, from two imports of it: once with --changes FILE.csv, once with
--changes FILE.xlsx. Every card's sheet must hold the changes file's records
of that card, in its order, cell for cell, with the values of number kinds as
number cells. The siting study's workbook must hold compare --format csv's rows.
"""

import csv
import io
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile
import xml.etree.ElementTree as ET

ZEL = os.environ["ZEL_TOOL"]
DATA = os.environ["ZEL_TEST_DATA_DIR"]
NS = {
    "m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "p": "http://schemas.openxmlformats.org/package/2006/relationships",
}
NUMBER = re.compile(r"^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$")
NUMBER_KINDS = ("money", "money rate", "quantity", "percent")

# A card sheet's columns and the changes file's, side by side.
COLUMNS = {
    "Label": "label",
    "Field": "field",
    "Set": "set",
    "Entry": "entry",
    "Kind": "kind",
    "Units before": "units before",
    "Before": "before",
    "Units after": "units after",
    "After": "after",
    "Before in after-currency": "before in after-currency",
    "Relative change": "relative change",
}


def zel(*args, cwd=None, check=True):
    run = subprocess.run([ZEL] + list(args), cwd=cwd, capture_output=True)
    if check and run.returncode != 0:
        raise AssertionError("zel %s: %s" % (" ".join(args), run.stderr.decode()))
    return run


class Cell:
    """A cell as the workbook holds it: a number or a text."""

    def __init__(self, value, numeric):
        self.value, self.numeric = value, numeric


def column_index(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    index = 0
    for letter in letters:
        index = index * 26 + ord(letter) - ord("A") + 1
    return index - 1


class Workbook:
    """The sheets of an .xlsx file by name, in order, each as rows of cells."""

    def __init__(self, path):
        with zipfile.ZipFile(path) as book:
            self.parts = {name: book.read(name) for name in book.namelist()}
        strings = []
        if "xl/sharedStrings.xml" in self.parts:
            for item in ET.fromstring(self.parts["xl/sharedStrings.xml"]).findall("m:si", NS):
                strings.append("".join(t.text or "" for t in item.iter("{%s}t" % NS["m"])))
        rels = ET.fromstring(self.parts["xl/_rels/workbook.xml.rels"])
        targets = {rel.get("Id"): rel.get("Target") for rel in rels.findall("p:Relationship", NS)}
        self.names, self.sheets, self.xml = [], {}, {}
        workbook = ET.fromstring(self.parts["xl/workbook.xml"])
        for sheet in workbook.find("m:sheets", NS).findall("m:sheet", NS):
            name = sheet.get("name")
            target = targets[sheet.get("{%s}id" % NS["r"])]
            root = ET.fromstring(self.parts["xl/" + target.lstrip("/").removeprefix("xl/")])
            rows = []
            for row in root.find("m:sheetData", NS).findall("m:row", NS):
                cells = {}
                for c in row.findall("m:c", NS):
                    kind, v = c.get("t", "n"), c.find("m:v", NS)
                    if kind == "s":
                        cells[column_index(c.get("r"))] = Cell(strings[int(v.text)], False)
                    elif kind == "inlineStr":
                        text = "".join(t.text or "" for t in c.iter("{%s}t" % NS["m"]))
                        cells[column_index(c.get("r"))] = Cell(text, False)
                    elif kind == "n":
                        cells[column_index(c.get("r"))] = Cell(float(v.text), True)
                    else:
                        cells[column_index(c.get("r"))] = Cell(v.text if v is not None else "", False)
                width = max(cells) + 1 if cells else 0
                rows.append([cells.get(i, Cell("", False)) for i in range(width)])
            self.names.append(name)
            self.sheets[name] = rows
            self.xml[name] = root

    def table(self, name):
        """The sheet's rows as dictionaries by its heading."""
        rows = self.sheets[name]
        heading = [cell.value for cell in rows[0]]
        return [{heading[i]: (row[i] if i < len(row) else Cell("", False))
                 for i in range(len(heading))} for row in rows[1:]]


def same(cell, text, test, where):
    """The cell holds what the CSV cell text says: the number, or the text itself."""
    if cell.numeric:
        test.assertRegex(text, NUMBER, where)
        test.assertAlmostEqual(cell.value, float(text), delta=abs(float(text)) * 1e-12, msg=where)
    else:
        test.assertEqual(cell.value, text, where)


class WorkbookTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zel-workbook-")
        cls.cache = os.path.join(cls.tmp, "cache")
        zel("--cache-dir", cls.cache, "relocdb", "import", os.path.join(DATA, "relocdb.json"))
        cls.projects = {}
        for name in ("csv", "xlsx", "study", "scale-csv", "scale-xlsx"):
            cls.projects[name] = os.path.join(cls.tmp, name)
            zel("project", "import", cls.projects[name], os.path.join(DATA, "sample-project.json"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def relocate(self, project, changes, *extra):
        return zel("--cache-dir", self.cache, "relocate", self.projects[project], "--plant",
                   "GERMANY", "--engr", "UNITED KINGDOM", "--changes", changes, "--quiet",
                   *extra, cwd=self.tmp)

    def check_frozen_and_filtered(self, book):
        for name in book.names:
            root = book.xml[name]
            pane = root.find("m:sheetViews/m:sheetView/m:pane", NS)
            self.assertIsNotNone(pane, name)
            self.assertEqual((pane.get("state"), pane.get("ySplit")), ("frozen", "1"), name)
            rows = book.sheets[name]
            last = "%s%d" % (chr(ord("A") + len(rows[0]) - 1), len(rows))
            self.assertEqual(root.find("m:autoFilter", NS).get("ref"), "A1:" + last, name)

    def scale(self, project, changes):
        return zel("--cache-dir", self.cache, "scale", self.projects[project], "--money", "2.5",
                   "--manhours", "1.2", "--capacity", "1", "--changes", changes, "--quiet",
                   cwd=self.tmp)

    def test_every_card_sheet_holds_the_changes_files_records(self):
        listed = os.path.join(self.tmp, "changes.csv")
        book_path = os.path.join(self.tmp, "changes.xlsx")
        self.relocate("csv", listed)
        self.relocate("xlsx", book_path)
        book, records = self.check_against_changes_file(book_path, listed)
        summary = {row["Item"].value: row["Value"] for row in book.table("Summary")}
        self.assertEqual(summary["Values changed"].value, len(records))
        self.assertTrue(summary["Values changed"].numeric)
        self.assertEqual(summary["New plant location"].value, "GERMANY (36)")
        self.assertAlmostEqual(summary["Money compared at the run's rate (EUR per USD)"].value, 0.9)
        self.assertIn("ConvRatePLCUperILCU", summary)
        self.assertNotIn("Dry run", summary)

    def test_a_scalings_workbook_holds_its_changes_files_records(self):
        listed = os.path.join(self.tmp, "scaled.csv")
        book_path = os.path.join(self.tmp, "scaled.xlsx")
        self.scale("scale-csv", listed)
        self.scale("scale-xlsx", book_path)
        book, records = self.check_against_changes_file(book_path, listed)
        self.assertGreater(len(records), 0)
        summary = {row["Item"].value: row["Value"] for row in book.table("Summary")}
        self.assertEqual(summary["Values changed"].value, len(records))

    def check_against_changes_file(self, book_path, listed):
        """Every card's sheet against the changes file's records of that card."""
        with open(listed, encoding="utf-8", newline="") as file:
            records = list(csv.DictReader(file))
        book = Workbook(book_path)
        self.check_frozen_and_filtered(book)

        # The cards in the changes file's order, each on the sheet the list names.
        cards = []
        for record in records:
            if record["card"] not in cards:
                cards.append(record["card"])
        card_list = book.table("Cards")
        self.assertEqual([row["Card"].value for row in card_list], cards)
        self.assertEqual(book.names, ["Summary", "Cards"] + [row["Sheet"].value for row in card_list])
        for row in card_list:
            self.assertLessEqual(len(row["Sheet"].value), 31)

        numeric_values = 0
        for row in card_list:
            card = row["Card"].value
            expected = [record for record in records if record["card"] == card]
            sheet = book.table(row["Sheet"].value)
            self.assertEqual(row["Values changed"].value, len(expected), card)
            self.assertEqual(len(sheet), len(expected), card)
            for i, (got, want) in enumerate(zip(sheet, expected)):
                for column, key in COLUMNS.items():
                    where = "%s row %d, %s" % (card, i + 1, column)
                    same(got[column], want[key], self, where)
                # Numbers as numbers: every value of a number kind that is a number.
                for column, key in (("Before", "before"), ("After", "after"),
                                    ("Before in after-currency", "before in after-currency"),
                                    ("Relative change", "relative change")):
                    if (want["kind"] in NUMBER_KINDS or column not in ("Before", "After")) \
                            and NUMBER.match(want[key]):
                        self.assertTrue(got[column].numeric, "%s row %d, %s" % (card, i + 1, column))
                        numeric_values += 1
        self.assertGreater(numeric_values, len(records) // 4)
        return book, records

    def test_a_dry_runs_workbook_says_so_and_the_project_is_kept(self):
        book_path = os.path.join(self.tmp, "dry.xlsx")
        self.relocate("study", book_path, "--dry-run")
        summary = Workbook(book_path).table("Summary")
        self.assertEqual((summary[0]["Item"].value, summary[0]["Value"].value),
                         ("Dry run", "dry run: nothing was changed"))
        again = os.path.join(self.tmp, "dry-again.xlsx")
        self.relocate("study", again, "--dry-run")
        # Nothing was changed: the same run again finds every change again.
        def counts(path):
            return [(row["Card"].value, row["Values changed"].value)
                    for row in Workbook(path).table("Cards")]
        self.assertEqual(counts(again), counts(book_path))
        self.assertGreater(len(counts(again)), 10)

    def test_the_study_workbook_holds_the_studys_csv_rows(self):
        study = zel("--cache-dir", self.cache, "compare", self.projects["study"], "--format",
                    "csv").stdout.decode()
        rows = list(csv.reader(io.StringIO(study)))
        book_path = os.path.join(self.tmp, "study.xlsx")
        zel("--cache-dir", self.cache, "compare", self.projects["study"], "--format", "xlsx",
            "-o", book_path)
        book = Workbook(book_path)
        self.assertEqual(book.names, ["Summary", "Siting study"])
        self.check_frozen_and_filtered(book)
        sheet = book.sheets["Siting study"]
        self.assertEqual([cell.value for cell in sheet[0]], rows[0])
        self.assertEqual(len(sheet), len(rows))
        code = rows[0].index("code")
        for r, (got, want) in enumerate(zip(sheet[1:], rows[1:])):
            cells = got + [Cell("", False)] * (len(want) - len(got))
            for c, text in enumerate(want):
                same(cells[c], text, self, "row %d, %s" % (r + 1, rows[0][c]))
                if NUMBER.match(text) and c != code:
                    self.assertTrue(cells[c].numeric, "row %d, %s" % (r + 1, rows[0][c]))
            self.assertFalse(cells[code].numeric, "a ZEL code stays a text")

    def test_a_workbook_without_its_path_is_a_usage_error(self):
        run = zel("--cache-dir", self.cache, "compare", self.projects["study"], "--format",
                  "xlsx", check=False)
        self.assertEqual(run.returncode, 2)
        self.assertIn("-o FILE.xlsx", run.stderr.decode())


if __name__ == "__main__":
    unittest.main()
