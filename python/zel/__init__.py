"""Relocation of plant cost estimates from Python, over the C interface of libZEL1.

Only the standard library is used: the shared library is loaded with ctypes.
It is found, in this order, at the path in the environment variable
ZEL_LIBRARY, by the system's library search ("libZEL1.so.2", then
"libZEL1.so"), or through ctypes.util.find_library("ZEL1").

Paths are given as str, bytes or os.PathLike and reach the library in the
file-system encoding (os.fsencode), so a path that Python can open, the library
can open too. Other texts (locations, sort columns) are the system's 8-bit
texts: str is encoded as Latin-1, bytes pass as they are. A NUL in any text or
path raises ValueError before the library is called, since the library would
read only up to it.

Every failure of the library raises ZelError, which carries the status's name
("ZEL_NO_PROJECT"), its number and its message, the sentence `zel` prints
after "zel: ".

    import zel
    with zel.Project("work/project", cache_dir="work/cache") as project:
        print(project.multipliers("GERMANY", "UNITED KINGDOM"))
        result = project.relocate(plant="GERMANY", engineering="UNITED KINGDOM",
                                  dry_run=True, report="review.txt")
        print(result.summary)
        for row in project.compare(sort="money"):
            print(row["name"], row["money_multiplier"])

Threads: any thread may call the module. The library runs one call at a time
per process, so calls from several threads wait for each other (the GIL is
released while they wait) and give what the same calls one after another
give. A call on a Project that is in a call on another thread raises ZelError
ZEL_BUSY at once. The message and status callbacks, and the checks switch,
belong to the thread that set them; a callback runs on the calling thread,
inside the call, and may not call the module (that raises ZEL_BUSY).
"""

import ctypes
import csv
import ctypes.util
import io
import json
import re
import os
import threading
from collections import namedtuple
from typing import IO, Any, Callable, Dict, List, Optional, Sequence, Tuple, Union

__all__ = [
    "ZelError", "Project", "RunResult", "STATUS", "status_name", "version", "locations",
    "location_code", "currency", "std_voltage", "project_import", "project_export",
    "project_import_file", "project_export_file", "relocdb_import", "relocdb_export", "relocdb_history", "relocdb_diff", "relocdb_undo",
    "diff", "write_diff", "set_host_checks", "set_message_callback",
    "set_status_callback", "Message", "history", "undo", "redo", "set_wait_seconds",
    "set_message_boxes", "compare_columns", "workbooks_available", "compare_workbook",
    "location_facts", "relocdb_check", "RelocdbCheck", "review_page", "write_review_page",
    "review_page_text",
]

Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Text = Union[str, bytes]
# An interchange file: a path to it, an open file (text or binary), or its contents as a dict.
Source = Union[Path, IO[str], IO[bytes], Dict[str, Any]]

# The statuses of the C interface (zel_status in zel.h), by number. The module's
# tests compare this table with the header's enumeration.
STATUS: Dict[int, str] = {
    0: "ZEL_OK", 1: "ZEL_BAD_ARGUMENT", 2: "ZEL_NO_DATABASE", 3: "ZEL_NO_PROJECT",
    4: "ZEL_UNKNOWN_LOCATION", 5: "ZEL_REPORT_ERROR", 6: "ZEL_BUSY", 7: "ZEL_RUN_FAILED",
    8: "ZEL_STRICT_STOP", 9: "ZEL_WRITE_ERROR", 10: "ZEL_BAD_INPUT", 11: "ZEL_NOT_FOUND",
    12: "ZEL_AFTER_COMMIT", 13: "ZEL_DAMAGED", 14: "ZEL_INTERNAL", 15: "ZEL_NO_MEMORY",
}


def status_name(code: int) -> str:
    """The name of a status number, as zel.h spells it ("ZEL_STATUS_<n>" for one it lacks)."""
    return STATUS.get(code, "ZEL_STATUS_%d" % code)


class ZelError(Exception):
    """A call of the library failed.

    status is the status's name as zel.h spells it ("ZEL_NO_PROJECT"), code its
    number, message the sentence that names what the failure is about."""

    def __init__(self, code: int, message: str) -> None:
        self.code = code
        self.status = status_name(code)
        self.message = message
        super().__init__("%s: %s" % (self.status, message) if message else self.status)


RunResult = namedtuple("RunResult", "committed warnings values_changed summary")


class _Record(ctypes.Structure):
    """A record of zel.h: its first field, size, is set to the record's own size."""

    def __init__(self, *args, **kwargs):
        super().__init__(ctypes.sizeof(type(self)), *args, **kwargs)


class _RunResult(_Record):
    _fields_ = [("size", ctypes.c_size_t), ("committed", ctypes.c_int),
                ("warnings", ctypes.c_int), ("values_changed", ctypes.c_int)]


