"""Relocation of plant cost estimates from Python, over the C interface of libZEL1.

Only the standard library is used: the shared library is loaded with ctypes.
It is found, in this order, at the path in the environment variable
ZEL_LIBRARY, by the system's library search ("libZEL1.so.2", then
"libZEL1.so"), or through ctypes.util.find_library("ZEL1").

Every failure raises ZelError, which carries the library's status (one of the
STATUS names) and its message, the sentence `zel` prints after "zel: ".

    import zel
    with zel.Project("work/project", cache_dir="work/cache") as project:
        print(project.multipliers("GERMANY", "UNITED KINGDOM"))
        result = project.relocate(plant="GERMANY", engineering="UNITED KINGDOM",
                                  dry_run=True, report="review.txt")
        print(result.summary)
        for row in project.compare(sort="money"):
            print(row["name"], row["money_multiplier"])

The library does one thing at a time: calls from several threads of one
process must not overlap.
"""

import ctypes
import ctypes.util
import json
import os
from collections import namedtuple

__all__ = [
    "ZelError", "Project", "RunResult", "STATUS", "version", "locations",
    "location_code", "currency", "std_voltage", "project_import", "project_export",
    "relocdb_import", "relocdb_export", "set_host_checks", "set_message_callback",
    "set_status_callback",
]

# The statuses of the C interface, by number.
STATUS = {
    0: "OK", 1: "BAD_ARGUMENT", 2: "NO_DATABASE", 3: "NO_PROJECT",
    4: "UNKNOWN_LOCATION", 5: "REPORT_ERROR", 6: "BUSY", 7: "RUN_FAILED",
    8: "STRICT_STOP", 9: "WRITE_ERROR", 10: "BAD_INPUT", 11: "NOT_FOUND",
    12: "AFTER_COMMIT",
}


class ZelError(Exception):
    """A call of the library failed: status is its STATUS name, message its sentence."""

    def __init__(self, status, message):
        self.status = STATUS.get(status, str(status))
        self.code = status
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
_MESSAGE_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_void_p)
_STATUS_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
                                    ctypes.c_void_p)

