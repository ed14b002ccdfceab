"""The module's calls give what the `zel` command prints for the same request."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import zel

DATA = os.environ.get("ZEL_TEST_DATA_DIR", os.path.join(os.path.dirname(__file__), "..", "..",
                                                        "data"))
BINARY = os.environ.get("ZEL_TEST_BINARY")


@unittest.skipUnless(BINARY, "ZEL_TEST_BINARY names no zel binary")
class CommandAgreementTest(unittest.TestCase):
    def setUp(self):
        zel.set_host_checks(True)
        self.tmp = tempfile.mkdtemp(prefix="zel-python-cli-")
        self.cache = os.path.join(self.tmp, "cache")
        self.dir = os.path.join(self.tmp, "project")
        zel.relocdb_import(self.cache, os.path.join(DATA, "relocdb.json"))
        zel.project_import(self.dir, os.path.join(DATA, "sample-project.json"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def zel(self, *arguments, status=0):
        """What `zel --cache-dir CACHE arguments...` prints: (stdout, stderr) as text."""
        done = subprocess.run([BINARY, "--cache-dir", self.cache] + list(arguments),
                              capture_output=True, cwd=self.tmp)
        self.assertEqual(done.returncode, status, done.stderr)
        return done.stdout.decode("utf-8"), done.stderr.decode("utf-8")

    def read(self, name):
        with open(os.path.join(self.tmp, name), encoding="utf-8") as file:
            return file.read()

    def test_study_texts_are_what_compare_writes(self):
        for sort, engineering in (("money", None), ("labour", "UNITED KINGDOM")):
            with self.subTest(sort=sort, engineering=engineering):
                engr = ["--engr", engineering] if engineering else []
                table, _ = self.zel("compare", self.dir, "--sort", sort, *engr)
                csv, _ = self.zel("compare", self.dir, "--sort", sort, "--format", "csv",
                                  "--chart", "chart.svg", "--html", "study.html", *engr)
                study, _ = self.zel("compare", self.dir, "--sort", sort, "--format", "json",
                                    *engr)
                with zel.Project(self.dir, self.cache) as project:
                    texts = project.study_texts(["table", "csv", "json", "svg", "html"],
                                                engineering, sort)
                    self.assertEqual(json.loads(texts[2]), project.study(engineering, sort))
                self.assertEqual(texts, [table, csv, study, self.read("chart.svg"),
                                         self.read("study.html")])
        with zel.Project(self.dir, self.cache) as project:
            with self.assertRaises(TypeError):
                project.study_texts("csv")
            with self.assertRaises(ValueError):
                project.study_texts([])
            with self.assertRaises(zel.ZelError) as caught:
                project.study_texts(["csv", "pdf"])
            self.assertEqual(caught.exception.status, "ZEL_BAD_ARGUMENT")

    def test_compare_columns_are_the_sorts_compare_takes(self):
        columns = zel.compare_columns()
        _, refused = self.zel("compare", self.dir, "--sort", "bogus", status=2)
        listed = refused[refused.index("{") + 1:refused.index("}")].split(",")
        self.assertEqual(columns, listed)
        with zel.Project(self.dir, self.cache) as project:
            for column in columns:
                with self.subTest(column):
                    printed, _ = self.zel("compare", self.dir, "--sort", column, "--format",
                                          "csv")
                    self.assertEqual(project.study_texts(["csv"], sort=column), [printed])

    def test_compare_workbook_holds_the_cells_compare_writes(self):
        if not zel.workbooks_available():
            with self.assertRaises(zel.ZelError) as caught:
                zel.compare_workbook("a,b\n1,2\n", os.path.join(self.tmp, "w.xlsx"), "p")
            self.assertEqual(caught.exception.status, "ZEL_WRITE_ERROR")
            self.skipTest("this build writes no workbooks")
        self.zel("compare", self.dir, "--sort", "money", "--format", "xlsx", "-o", "cli.xlsx")
        with zel.Project(self.dir, self.cache) as project:
            csv = project.study_texts(["csv"], sort="money")[0]
        ours = os.path.join(self.tmp, "module.xlsx")
        zel.compare_workbook(csv, ours, self.dir, None, "money")

        def sheets(path):
            # The parts of the workbook but its creation time.
            with zipfile.ZipFile(path) as book:
                return {name: book.read(name) for name in book.namelist()
                        if name != "docProps/core.xml"}
        self.assertEqual(sheets(ours), sheets(os.path.join(self.tmp, "cli.xlsx")))
        with self.assertRaises(zel.ZelError) as caught:
            zel.compare_workbook('a,"b\n1,2\n', os.path.join(self.tmp, "bad.xlsx"), "p")
        self.assertEqual(caught.exception.status, "ZEL_BAD_INPUT")
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "bad.xlsx")))
        with self.assertRaises(TypeError):
            zel.compare_workbook(42, ours, "p")

    def test_location_facts_are_what_locations_long_prints(self):
        for form in ("table", "csv", "json"):
            with self.subTest(form):
                printed, _ = self.zel("locations", "--long", "--format", form)
                self.assertEqual(zel.location_facts(self.cache, form), printed)
        self.assertIn("GERMANY", zel.location_facts(self.cache))
        with self.assertRaises(zel.ZelError) as caught:
            zel.location_facts(self.cache, "xml")
        self.assertEqual(caught.exception.status, "ZEL_BAD_ARGUMENT")
        with self.assertRaises(zel.ZelError) as caught:
            zel.location_facts(os.path.join(self.tmp, "no-cache"))
        self.assertEqual(caught.exception.status, "ZEL_NO_DATABASE")

    def test_relocdb_check_is_what_relocdb_check_prints(self):
        with open(os.path.join(DATA, "relocdb.json"), encoding="utf-8") as file:
            damaged = json.load(file)
        del damaged["objects"]["$$$___Country Data - 36"]["TCard_GpCurrencyConversionRate_US"]
        zel.relocdb_import(self.cache, damaged)
        for form in ("table", "json"):
            with self.subTest(form):
                printed, said = self.zel("relocdb", "check", "--format", form, status=1)
                check = zel.relocdb_check(self.cache, form)
                self.assertEqual((check.text, "zel: %s\n" % check.summary), (printed, said))
                self.assertGreater(check.findings, 0)
        self.assertIn("TCard_GpCurrencyConversionRate_US", zel.relocdb_check(self.cache).text)
        with self.assertRaises(zel.ZelError) as caught:
            zel.relocdb_check(self.cache, "csv")
        self.assertEqual(caught.exception.status, "ZEL_BAD_ARGUMENT")

    def test_review_page_is_what_review_writes(self):
        changes = os.path.join(self.tmp, "run.jsonl")
        report = os.path.join(self.tmp, "run.txt")
        with zel.Project(self.dir, self.cache) as project:
            project.relocate(plant="GERMANY", report=report, changes=changes, dry_run=True)
            summary = project.last_run_summary()
        self.assertIn("dry run: nothing was changed", summary)
        self.assertEqual(summary, zel._owned_text(zel._load().zel_last_run_summary))
        printed, _ = self.zel("review", changes, "--report", report, "-o", "-")
        self.assertEqual(zel.review_page(changes, report, self.cache), printed)
        with open(changes, "rb") as file, open(report, "rb") as other:
            self.assertEqual(zel.review_page_text(file.read(), changes, other.read(), report,
                                                  self.cache), printed)
        written = os.path.join(self.tmp, "page.html")
        zel.write_review_page(changes, written, report, self.cache)
        self.assertEqual(self.read("page.html"), printed)

        not_changes = os.path.join(self.tmp, "not.jsonl")
        with open(not_changes, "w", encoding="utf-8") as file:
            file.write("not json\n")
        for call in (lambda: zel.review_page(not_changes),
                     lambda: zel.review_page(os.path.join(self.tmp, "missing.jsonl")),
                     lambda: zel.review_page_text("not json\n", "run.jsonl")):
            with self.assertRaises(zel.ZelError) as caught:
                call()
            self.assertEqual(caught.exception.status, "ZEL_BAD_INPUT")
        with self.assertRaises(zel.ZelError) as caught:
            zel.write_review_page(changes, self.tmp, report)
        self.assertIn(caught.exception.status, ("ZEL_WRITE_ERROR", "ZEL_BAD_ARGUMENT"))

    def test_export_without_history_to_a_file_is_what_export_no_history_prints(self):
        path = os.path.join(self.tmp, "contents.json")
        zel.project_export_file(self.dir, path, history=False)
        printed, _ = self.zel("project", "export", self.dir, "--no-history")
        self.assertEqual(self.read("contents.json"), printed)
        self.assertNotIn("history", json.loads(printed))


if __name__ == "__main__":
    unittest.main()