class _RunOptions(ctypes.Structure):
    _fields_ = [("report_path", ctypes.c_char_p), ("changes_path", ctypes.c_char_p),
                ("dry_run", ctypes.c_int), ("strict", ctypes.c_int),
                ("review_path", ctypes.c_char_p)]


def _run_options(report: Optional["Path"], changes: Optional["Path"], dry_run: bool,
                 strict: bool, review: Optional["Path"]) -> "_RunOptions":
    """The run options both requests share, from relocate's and scale's arguments."""
    return _RunOptions(report_path=_path(report, "report"), changes_path=_path(changes, "changes"),
                       dry_run=int(dry_run), strict=int(strict),
                       review_path=_path(review, "review"))


class _Relocation(_Record):
    _fields_ = [("size", ctypes.c_size_t), ("plant", ctypes.c_char_p),
                ("engineering", ctypes.c_char_p), ("retain_schedule", ctypes.c_int),
                ("retain_constr_escalation", ctypes.c_int),
                ("retain_engr_escalation", ctypes.c_int), ("run", _RunOptions)]


class _Scaling(_Record):
    _fields_ = [("size", ctypes.c_size_t), ("money", ctypes.c_double),
                ("manhours", ctypes.c_double), ("capacity", ctypes.c_double),
                ("civil_option", ctypes.c_int), ("engineering_option", ctypes.c_int),
                ("run", _RunOptions)]


_MULTIPLIER_NAMES = ["PLCEX_wrtoCB", "MoneyMultiplier", "ConvRatePLCUperELCU",
                     "ManhourMultiplier", "ProductivityMultiplier"]


class _Multipliers(_Record):
    _fields_ = ([("size", ctypes.c_size_t)] +
                [("value%d" % i, ctypes.c_double) for i in range(5)] +
                [("set%d" % i, ctypes.c_int) for i in range(5)])


_LOCATION_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p)
_MESSAGE_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                                     ctypes.c_void_p)
# zel_message_kind, by number.
_MESSAGE_KINDS = {0: "printf", 1: "box", 2: "warning box", 3: "error box"}

# A message of the system: its text exactly as the system words it, its kind
# ("printf", "box", "warning box" or "error box") and a box's title (None for
# a printed message).
Message = namedtuple("Message", ["text", "kind", "title"])
_STATUS_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
                                    ctypes.c_void_p)

_library = None
# The ctypes callbacks in use, by thread and kind, kept alive while the
# library holds them for that thread.
_callbacks: Dict[Tuple[int, str], Any] = {}