_library = None
_callbacks = {}  # the ctypes callbacks in use, kept alive while the library holds them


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
    text, status, handle = ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p
    owned = ctypes.POINTER(ctypes.c_char)
    signatures = {
        "zel_version": (text, []),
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
        "zel_relocdb_import": (status, [text, text, ctypes.c_size_t, text]),
        "zel_relocdb_export": (status, [text, ctypes.POINTER(owned)]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    _library = library
    return library


def _bytes(value):
    if value is None:
        return None
    if isinstance(value, bytes):
        return value
    return os.fsencode(value) if isinstance(value, os.PathLike) else str(value).encode("latin-1")


def _text(value):
    return value.decode("latin-1") if value is not None else None


def _check(status, allowed=()):
    if status != 0 and status not in allowed:
        raise ZelError(status, _text(_load().zel_last_error()) or "")
    return status


def _owned_text(call, *arguments):
    library = _load()
    out = ctypes.POINTER(ctypes.c_char)()
    _check(call(*arguments, ctypes.byref(out)))
    try:
        return ctypes.string_at(out).decode("latin-1") if out else ""
    finally:
        library.zel_free(out)


def version():
    """The library's version, "MAJOR.MINOR.PATCH"."""
    return _text(_load().zel_version())


def set_host_checks(enabled):
    """Turns the checks made before the system is called on (default) or off."""
    _load().zel_set_host_checks(1 if enabled else 0)


def set_message_callback(callback):
    """callback(text) receives each message of the system; None: standard error."""
    library = _load()
    if callback is None:
        _callbacks.pop("message", None)
        library.zel_set_message_callback(_MESSAGE_CALLBACK(), None)
        return
    wrapped = _MESSAGE_CALLBACK(lambda text, _: callback(_text(text)))
    _callbacks["message"] = wrapped
    library.zel_set_message_callback(wrapped, None)


def set_status_callback(callback):
    """callback(percent, line, text) receives each status line; None: the terminal."""
    library = _load()
    if callback is None:
        _callbacks.pop("status", None)
        library.zel_set_status_callback(_STATUS_CALLBACK(), None)
        return
    wrapped = _STATUS_CALLBACK(lambda percent, line, text, _: callback(percent, line,
                                                                       _text(text)))
    _callbacks["status"] = wrapped
    library.zel_set_status_callback(wrapped, None)


def locations(cache_dir=None):
    """Every location of the relocation database as (name, code), in store order."""
    found = []
    callback = _LOCATION_CALLBACK(lambda name, code, _: found.append((_text(name), _text(code))))
    _check(_load().zel_locations(_bytes(cache_dir), callback, None))
    return found


def location_code(location, cache_dir=None):
    """The ZEL code of a location given by name (letter case ignored) or code."""
    code = ctypes.create_string_buffer(512)
    _check(_load().zel_location_code(_bytes(cache_dir), _bytes(location), code, len(code)))
    return _text(code.value)


def currency(location, cache_dir=None):
    """(currency name, currency symbol) of a location; None for one the database lacks."""
    name = ctypes.create_string_buffer(512)
    symbol = ctypes.create_string_buffer(512)
    _check(_load().zel_currency(_bytes(cache_dir), _bytes(location), name, symbol, len(name)),
           allowed=(11,))
    return (_text(name.value) or None, _text(symbol.value) or None)


def std_voltage(voltage, frequency_from, frequency_to, units="KV", user_voltages=None):
    """The standard voltage of the other supply system (frequencies "50" or "60")."""
    result = ctypes.c_double()
    user = ",".join("" if v is None else str(v) for v in user_voltages) if user_voltages else None
    _check(_load().zel_std_voltage(_bytes(frequency_from), _bytes(frequency_to), _bytes(units),
                                   voltage, _bytes(user), ctypes.byref(result)))
    return result.value


def _interchange_text(source):
    """A dict, a JSON text, or a path to a file: the text and a name for messages."""
    if isinstance(source, dict):
        return json.dumps(source).encode("utf-8"), b"<dict>"
    if isinstance(source, (str, os.PathLike)) and os.path.exists(source):
        with open(source, "rb") as file:
            return file.read(), _bytes(source)
    data = source if isinstance(source, bytes) else str(source).encode("utf-8")
    return data, b"<text>"


def project_import(directory, source):
    """Creates the project stores in directory from an interchange file, text or dict."""
    data, name = _interchange_text(source)
    _check(_load().zel_project_import(_bytes(directory), data, len(data), name))


def project_export(directory):
    """The project in directory as a dict of the interchange format."""
    return json.loads(_owned_text(_load().zel_project_export, _bytes(directory)))


def relocdb_import(cache_dir, source):
    """Creates the relocation database of cache_dir from an interchange file, text or dict."""
    data, name = _interchange_text(source)
    _check(_load().zel_relocdb_import(_bytes(cache_dir), data, len(data), name))


def relocdb_export(cache_dir=None):
    """The relocation database as a dict of the interchange format."""
    return json.loads(_owned_text(_load().zel_relocdb_export, _bytes(cache_dir)))


class Project:
    """A project directory opened with the relocation database of cache_dir."""

    def __init__(self, directory, cache_dir=None):
        self._handle = None  # a project that fails to open has nothing to close
        self._library = _load()
        handle = ctypes.c_void_p()
        _check(self._library.zel_project_open(_bytes(directory), _bytes(cache_dir),
                                              ctypes.byref(handle)))
        self._handle = handle
        self.directory = directory

    def close(self):
        if self._handle:
            self._library.zel_project_close(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self.close()

    def _run_result(self, result):
        summary = _owned_text(self._library.zel_last_run_summary)
        return RunResult(bool(result.committed), result.warnings, result.values_changed, summary)

    def relocate(self, plant=None, engineering=None, retain_schedule=False,
                 retain_constr_escalation=False, retain_engr_escalation=False, report=None,
                 changes=None, dry_run=False, strict=False, review=None):
        """Relocates the project; a location left out is kept. Returns a RunResult.

        report: the report's path (default "ZelReport.txt", or "ZelReport.dry-run.txt"
        for a dry run); an output path that is empty, another output, a store or a file
        that is not a regular file raises ZelError (BAD_ARGUMENT) before anything changes.
        changes: a path (.csv, or .jsonl) for every value the run changed.
        review: a path for the run's review page (HTML)."""
        request = _Relocation(_bytes(plant), _bytes(engineering), int(retain_schedule),
                              int(retain_constr_escalation), int(retain_engr_escalation),
                              _RunOptions(_bytes(report), _bytes(changes), int(dry_run),
                                          int(strict), _bytes(review)))
        result = _RunResult()
        _check(self._library.zel_relocate(self._handle, ctypes.byref(request),
                                          ctypes.byref(result)))
        return self._run_result(result)

    def multipliers(self, plant, engineering):
        """The five multipliers of a prospective move, by name; None for one not written."""
        out = _Multipliers()
        _check(self._library.zel_evaluate_multipliers(self._handle, _bytes(plant),
                                                      _bytes(engineering), ctypes.byref(out)))
        return {name: (getattr(out, "value%d" % i) if getattr(out, "set%d" % i) else None)
                for i, name in enumerate(_MULTIPLIER_NAMES)}

    def scale(self, money, manhours, capacity, civil_option=0, engineering_option=0,
              report=None, changes=None, dry_run=False, strict=False, review=None):
        """Scales the project-level costs and hours. Returns a RunResult."""
        request = _Scaling(money, manhours, capacity, civil_option, engineering_option,
                           _RunOptions(_bytes(report), _bytes(changes), int(dry_run),
                                       int(strict), _bytes(review)))
        result = _RunResult()
        _check(self._library.zel_scale(self._handle, ctypes.byref(request), ctypes.byref(result)))
        return self._run_result(result)

    def compare(self, engineering=None, sort="name"):
        """The siting study: one dict per location, sorted by the column sort."""
        text = _owned_text(self._library.zel_compare, self._handle, _bytes(engineering),
                           _bytes(sort), b"json")
        return json.loads(text)["locations"]

    def study(self, engineering=None, sort="name"):
        """The whole siting study as a dict: its heading fields and "locations"."""
        return json.loads(_owned_text(self._library.zel_compare, self._handle,
                                      _bytes(engineering), _bytes(sort), b"json"))
