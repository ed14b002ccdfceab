"""The Python module over the built library: each call's main path and its failures."""

import io
import json
import os
import shutil
import tempfile
import unittest

import zel

DATA = os.environ.get("ZEL_TEST_DATA_DIR", os.path.join(os.path.dirname(__file__), "..", "..",
                                                        "data"))


def _page_rows(path):
    """The rows of changed values that a review page embeds."""
    with open(path, encoding="utf-8") as file:
        html = file.read()
    start = html.index('id="review-data">') + len('id="review-data">')
    return json.loads(html[start:html.index("</script>", start)])["rows"]


class ZelModuleTest(unittest.TestCase):
    def setUp(self):
        zel.set_host_checks(True)
        self.tmp = tempfile.mkdtemp(prefix="zel-python-")
        self.cache = os.path.join(self.tmp, "cache")
        self.dir = os.path.join(self.tmp, "project")
        zel.relocdb_import(self.cache, os.path.join(DATA, "relocdb.json"))
        zel.project_import(self.dir, os.path.join(DATA, "sample-project.json"))
        self.report = os.path.join(self.tmp, "ZelReport.txt")

    def tearDown(self):
        zel.set_message_callback(None)
        zel.set_status_callback(None)
        shutil.rmtree(self.tmp)

    def test_lookups(self):
        names = dict(zel.locations(self.cache))
        self.assertEqual(names["GERMANY"], "36")
        self.assertEqual(zel.location_code("germany", self.cache), "36")
        self.assertEqual(zel.currency("36", self.cache), ("Euro", "EUR"))
        self.assertAlmostEqual(zel.std_voltage(11, "50", "60"), 13.8)
        self.assertRegex(zel.version(), r"^\d+\.\d+\.\d+$")

    def test_relocdb_history_diff_and_undo(self):
        shipped = zel.relocdb_export(self.cache)
        self.assertEqual(zel.relocdb_history(self.cache), [])
        with open(os.path.join(DATA, "relocdb.json"), encoding="utf-8") as file:
            edited = json.load(file)
        edited["objects"]["$$$___Country Data - 36"]["TCard_GpCurrencyConversionRate_US"] = 0.95
        zel.relocdb_import(self.cache, edited)

        history = zel.relocdb_history(self.cache)
        self.assertEqual([(h["entry"], h["cells"], h["undone"]) for h in history], [(1, 1, False)])
        self.assertEqual(zel.relocdb_diff(1, self.cache), [{
            "object": "$$$___Country Data - 36", "slot": "TCard_GpCurrencyConversionRate_US",
            "before": "0.9", "after": "0.95"}])
        with self.assertRaises(zel.ZelError) as caught:
            zel.relocdb_diff(2, self.cache)
        self.assertEqual(caught.exception.status, "ZEL_BAD_INPUT")

        zel.relocdb_undo(self.cache)
        self.assertEqual(zel.relocdb_export(self.cache), shipped)
        self.assertEqual([(h["entry"], h["undoes"]) for h in zel.relocdb_history(self.cache)],
                         [(2, 1), (1, None)])
        with self.assertRaises(zel.ZelError) as caught:
            zel.relocdb_undo(self.cache)
        self.assertEqual(caught.exception.status, "ZEL_BAD_INPUT")

    def test_failures_carry_status_and_message(self):
        with self.assertRaises(zel.ZelError) as caught:
            zel.location_code("GERMNY", self.cache)
        self.assertEqual(caught.exception.status, "ZEL_UNKNOWN_LOCATION")
        self.assertIn("did you mean GERMANY?", caught.exception.message)
        with self.assertRaises(zel.ZelError) as caught:
            zel.Project(os.path.join(self.tmp, "none"), self.cache)
        self.assertEqual(caught.exception.status, "ZEL_NO_PROJECT")
        with self.assertRaises(zel.ZelError) as caught:
            zel.Project(self.dir, os.path.join(self.tmp, "no-cache"))
        self.assertEqual(caught.exception.status, "ZEL_NO_DATABASE")
        with self.assertRaises(zel.ZelError) as caught:
            zel.std_voltage(11, "70", "60")
        self.assertEqual(caught.exception.status, "ZEL_BAD_ARGUMENT")
        with self.assertRaises(zel.ZelError) as caught:
            zel.project_import(os.path.join(self.tmp, "bad"), io.StringIO("{ not json"))
        self.assertEqual(caught.exception.status, "ZEL_BAD_INPUT")

    def test_history_undo_and_redo(self):
        imported = zel.project_export(self.dir, history=False)
        with zel.Project(self.dir, self.cache) as project:
            project.relocate(plant="GERMANY", engineering="UNITED KINGDOM", report=self.report)
        relocated = zel.project_export(self.dir, history=False)
        self.assertNotEqual(relocated, imported)
        entries = zel.history(self.dir)
        self.assertEqual([entry["command"] for entry in entries], ["project import", "relocate"])
        self.assertEqual(zel.project_export(self.dir)["history"], entries)
        self.assertIn("undid entry 2", zel.undo(self.dir))
        self.assertEqual(zel.project_export(self.dir, history=False), imported)
        with self.assertRaises(zel.ZelError) as caught:
            zel.undo(self.dir)
        self.assertEqual(caught.exception.status, "ZEL_NOT_FOUND")
        self.assertIn("redid entry 2", zel.redo(self.dir))
        self.assertEqual(zel.project_export(self.dir, history=False), relocated)
        self.assertEqual(zel.history(self.dir)[-1]["redoes"], [2])

    def test_file_to_file_import_and_export(self):
        exported = os.path.join(self.tmp, "exported.json")
        zel.project_export_file(self.dir, exported)
        with open(exported, "rb") as file:
            written = file.read()
        # The same bytes the text-returning call gives, and they import again.
        self.assertEqual(json.loads(written), zel.project_export(self.dir))
        again = os.path.join(self.tmp, "again")
        zel.project_import_file(again, exported)
        again_file = os.path.join(self.tmp, "again.json")
        zel.project_export_file(again, again_file)
        with open(again_file, "rb") as file:
            self.assertEqual(file.read(), written)

        bad = os.path.join(self.tmp, "bad.json")
        with open(bad, "w") as file:
            file.write('{"records": {"1": {"a": [1]}}}')
        for path, says in ((bad, "bad.json: records/1/a: a list holds only texts"),
                           (os.path.join(self.tmp, "missing.json"),
                            "missing.json: cannot be read"),
                           (self.tmp, "cannot be read (Is a directory)")):
            with self.assertRaises(zel.ZelError) as caught:
                zel.project_import_file(again, path)
            self.assertEqual(caught.exception.status, "ZEL_BAD_INPUT")
            self.assertIn(says, caught.exception.message)
        self.assertEqual(zel.project_export(again), zel.project_export(self.dir))

        # An export never lands on a store, nor on a directory.
        for path in (os.path.join(self.dir, "STD"), self.tmp):
            with self.assertRaises(zel.ZelError) as caught:
                zel.project_export_file(self.dir, path)
            self.assertEqual(caught.exception.status, "ZEL_BAD_ARGUMENT")
        self.assertEqual(zel.project_export(self.dir), json.loads(written))
        with self.assertRaises(zel.ZelError) as caught:
            zel.project_export_file(os.path.join(self.tmp, "none"), exported)
        self.assertEqual(caught.exception.status, "ZEL_NO_PROJECT")

    def test_dry_run_then_relocation(self):
        before = zel.project_export(self.dir)
        with zel.Project(self.dir, self.cache) as project:
            multipliers = project.multipliers("GERMANY", "UNITED KINGDOM")
            self.assertAlmostEqual(multipliers["MoneyMultiplier"], 0.9)
            dry = project.relocate(plant="GERMANY", engineering="UNITED KINGDOM",
                                   report=self.report, dry_run=True)
            self.assertFalse(dry.committed)
            self.assertIn("dry run: nothing was changed", dry.summary)
            self.assertEqual(zel.project_export(self.dir), before)
            with self.assertRaises(zel.ZelError) as caught:
                project.relocate(plant="NARNIA", report=self.report)
            self.assertEqual(caught.exception.status, "ZEL_UNKNOWN_LOCATION")
            changes = os.path.join(self.tmp, "changes.jsonl")
            page = os.path.join(self.tmp, "review.html")
            done = project.relocate(plant="GERMANY", engineering="UNITED KINGDOM",
                                    report=self.report, changes=changes, review=page)
            with open(changes) as file:
                listed = [json.loads(line) for line in file]
            # The request's last field reaches the library: the page lists the run's changes.
            self.assertEqual(len(_page_rows(page)), len(listed))
            self.assertIn({"card": "T Card", "set": "2230", "entry": "",
                           "field": "Currency Symbol", "before": "USD", "after": "EUR",
                           "units_before": "", "units_after": "", "label": "Currency symbol",
                           "kind": "code", "before_in_after_currency": "",
                           "relative_change": "", "entry_change": "changed"}, listed)
            self.assertTrue(done.committed)
            self.assertEqual(done.warnings, 0)
            # One count: the result, the summary, the changes file and the page.
            self.assertEqual(done.values_changed, len(listed))
            self.assertIn("values changed: %d," % done.values_changed, done.summary)
        after = zel.project_export(self.dir)
        self.assertEqual(after["records"]["2230"]["Currency Symbol"], "EUR")

    def test_scale_and_compare(self):
        with zel.Project(self.dir, self.cache) as project:
            rows = project.compare(sort="money")
            self.assertEqual(len(rows), len(zel.locations(self.cache)) - 1)  # no retain sentinel
            present = [row["name"] for row in rows if row["present"]]
            self.assertEqual(present, ["UNITED STATES"])
            fee = zel.project_export(self.dir)["records"]["2326"]["Engineering Fee - Cost"]
            page = os.path.join(self.tmp, "scaling.html")
            result = project.scale(2.5, 1, 1, report=self.report, review=page)
            self.assertTrue(result.committed)
            # The page names the record by its card, not its type code.
            self.assertIn(["Standard basis", "", "Engineering Fee - Cost"],
                          [row[1:4] for row in _page_rows(page)])
        scaled = zel.project_export(self.dir)["records"]["2326"]["Engineering Fee - Cost"]
        self.assertAlmostEqual(scaled, fee * 2.5)

    def test_diff_and_scenarios(self):
        exported = os.path.join(self.tmp, "export.json")
        zel.project_export_file(self.dir, exported)
        self.assertEqual(zel.diff(self.dir, exported, self.cache), [])
        before = zel.project_export(self.dir)
        moved = os.path.join(self.tmp, "moved")
        zel.project_import(moved, exported)
        changes = os.path.join(self.tmp, "moved.jsonl")
        with zel.Project(moved, self.cache) as project:
            project.relocate(plant="GERMANY", report=self.report, changes=changes)
        with open(changes) as file:
            listed = [json.loads(line) for line in file]
        records = zel.diff(self.dir, moved, self.cache)
        # The differences are the run's own changes, record for record.
        self.assertEqual([(r["card"], r["field"], r["before"], r["after"]) for r in records],
                         [(c["card"], c["field"], c["before"], c["after"]) for c in listed])
        page = os.path.join(self.tmp, "diff.html")
        self.assertEqual(zel.write_diff(self.dir, moved, page, self.cache), len(listed))
        self.assertEqual(len(_page_rows(page)), len(listed))
        with self.assertRaises(zel.ZelError) as caught:
            zel.diff(self.dir, self.dir + "@99")
        self.assertEqual(caught.exception.status, "ZEL_BAD_ARGUMENT")

        with zel.Project(self.dir, self.cache) as project:
            data = project.scenarios(["GERMANY", "UNITED KINGDOM"])
            self.assertEqual([s["plant"] for s in data["scenarios"]],
                             ["GERMANY (36)", "UNITED KINGDOM (41)"])
            germany = {(r["card"], r["set"], r["entry"], r["field"]): r["scenarios"][0]["after"]
                       for r in data["rows"] if r["scenarios"][0]["changed"]}
            self.assertEqual(germany, {(c["card"], c["set"], c["entry"], c["field"]): c["after"]
                                       for c in listed})
            book = os.path.join(self.tmp, "scenarios.xlsx")
            project.write_scenarios(["GERMANY"], book)
            with open(book, "rb") as file:
                self.assertEqual(file.read(4), b"PK\x03\x04")
            with self.assertRaises(zel.ZelError) as caught:
                project.scenarios(["NARNIA"])
            self.assertEqual(caught.exception.status, "ZEL_UNKNOWN_LOCATION")
        self.assertEqual(zel.project_export(self.dir), before)

    def test_callbacks(self):
        statuses = []
        zel.set_status_callback(lambda percent, line, text: statuses.append((percent, line, text)))
        with zel.Project(self.dir, self.cache) as project:
            project.relocate(plant="GERMANY", report=self.report)
        self.assertIn((0, 1, "Relocation: Completed"), statuses)
        messages = []
        zel.set_message_callback(messages.append)
        zel.set_host_checks(False)
        with self.assertRaises(zel.ZelError):
            zel.location_code("Mars", self.cache)
        self.assertEqual(messages, [zel.Message(
            "Unable to determine the country code for MARS in relocation DB\n", "printf", None)])


if __name__ == "__main__":
    unittest.main()