def _signatures() -> Dict[str, Tuple[Any, List[Any]]]:
    """Every function of zel.h the module calls: its result and argument types."""
    text, status, handle = ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p
    owned = ctypes.POINTER(ctypes.c_char)
    return {
        "zel_version": (text, []),
        "zel_status_string": (text, [ctypes.c_int]),
        "zel_set_wait_seconds": (None, [ctypes.c_double]),
        "zel_set_message_boxes": (None, [ctypes.c_int]),
        "zel_project_last_run_summary": (status, [handle, ctypes.POINTER(owned)]),
        "zel_compare_formats": (status, [handle, text, text, ctypes.POINTER(ctypes.c_char_p),
                                         ctypes.c_size_t, ctypes.POINTER(owned)]),
        "zel_compare_columns": (ctypes.POINTER(ctypes.c_char_p),
                                [ctypes.POINTER(ctypes.c_size_t)]),
        "zel_workbooks_available": (ctypes.c_int, []),
        "zel_compare_workbook": (status, [ctypes.c_char_p, ctypes.c_size_t, text, text, text,
                                          text]),
        "zel_review_page": (status, [ctypes.c_char_p, ctypes.c_size_t, text, ctypes.c_char_p,
                                     ctypes.c_size_t, text, text, ctypes.POINTER(owned)]),
        "zel_review_page_file": (status, [text, text, text, text, ctypes.POINTER(owned)]),
        "zel_location_facts": (status, [text, text, ctypes.POINTER(owned)]),
        "zel_relocdb_check": (status, [text, text, ctypes.POINTER(owned),
                                       ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(owned)]),
        "zel_last_error": (text, []),
        "zel_free": (None, [ctypes.c_void_p]),
        "zel_set_host_checks": (None, [ctypes.c_int]),
        "zel_set_message_callback": (None, [_MESSAGE_CALLBACK, ctypes.c_void_p]),
        "zel_set_status_callback": (None, [_STATUS_CALLBACK, ctypes.c_void_p]),
        "zel_project_open": (status, [text, text, ctypes.POINTER(handle)]),
        "zel_project_close": (None, [handle]),
        "zel_relocate": (status, [handle, ctypes.POINTER(_Relocation),
                                  ctypes.POINTER(_RunResult)]),
        "zel_last_run_summary": (status, [ctypes.POINTER(owned)]),
        "zel_evaluate_multipliers": (status, [handle, text, text,
                                              ctypes.POINTER(_Multipliers)]),
        "zel_scale": (status, [handle, ctypes.POINTER(_Scaling), ctypes.POINTER(_RunResult)]),
        "zel_compare": (status, [handle, text, text, text, ctypes.POINTER(owned)]),
        "zel_locations": (status, [text, _LOCATION_CALLBACK, ctypes.c_void_p]),
        "zel_location_code": (status, [text, text, ctypes.c_char_p, ctypes.c_size_t]),
        "zel_currency": (status, [text, text, ctypes.c_char_p, ctypes.c_char_p,
                                  ctypes.c_size_t]),
        "zel_std_voltage": (status, [text, text, text, ctypes.c_double, text,
                                     ctypes.POINTER(ctypes.c_double)]),
        "zel_project_import": (status, [text, text, ctypes.c_size_t, text]),
        "zel_project_export": (status, [text, ctypes.POINTER(owned)]),
        "zel_project_import_file": (status, [text, text]),
        "zel_project_export_file": (status, [text, text]),
        "zel_project_export_without_history": (status, [text, ctypes.POINTER(owned)]),
        "zel_project_export_file_without_history": (status, [text, text]),
        "zel_project_history": (status, [text, ctypes.POINTER(owned)]),
        "zel_project_undo": (status, [text, ctypes.c_longlong, ctypes.c_int]),
        "zel_project_redo": (status, [text, ctypes.c_longlong, ctypes.c_int]),
        "zel_relocdb_import": (status, [text, text, ctypes.c_size_t, text]),
        "zel_relocdb_export": (status, [text, ctypes.POINTER(owned)]),
        "zel_diff": (status, [text, text, text, text, ctypes.POINTER(owned),
                              ctypes.POINTER(ctypes.c_size_t)]),
        "zel_scenarios": (status, [handle, ctypes.POINTER(ctypes.c_char_p), ctypes.c_size_t,
                                   text, text, ctypes.POINTER(owned)]),
        "zel_relocdb_history": (status, [text, ctypes.POINTER(owned)]),
        "zel_relocdb_diff": (status, [text, ctypes.c_int, ctypes.POINTER(owned)]),
        "zel_relocdb_undo": (status, [text]),
    }


def _load():
    global _library
    if _library is not None:
        return _library
    candidates = []
    if os.environ.get("ZEL_LIBRARY"):
        candidates.append(os.environ["ZEL_LIBRARY"])
    candidates += ["libZEL1.so.2", "libZEL1.so"]
    found = ctypes.util.find_library("ZEL1")
    if found:
        candidates.append(found)
    errors = []
    for candidate in candidates:
        try:
            library = ctypes.CDLL(candidate)
            break
        except OSError as error:
            errors.append(str(error))
    else:
        raise OSError("libZEL1 cannot be loaded (set ZEL_LIBRARY to its path): " +
                      "; ".join(errors))
    for name, (result, arguments) in _signatures().items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    _library = library
    return library


def _no_nul(data: bytes, what: str) -> bytes:
    # The library takes zero-terminated texts: it would silently read a shorter one.
    if b"\0" in data:
        raise ValueError("%s contains a NUL character: %r" % (what, data))
    return data


def _path(value: Optional[Path], what: str = "path") -> Optional[bytes]:
    """A path in the file-system encoding; None stays None (the library's default)."""
    if value is None:
        return None
    return _no_nul(os.fsencode(value), what)


def _text(value: Optional[Union[Text, int, float]], what: str = "text") -> Optional[bytes]:
    """An 8-bit text of the system: str as Latin-1, bytes as they are; None stays None."""
    if value is None:
        return None
    if isinstance(value, bytes):
        data = value
    else:
        try:
            data = str(value).encode("latin-1")
        except UnicodeEncodeError as error:
            raise ValueError("%s has a character outside Latin-1: %r" % (what, value)) from error
    return _no_nul(data, what)


def _decode(value: Optional[bytes]) -> Optional[str]:
    return value.decode("latin-1") if value is not None else None


def _check(status: int, allowed: Sequence[int] = ()) -> int:
    if status != 0 and status not in allowed:
        raise ZelError(status, _decode(_load().zel_last_error()) or "")
    return status


def _owned_text(call: Callable[..., int], *arguments: Any, encoding: str = "latin-1") -> str:
    library = _load()
    out = ctypes.POINTER(ctypes.c_char)()
    try:
        _check(call(*arguments, ctypes.byref(out)))
        return ctypes.string_at(out).decode(encoding) if out else ""
    finally:
        library.zel_free(out)


