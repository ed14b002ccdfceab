"""What the module accepts from a Python caller: path kinds, NUL texts, interchange
sources, and the names it gives the library's statuses."""

import io
import json
import os
import pathlib
import re
import shutil
import tempfile
import unittest
from unittest import mock

import zel

DATA = os.environ.get("ZEL_TEST_DATA_DIR", os.path.join(os.path.dirname(__file__), "..", "..",
                                                        "data"))
HEADER = os.environ.get("ZEL_TEST_HEADER",
                        os.path.join(os.path.dirname(__file__), "..", "..", "include", "zel",
                                     "zel.h"))


class _NoCalls:
    """Stands in for the library: any use of it fails the test."""

    def __getattr__(self, name):
        def call(*arguments):
            raise AssertionError("%s was called although the input was refused" % name)
        return call


class ModuleInputsTest(unittest.TestCase):
    def setUp(self):
        zel.set_host_checks(True)
        self.tmp = tempfile.mkdtemp(prefix="zel-python-inputs-")
        self.cache = os.path.join(self.tmp, "cache")
        self.dir = os.path.join(self.tmp, "project")
        zel.relocdb_import(self.cache, os.path.join(DATA, "relocdb.json"))
        zel.project_import(self.dir, os.path.join(DATA, "sample-project.json"))
        self.report = os.path.join(self.tmp, "ZelReport.txt")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_every_kind_of_path_reaches_the_library_as_its_file_name(self):
        # Each kind names a folder made here; the library must create, open and
        # write in exactly that folder (the names are checked on the disk).
        tmp = self.tmp
        kinds = [
            ("ascii str", os.path.join(tmp, "plain")),
            ("Latin-1 letters in a str", os.path.join(tmp, "café")),
            ("CJK letters in a str", os.path.join(tmp, "项目")),
            ("bytes in UTF-8", os.fsencode(os.path.join(tmp, "bytes-é"))),
            ("bytes that are not UTF-8", os.fsencode(tmp) + b"/raw-\xe9\xff"),
            ("pathlib.Path", pathlib.Path(tmp) / "pathlib-项目"),
        ]
        for label, base in kinds:
            with self.subTest(label):
                join = (lambda *parts: os.path.join(base, *parts))
                if isinstance(base, bytes):
                    join = (lambda *parts: os.path.join(base, *[os.fsencode(p) for p in parts]))
                elif isinstance(base, pathlib.Path):
                    join = (lambda *parts: base.joinpath(*parts))
                cache, project, report = join("cache"), join("project"), join("report.txt")
                os.makedirs(base)
                zel.relocdb_import(cache, os.path.join(DATA, "relocdb.json"))
                zel.project_import(project, join_source(DATA, base, "sample-project.json"))
                self.assertEqual(zel.location_code("GERMANY", cache), "36")
                with zel.Project(project, cache) as opened:
                    result = opened.relocate(plant="GERMANY", report=report)
                self.assertTrue(result.committed)
                self.assertTrue(os.path.isfile(report), report)
                exported = zel.project_export(project)
                self.assertEqual(exported["records"]["2230"]["Currency Symbol"], "EUR")
                self.assertEqual(sorted(os.listdir(os.fsencode(base))),
                                 [b"cache", b"project", b"report.txt", b"sample-project.json"])

    def test_a_nul_in_any_text_or_path_is_refused_before_the_library_is_called(self):
        before = zel.project_export(self.dir)
        nul_plant = "GERMANY\0X"
        module_calls = [
            ("location", lambda: zel.location_code(nul_plant, self.cache)),
            ("location as bytes", lambda: zel.location_code(b"GERMANY\0", self.cache)),
            ("cache_dir", lambda: zel.locations(self.cache + "\0x")),
            ("currency", lambda: zel.currency("36\0", self.cache)),
            ("units", lambda: zel.std_voltage(11, "50", "60", units="KV\0V")),
            ("import directory", lambda: zel.project_import(self.dir + "\0x", {})),
            ("import source path", lambda: zel.project_import(self.dir, self.dir + "\0.json")),
            ("export directory", lambda: zel.project_export(pathlib.Path(self.dir + "\0"))),
            ("open directory", lambda: zel.Project(self.dir.encode() + b"\0", self.cache)),
            ("facts format", lambda: zel.location_facts(self.cache, "json\0")),
            ("check format", lambda: zel.relocdb_check(self.cache, "table\0json")),
            ("review changes", lambda: zel.review_page(self.tmp + "/c\0.jsonl")),
            ("workbook output", lambda: zel.compare_workbook("a\n", self.tmp + "/w\0.xlsx", "p")),
        ]
        with mock.patch.object(zel, "_library", _NoCalls()):
            for label, call in module_calls:
                with self.subTest(label), self.assertRaises(ValueError):
                    call()
        with zel.Project(self.dir, self.cache) as project:
            project_calls = [
                ("plant", lambda: project.relocate(plant=nul_plant, report=self.report)),
                ("engineering", lambda: project.relocate(engineering="UNITED\0KINGDOM")),
                ("report", lambda: project.relocate(plant="GERMANY", report=self.report + "\0x")),
                ("changes", lambda: project.scale(2, 1, 1, changes=self.tmp + "/c\0.csv")),
                ("review", lambda: project.scale(2, 1, 1, review=b"r\0.html")),
                ("multipliers", lambda: project.multipliers("GERMANY", "FRANCE\0")),
                ("sort", lambda: project.compare(sort="money\0name")),
                ("study format", lambda: project.study_texts(["csv", "json\0"])),
            ]
            library = project._library
            project._library = _NoCalls()
            try:
                for label, call in project_calls:
                    with self.subTest(label), self.assertRaises(ValueError) as caught:
                        call()
                    self.assertIn("NUL", str(caught.exception))
            finally:
                project._library = library
        self.assertEqual(zel.project_export(self.dir), before)
        self.assertFalse(os.path.exists(self.report))

    def test_every_status_of_the_header_has_its_name(self):
        with open(HEADER, encoding="utf-8") as file:
            header = re.sub(r"/\*.*?\*/", "", file.read(), flags=re.S)
        enumeration = re.search(r"typedef enum\b[^{]*\{(.*?)\}\s*zel_status;", header, re.S)
        self.assertIsNotNone(enumeration, "no zel_status enumeration in " + HEADER)
        declared = {int(number): name for name, number in
                    re.findall(r"\b(ZEL_[A-Z_]+)\s*=\s*(\d+)", enumeration.group(1))}
        self.assertGreaterEqual(len(declared), 14)
        self.assertEqual(zel.STATUS, declared)
        library = zel._load()
        for code, name in declared.items():
            self.assertEqual(library.zel_status_string(code).decode(), name)
            error = zel.ZelError(code, "m")
            self.assertEqual((error.status, error.code, str(error)), (name, code, name + ": m"))
        self.assertEqual(zel.ZelError(99, "").status, "ZEL_STATUS_99")

    def test_every_function_of_the_header_has_a_binding(self):
        with open(HEADER, encoding="utf-8") as file:
            header = re.sub(r"/\*.*?\*/", "", file.read(), flags=re.S)
        declared = set(re.findall(r"\bZEL_API\b[^;(]*?\b(zel_\w+)\s*\(", header))
        self.assertIn("zel_relocate", declared)
        self.assertEqual(set(zel._signatures()), declared)

    def test_a_damaged_store_raises_its_named_status(self):
        with open(os.path.join(self.dir, "STD"), "wb") as file:
            file.write(b"not a store " * 100)
        with self.assertRaises(zel.ZelError) as caught:
            zel.project_export(self.dir)
        self.assertEqual((caught.exception.status, caught.exception.code), ("ZEL_DAMAGED", 13))
        self.assertIn("STD", caught.exception.message)

    def test_interchange_sources_from_paths_files_and_dicts(self):
        path = os.path.join(DATA, "sample-project.json")
        with open(path, "rb") as file:
            contents = file.read()
        expected = zel.project_export(self.dir)
        sources = [
            ("pathlib.Path", lambda: pathlib.Path(path)),
            ("bytes path", lambda: os.fsencode(path)),
            ("binary file", lambda: open(path, "rb")),
            ("text file", lambda: open(path, encoding="utf-8")),
            ("io.BytesIO", lambda: io.BytesIO(contents)),
            ("io.StringIO", lambda: io.StringIO(contents.decode("utf-8"))),
            ("dict", lambda: json.loads(contents)),
        ]
        for index, (label, make) in enumerate(sources):
            with self.subTest(label):
                source = make()
                target = os.path.join(self.tmp, "imported-%d" % index)
                zel.project_import(target, source)
                if hasattr(source, "close"):
                    source.close()
                self.assertEqual(zel.project_export(target), expected)

    def test_a_bad_file_object_is_named_in_the_message(self):
        bad = os.path.join(self.tmp, "bad.json")
        with open(bad, "w", encoding="utf-8") as file:
            file.write("{ not json")
        cases = [(lambda: open(bad, "rb"), bad), (lambda: io.StringIO("{ not json"), "<stream>")]
        for make, name in cases:
            with self.subTest(name), make() as source:
                with self.assertRaises(zel.ZelError) as caught:
                    zel.project_import(os.path.join(self.tmp, "never"), source)
                self.assertEqual(caught.exception.status, "ZEL_BAD_INPUT")
                self.assertTrue(caught.exception.message.startswith(name + ": "),
                                caught.exception.message)
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "never")))

    def test_a_path_is_never_read_as_json_text(self):
        target = os.path.join(self.tmp, "never")
        for source in [os.path.join(self.tmp, "missing.json"), "{}", b"{}",
                       pathlib.Path(self.tmp, "missing.json")]:
            with self.subTest(repr(source)):
                with self.assertRaises(FileNotFoundError):
                    zel.project_import(target, source)
                with self.assertRaises(FileNotFoundError):
                    zel.relocdb_import(target, source)
        self.assertFalse(os.path.exists(target))
        with self.assertRaises(TypeError):
            zel.project_import(target, 42)

    def test_the_installed_version_is_the_library_version(self):
        import importlib.metadata
        try:
            installed = importlib.metadata.version("zel")
        except importlib.metadata.PackageNotFoundError:
            self.skipTest("the module is used from its source folder, not installed with pip")
        self.assertEqual(installed, zel.version())


def join_source(data, base, name):
    """Copies the data file name into base and gives its path in base's own kind."""
    if isinstance(base, bytes):
        target = os.path.join(base, os.fsencode(name))
    elif isinstance(base, pathlib.Path):
        target = base / name
    else:
        target = os.path.join(base, name)
    shutil.copyfile(os.path.join(data, name), target)
    return target


if __name__ == "__main__":
    unittest.main()
