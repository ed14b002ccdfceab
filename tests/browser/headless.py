"""Headless Chromium driven over the DevTools protocol, standard library only.

The browser is started with --remote-debugging-pipe: it reads commands on its
file descriptor 3 and writes answers and events on 4, each message one JSON
text ended by a NUL byte. One page target is attached; every console error,
uncaught exception and error log entry of the page is kept in `errors`.
"""

import base64
import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time
import urllib.parse

FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-extensions", "--disable-default-apps", "--mute-audio",
         "--remote-debugging-pipe"]


def browser_path():
    """The Chromium on PATH, or None."""
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, width=1280, height=900, timeout=60):
        path = browser_path()
        if not path:
            raise BrowserError("no chromium on PATH")
        self.timeout = timeout
        self.errors = []
        self._events = []
        self._next_id = 0
        self._buffer = b""
        self._profile = tempfile.mkdtemp(prefix="zel-chromium-")
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        # Copies above 4, so that placing one at 3 or 4 in the child cannot close the other.
        child_in = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
        child_out = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)

        # Not close_fds: it would close 3 and 4 after place_pipes (pipes are not inherited
        # otherwise).
        def place_pipes():
            os.dup2(child_in, 3, inheritable=True)
            os.dup2(child_out, 4, inheritable=True)

        flags = FLAGS + ["--user-data-dir=" + self._profile, "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:  # the sandbox refuses to run as root
            flags.append("--no-sandbox")
        self._process = subprocess.Popen([path] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         preexec_fn=place_pipes, close_fds=False)
        for fd in (to_browser_r, from_browser_w, child_in, child_out):
            os.close(fd)
        self._write, self._read = to_browser_w, from_browser_r
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self._session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                  flatten=True)["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.page_call(domain + ".enable")
        self.page_call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                       deviceScaleFactor=1, mobile=False)

    def close(self):
        if self._process.poll() is None:
            try:
                self.call("Browser.close")
            except (BrowserError, OSError):
                pass
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        for fd in (self._write, self._read):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self._profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- protocol ----------------------------------------------------------

    def _receive(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._read], [], [], left)[0]:
                raise BrowserError("the browser did not answer in time")
            chunk = os.read(self._read, 1 << 20)
            if not chunk:
                raise BrowserError("the browser closed its pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def _note(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            self.errors.append("console: " + " ".join(
                str(arg.get("value", arg.get("description", ""))) for arg in params["args"]))
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self.errors.append("exception: " + details.get("exception", {}).get(
                "description", details.get("text", "")))
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.errors.append("log: " + params["entry"]["text"])
        self._events.append(message)

    def call(self, method, session=None, **params):
        self._next_id += 1
        request = {"id": self._next_id, "method": method, "params": params}
        if session:
            request["sessionId"] = session
        os.write(self._write, json.dumps(request).encode() + b"\0")
        deadline = time.monotonic() + self.timeout
        while True:
            message = self._receive(deadline)
            if message.get("id") == self._next_id:
                if "error" in message:
                    raise BrowserError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._note(message)

    def page_call(self, method, **params):
        return self.call(method, session=self._session, **params)

    # ---- page --------------------------------------------------------------

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (awaited when a promise)."""
        result = self.page_call("Runtime.evaluate", expression=expression, returnByValue=True,
                                awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, path):
        """Loads the file at path and waits until the page marks itself ready."""
        self._events.clear()
        url = "file://" + urllib.parse.quote(os.path.abspath(path))
        self.page_call("Page.navigate", url=url)
        self.wait_for("document.readyState === 'complete' && document.body.dataset.ready === 'true'")

    def wait_for(self, expression, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        raise BrowserError("not so in time: " + expression)

    def type_text(self, text):
        """Types text into the focused element, as a keyboard would."""
        self.page_call("Input.insertText", text=text)

    def press(self, key, code, key_code, text=None):
        """A key pressed and released on the focused element."""
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": key_code}
        if text is not None:
            down["text"] = text
        self.page_call("Input.dispatchKeyEvent", **down)
        self.page_call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                       windowsVirtualKeyCode=key_code)

    def screenshot(self):
        """The page's viewport as PNG bytes."""
        return base64.b64decode(self.page_call("Page.captureScreenshot", format="png")["data"])

    def resize(self, width, height, mobile=False):
        """The viewport as a screen of width x height CSS pixels (a phone's when mobile)."""
        self.page_call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                       deviceScaleFactor=1, mobile=mobile)

    def emulate_media(self, media):
        """The page laid out for "print" or "screen" ("" for the browser's own)."""
        self.page_call("Emulation.setEmulatedMedia", media=media)

    def allow_clipboard(self):
        """The page may write the clipboard and the tests read it back."""
        self.call("Browser.grantPermissions",
                  permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        self.page_call("Emulation.setFocusEmulationEnabled", enabled=True)

    def print_to_pdf(self, path):
        """The page at path printed by a browser of its own (--print-to-pdf), as PDF bytes."""
        out = os.path.join(self._profile, "printed.pdf")
        flags = [f for f in FLAGS if f != "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        subprocess.run([browser_path()] + flags + [
            "--user-data-dir=" + os.path.join(self._profile, "print"), "--no-pdf-header-footer",
            "--print-to-pdf=" + out, "file://" + urllib.parse.quote(os.path.abspath(path))],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=self.timeout, check=True)
        with open(out, "rb") as file:
            return file.read()