def _contents(value: Text, what: str) -> bytes:
    """A text passed with its length (a file's contents): str as UTF-8, bytes as they are."""
    if isinstance(value, bytes):
        return value
    if isinstance(value, str):
        return value.encode("utf-8")
    raise TypeError("%s must be str or bytes, not %s" % (what, type(value).__name__))


def _names(values: Sequence[Text], what: str) -> List[bytes]:
    """A list of texts for a C array; one text alone is refused (it is no list)."""
    if isinstance(values, (str, bytes)):
        raise TypeError("%s is a list of texts, not one text" % what)
    return [_text(value, what) for value in values]


def version() -> str:
    """The library's version, "MAJOR.MINOR.PATCH"."""
    return _decode(_load().zel_version()) or ""


def set_host_checks(enabled: bool) -> None:
    """Turns the checks made before the system is called on (default) or off, for this
    thread's calls."""
    _load().zel_set_host_checks(1 if enabled else 0)


def set_wait_seconds(seconds: float) -> None:
    """How long this thread's runs, imports and readers wait for a project that
    another process's run holds before they raise ZelError ZEL_BUSY (default 10)."""
    _load().zel_set_wait_seconds(float(seconds))


def set_message_boxes(enabled: bool) -> None:
    """With True, message boxes of this thread's calls are shown on the desktop
    where there is one (Windows) instead of reaching the message callback."""
    _load().zel_set_message_boxes(1 if enabled else 0)


def set_message_callback(callback: Optional[Callable[[Message], None]]) -> None:
    """callback(Message) receives each message of the system for this thread's calls;
    None: standard error."""
    library = _load()
    key = (threading.get_ident(), "message")
    if callback is None:
        library.zel_set_message_callback(_MESSAGE_CALLBACK(), None)
        _callbacks.pop(key, None)
        return
    wrapped = _MESSAGE_CALLBACK(lambda text, kind, title, _: callback(
        Message(_decode(text), _MESSAGE_KINDS.get(kind, "box"), _decode(title))))
    library.zel_set_message_callback(wrapped, None)
    _callbacks[key] = wrapped


def set_status_callback(callback: Optional[Callable[[int, int, Optional[str]], None]]) -> None:
    """callback(percent, line, text) receives each status line of this thread's calls;
    None: the terminal."""
    library = _load()
    key = (threading.get_ident(), "status")
    if callback is None:
        library.zel_set_status_callback(_STATUS_CALLBACK(), None)
        _callbacks.pop(key, None)
        return
    wrapped = _STATUS_CALLBACK(lambda percent, line, text, _: callback(percent, line,
                                                                       _decode(text)))
    library.zel_set_status_callback(wrapped, None)
    _callbacks[key] = wrapped


def locations(cache_dir: Optional[Path] = None) -> List[Tuple[str, str]]:
    """Every location of the relocation database as (name, code), in store order."""
    found = []
    callback = _LOCATION_CALLBACK(
        lambda name, code, _: found.append((_decode(name), _decode(code))))
    _check(_load().zel_locations(_path(cache_dir, "cache_dir"), callback, None))
    return found


def location_code(location: Text, cache_dir: Optional[Path] = None) -> str:
    """The ZEL code of a location given by name (letter case ignored) or code."""
    place = _text(location, "location")
    directory = _path(cache_dir, "cache_dir")
    code = ctypes.create_string_buffer(512)
    _check(_load().zel_location_code(directory, place, code, len(code)))
    return _decode(code.value) or ""


def currency(location: Text,
             cache_dir: Optional[Path] = None) -> Tuple[Optional[str], Optional[str]]:
    """(currency name, currency symbol) of a location; None for one the database lacks."""
    place = _text(location, "location")
    directory = _path(cache_dir, "cache_dir")
    name = ctypes.create_string_buffer(512)
    symbol = ctypes.create_string_buffer(512)
    _check(_load().zel_currency(directory, place, name, symbol, len(name)), allowed=(11,))
    return (_decode(name.value) or None, _decode(symbol.value) or None)


def std_voltage(voltage: float, frequency_from: Text, frequency_to: Text, units: Text = "KV",
                user_voltages: Optional[Sequence[Optional[float]]] = None) -> float:
    """The standard voltage of the other supply system (frequencies "50" or "60").

    user_voltages: the user's own table of voltages (None for an empty place)."""
    result = ctypes.c_double()
    user = ",".join("" if v is None else str(v) for v in user_voltages) if user_voltages else None
    arguments = (_text(frequency_from, "frequency_from"), _text(frequency_to, "frequency_to"),
                 _text(units, "units"), voltage, _text(user, "user_voltages"))
    _check(_load().zel_std_voltage(*arguments, ctypes.byref(result)))
    return result.value


def _interchange_text(source: Source) -> Tuple[bytes, bytes]:
    """The contents of an interchange file and the name its messages give it.

    A str, bytes or os.PathLike is always a path, never JSON text: a file that
    is missing raises FileNotFoundError here rather than a parse error later."""
    if isinstance(source, dict):
        return json.dumps(source).encode("utf-8"), b"<dict>"
    if isinstance(source, (str, bytes, os.PathLike)):
        path = _path(source, "source")
        with open(path, "rb") as file:
            return file.read(), path
    if callable(getattr(source, "read", None)):
        data = source.read()
        if isinstance(data, str):
            data = data.encode("utf-8")
        if not isinstance(data, bytes):
            raise TypeError("source.read() gave %s, not str or bytes" % type(data).__name__)
        name = getattr(source, "name", None)
        if isinstance(name, (str, bytes)):
            return data, _no_nul(os.fsencode(name), "source name")
        return data, b"<stream>"
    raise TypeError("source must be a path, an open file or a dict, not %s" %
                    type(source).__name__)


def project_import(directory: Path, source: Source) -> None:
    """Creates the project stores in directory from an interchange file.

    source: the file's path (str, bytes or os.PathLike), an open file (text or
    binary; io.StringIO for JSON text in hand), or a dict of the interchange
    format. Raises FileNotFoundError for a missing file, ZelError (ZEL_BAD_INPUT)
    for one that cannot be imported; the stores then stay as they were."""
    target = _path(directory, "directory")
    data, name = _interchange_text(source)
    _check(_load().zel_project_import(target, data, len(data), name))


def project_export(directory: Path, history: bool = True) -> Dict[str, Any]:
    """The project in directory as a dict of the interchange format; without
    history, its contents alone (no key "history")."""
    call = _load().zel_project_export if history else _load().zel_project_export_without_history
    return json.loads(_owned_text(call, _path(directory, "directory")))


def history(directory: Path) -> List[Dict[str, Any]]:
    """The entries of the project's history, oldest first: one for each
    committed relocation, scaling, import, undo and redo."""
    return json.loads(_owned_text(_load().zel_project_history, _path(directory, "directory")))


def _undo_call(function: Callable[..., int], directory: Path, to: Optional[int],
               force: bool) -> str:
    _check(function(_path(directory, "directory"), -1 if to is None else int(to),
                    1 if force else 0))
    return _owned_text(_load().zel_last_run_summary)


def undo(directory: Path, to: Optional[int] = None, force: bool = False) -> str:
    """Takes back the last run not undone (to: every run after that entry) as
    one all-or-nothing run; returns its summary. Raises ZelError
    (ZEL_RUN_FAILED) naming a value changed since the run, nothing changed,
    unless force; ZEL_NOT_FOUND when there is nothing to take back."""
    return _undo_call(_load().zel_project_undo, directory, to, force)


def redo(directory: Path, to: Optional[int] = None, force: bool = False) -> str:
    """Re-applies the run that the last undo took back (to: every undone run up
    to that entry); as undo otherwise."""
    return _undo_call(_load().zel_project_redo, directory, to, force)


def project_import_file(directory: Path, path: Path) -> None:
    """Creates the project stores in directory from the interchange file at path,
    read once as it is imported, never held whole: for projects of any size.

    Raises ZelError (ZEL_BAD_INPUT) for a file that cannot be read or imported;
    the stores then stay as they were."""
    _check(_load().zel_project_import_file(_path(directory, "directory"), _path(path)))


def project_export_file(directory: Path, path: Path, history: bool = True) -> None:
    """Writes the project in directory as an interchange file at path, as the
    stores are read; the file is put in place only when whole. Without history,
    the project's contents alone (no key "history").

    Raises ZelError: ZEL_BAD_ARGUMENT (nothing written) for a path no output may
    take (one of the project's stores, a directory), ZEL_NO_PROJECT, ZEL_WRITE_ERROR."""
    library = _load()
    call = (library.zel_project_export_file if history else
            library.zel_project_export_file_without_history)
    _check(call(_path(directory, "directory"), _path(path)))


def relocdb_import(cache_dir: Path, source: Source) -> None:
    """Creates the relocation database of cache_dir from an interchange file.

    source is as for project_import: a path, an open file or a dict."""
    target = _path(cache_dir, "cache_dir")
    data, name = _interchange_text(source)
    _check(_load().zel_relocdb_import(target, data, len(data), name))


def relocdb_export(cache_dir: Optional[Path] = None) -> Dict[str, Any]:
    """The relocation database as a dict of the interchange format."""
    return json.loads(_owned_text(_load().zel_relocdb_export, _path(cache_dir, "cache_dir")))


def diff(before: Path, after: Path, cache_dir: Optional[Path] = None) -> List[Dict[str, str]]:
    """The differences from project before to project after (each a project
    directory, an interchange file or "DIR@N"), one dict per value as the
    changes file's CSV records have them; [] when they hold the same values.

    Raises ZelError: ZEL_BAD_ARGUMENT for a name that is no project (or
    "DIR@N" without a history), ZEL_NO_PROJECT, ZEL_BAD_INPUT for a file that
    is not a project interchange file."""
    text = _owned_text(lambda out: _load().zel_diff(_path(before, "before"),
                                                    _path(after, "after"),
                                                    _path(cache_dir, "cache_dir"), None, out,
                                                    None))
    return list(csv.DictReader(io.StringIO(text)))


def write_diff(before: Path, after: Path, output: Path, cache_dir: Optional[Path] = None) -> int:
    """Writes the differences (as diff) to output by its extension: .csv,
    .jsonl, .xlsx or .html (a review page); returns how many there are."""
    count = ctypes.c_size_t(0)
    _check(_load().zel_diff(_path(before, "before"), _path(after, "after"),
                            _path(cache_dir, "cache_dir"), _path(output, "output"), None,
                            ctypes.byref(count)))
    return count.value


def relocdb_history(cache_dir: Optional[Path] = None) -> List[Dict[str, Any]]:
    """The relocation database's edits, newest first: dicts with entry, when
    (UTC), who, command, cells, undoes (None for an edit) and undone."""
    return json.loads(_owned_text(_load().zel_relocdb_history, _path(cache_dir, "cache_dir")))


def relocdb_diff(entry: int, cache_dir: Optional[Path] = None) -> List[Dict[str, Any]]:
    """The cells history entry changed: dicts with object, slot, before and
    after (texts, None where there was no value).

    Raises ZelError: ZEL_BAD_INPUT when there is no such entry."""
    return json.loads(
        _owned_text(_load().zel_relocdb_diff, _path(cache_dir, "cache_dir"), int(entry)))


def relocdb_undo(cache_dir: Optional[Path] = None) -> None:
    """Takes back the newest edit of the relocation database not taken back
    yet, all or nothing.

    Raises ZelError: ZEL_BAD_INPUT (nothing changed) when there is nothing to
    take back or a value the edit left was changed since; ZEL_BUSY."""
    _check(_load().zel_relocdb_undo(_path(cache_dir, "cache_dir")))


def compare_columns() -> List[str]:
    """The columns the siting study sorts by, in the order of its table."""
    count = ctypes.c_size_t(0)
    names = _load().zel_compare_columns(ctypes.byref(count))
    if not names:
        raise MemoryError("the library ran out of memory listing the study's columns")
    return [_decode(names[i]) or "" for i in range(count.value)]


def workbooks_available() -> bool:
    """Whether this build of the library writes workbooks (.xlsx)."""
    return bool(_load().zel_workbooks_available())


def compare_workbook(study_csv: Text, output: Path, project: Text,
                     engineering: Optional[Text] = None, sort: Optional[Text] = None) -> None:
    """Writes a siting study (its CSV, as Project.study_texts gives it) as a
    workbook at output: a sheet "Summary" naming project, the engineering
    location (None: each row's plant location) and the sort column, and a
    sheet "Siting study" of the rows.

    Raises ZelError: ZEL_BAD_INPUT when study_csv is not CSV, ZEL_WRITE_ERROR
    when the workbook cannot be written or this build has none."""
    data = _contents(study_csv, "study_csv")
    _check(_load().zel_compare_workbook(data, len(data), _text(project, "project"),
                                        _text(engineering, "engineering"), _text(sort, "sort"),
                                        _path(output, "output")))


def location_facts(cache_dir: Optional[Path] = None, format: Text = "table") -> str:
    """Every location with what its country data says of the place (ZEL code,
    country, currency, mains frequency, wire sizes, country base, newest rate
    setting), as the text of `zel locations --long` in format "table", "csv"
    or "json".

    Raises ZelError: ZEL_NO_DATABASE; ZEL_BAD_ARGUMENT for another format."""
    return _owned_text(_load().zel_location_facts, _path(cache_dir, "cache_dir"),
                       _text(format, "format"))


# The check of a relocation database: the findings as text, their number, and
# the line naming the database and counting them.
RelocdbCheck = namedtuple("RelocdbCheck", "text findings summary")


def relocdb_check(cache_dir: Optional[Path] = None, format: Text = "table") -> RelocdbCheck:
    """Every slot of the relocation database that a relocator or cost service
    reads and that is missing, of the wrong kind or out of range, with what the
    system does instead, as `zel relocdb check` gives it (format "table" or
    "json"); nothing changes.

    Raises ZelError: ZEL_NO_DATABASE; ZEL_BAD_ARGUMENT for another format."""
    directory, form = _path(cache_dir, "cache_dir"), _text(format, "format")
    library = _load()
    text, summary = ctypes.POINTER(ctypes.c_char)(), ctypes.POINTER(ctypes.c_char)()
    findings = ctypes.c_size_t(0)
    try:
        _check(library.zel_relocdb_check(directory, form,
                                         ctypes.byref(text), ctypes.byref(findings),
                                         ctypes.byref(summary)))
        return RelocdbCheck(ctypes.string_at(text).decode("latin-1"), findings.value,
                            ctypes.string_at(summary).decode("latin-1"))
    finally:
        library.zel_free(text)
        library.zel_free(summary)


def review_page(changes: Path, report: Optional[Path] = None,
                cache_dir: Optional[Path] = None) -> str:
    """The review page (HTML) of a run from its changes file (.csv, or .jsonl)
    and, when given, its report, both read from disk in passes.

    Raises ZelError: ZEL_BAD_INPUT when changes is not a changes file or a file
    cannot be read."""
    return _owned_text(_load().zel_review_page_file, _path(changes, "changes"),
                       _path(report, "report"), _path(cache_dir, "cache_dir"), None,
                       encoding="utf-8")


def write_review_page(changes: Path, output: Path, report: Optional[Path] = None,
                      cache_dir: Optional[Path] = None) -> None:
    """Writes the review page (as review_page) to output, made as it is written
    and put in place when whole; never over either file read.

    Raises ZelError: ZEL_BAD_INPUT as review_page; ZEL_WRITE_ERROR when the page
    cannot be written."""
    _check(_load().zel_review_page_file(_path(changes, "changes"), _path(report, "report"),
                                        _path(cache_dir, "cache_dir"), _path(output, "output"),
                                        None))


def review_page_text(changes: Text, changes_name: Path, report: Optional[Text] = None,
                     report_name: Optional[Path] = None,
                     cache_dir: Optional[Path] = None) -> str:
    """The review page from a changes file's and a report's contents in hand
    (str or bytes); changes_name (its ending ".jsonl" or ".json" for JSON lines,
    else CSV) and report_name name them in messages and on the page.

    Raises ZelError: ZEL_BAD_INPUT when changes is not a changes file."""
    data = _contents(changes, "changes")
    report_data = None if report is None else _contents(report, "report")
    return _owned_text(_load().zel_review_page, data, len(data),
                       _path(changes_name, "changes_name"), report_data,
                       0 if report_data is None else len(report_data),
                       _path(report_name, "report_name"), _path(cache_dir, "cache_dir"),
                       encoding="utf-8")


class Project:
    """A project directory opened with the relocation database of cache_dir.

    Use it in a with statement, or call close(), to release the project."""

    def __init__(self, directory: Path, cache_dir: Optional[Path] = None) -> None:
        """Opens the project; ZelError (ZEL_NO_PROJECT, ZEL_NO_DATABASE) when it cannot."""
        self._handle = None  # a project that fails to open has nothing to close
        self._library = _load()
        handle = ctypes.c_void_p()
        _check(self._library.zel_project_open(_path(directory, "directory"),
                                              _path(cache_dir, "cache_dir"),
                                              ctypes.byref(handle)))
        self._handle = handle
        self.directory = directory

    def close(self) -> None:
        """Releases the project; later calls on it are not allowed. Closing twice is harmless."""
        if self._handle:
            self._library.zel_project_close(self._handle)
            self._handle = None

    def __enter__(self) -> "Project":
        return self

    def __exit__(self, *exception: Any) -> None:
        self.close()

    def __del__(self) -> None:
        self.close()

    def _run_result(self, result: _RunResult) -> RunResult:
        summary = _owned_text(self._library.zel_last_run_summary)
        return RunResult(bool(result.committed), result.warnings, result.values_changed, summary)

    def relocate(self, plant: Optional[Text] = None, engineering: Optional[Text] = None,
                 retain_schedule: bool = False, retain_constr_escalation: bool = False,
                 retain_engr_escalation: bool = False, report: Optional[Path] = None,
                 changes: Optional[Path] = None, dry_run: bool = False, strict: bool = False,
                 review: Optional[Path] = None) -> RunResult:
        """Relocates the project; a location left out is kept. Returns a RunResult.

        report: the report's path (default "ZelReport.txt", or "ZelReport.dry-run.txt"
        for a dry run); an output path that is empty, another output, a store or a file
        that is not a regular file raises ZelError (ZEL_BAD_ARGUMENT) before anything
        changes. changes: a path (.csv, or .jsonl) for every value the run changed.
        review: a path for the run's review page (HTML)."""
        request = _Relocation(plant=_text(plant, "plant"),
                              engineering=_text(engineering, "engineering"),
                              retain_schedule=int(retain_schedule),
                              retain_constr_escalation=int(retain_constr_escalation),
                              retain_engr_escalation=int(retain_engr_escalation),
                              run=_run_options(report, changes, dry_run, strict, review))
        result = _RunResult()
        _check(self._library.zel_relocate(self._handle, ctypes.byref(request),
                                          ctypes.byref(result)))
        return self._run_result(result)

    def multipliers(self, plant: Text, engineering: Text) -> Dict[str, Optional[float]]:
        """The five multipliers of a prospective move, by name; None for one not written.

        Nothing in the project changes."""
        out = _Multipliers()
        _check(self._library.zel_evaluate_multipliers(self._handle, _text(plant, "plant"),
                                                      _text(engineering, "engineering"),
                                                      ctypes.byref(out)))
        return {name: (getattr(out, "value%d" % i) if getattr(out, "set%d" % i) else None)
                for i, name in enumerate(_MULTIPLIER_NAMES)}

    def scale(self, money: float, manhours: float, capacity: float, civil_option: int = 0,
              engineering_option: int = 0, report: Optional[Path] = None,
              changes: Optional[Path] = None, dry_run: bool = False, strict: bool = False,
              review: Optional[Path] = None) -> RunResult:
        """Scales the project-level costs and hours. Returns a RunResult.

        The outputs and options are as for relocate."""
        request = _Scaling(money=money, manhours=manhours, capacity=capacity,
                           civil_option=civil_option, engineering_option=engineering_option,
                           run=_run_options(report, changes, dry_run, strict, review))
        result = _RunResult()
        _check(self._library.zel_scale(self._handle, ctypes.byref(request), ctypes.byref(result)))
        return self._run_result(result)

    def compare(self, engineering: Optional[Text] = None,
                sort: Text = "name") -> List[Dict[str, Any]]:
        """The siting study: one dict per location, sorted by the column sort."""
        return self.study(engineering, sort)["locations"]

    def _scenarios(self, plants: Sequence[Text], engineering: Optional[Text],
                   output: Optional[Path], out: Any) -> None:
        if isinstance(plants, (str, bytes)):
            raise TypeError("plants is a list of locations, not one location")
        names = [_text(plant, "plant") for plant in plants]
        array = (ctypes.c_char_p * max(len(names), 1))(*names)
        _check(self._library.zel_scenarios(self._handle, array, len(names),
                                           _text(engineering, "engineering"),
                                           _path(output, "output"), out))

    def scenarios(self, plants: Sequence[Text],
                  engineering: Optional[Text] = None) -> Dict[str, Any]:
        """The project relocated to each of plants as a dry run, side by side:
        the data of the scenarios page ("scenarios": plant, project factor,
        factors of each; "rows": every value any changes, with its "before"
        and one entry per scenario in "scenarios"). Nothing changes."""
        out = ctypes.POINTER(ctypes.c_char)()
        try:
            self._scenarios(plants, engineering, None, ctypes.byref(out))
            page = ctypes.string_at(out).decode("utf-8")
        finally:
            self._library.zel_free(out)
        found = re.search(r'id="scenarios-data">(.*?)</script>', page, re.S)
        return json.loads(found.group(1))

    def write_scenarios(self, plants: Sequence[Text], output: Path,
                        engineering: Optional[Text] = None) -> None:
        """Writes the scenarios page (.html) or workbook (.xlsx) to output."""
        self._scenarios(plants, engineering, output, None)

    def study_texts(self, formats: Sequence[Text], engineering: Optional[Text] = None,
                    sort: Text = "name") -> List[str]:
        """The siting study made once, as the text of each of formats ("table",
        "csv", "json", "svg", "html"), in their order: what `zel compare` writes
        in each."""
        names = _names(formats, "formats")
        engr, column = _text(engineering, "engineering"), _text(sort, "sort")
        if not names:
            raise ValueError("formats names no format")
        array = (ctypes.c_char_p * len(names))(*names)
        texts = (ctypes.POINTER(ctypes.c_char) * len(names))()
        try:
            _check(self._library.zel_compare_formats(self._handle, engr, column, array,
                                                     len(names), texts))
            return [ctypes.string_at(text).decode("utf-8") for text in texts]
        finally:
            for text in texts:
                self._library.zel_free(text)

    def last_run_summary(self) -> str:
        """The summary of the last run on this project that succeeded, whichever
        thread ran it ("" when there was none)."""
        return _owned_text(self._library.zel_project_last_run_summary, self._handle)

    def study(self, engineering: Optional[Text] = None, sort: Text = "name") -> Dict[str, Any]:
        """The whole siting study as a dict: its heading fields and "locations"."""
        return json.loads(_owned_text(self._library.zel_compare, self._handle,
                                      _text(engineering, "engineering"), _text(sort, "sort"),
                                      b"json"))
