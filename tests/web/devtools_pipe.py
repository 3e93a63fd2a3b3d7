"""Headless Chromium driven over the DevTools protocol on its pipe: starting and ending the
browser, commands and events, and the page operations the browser tests use.

The browser reads commands from its fd 3 and writes replies and events to its fd 4, each message
one JSON text ended by a NUL byte (--remote-debugging-pipe): no port, no driver. Every wait has a
time bound; the browser runs in a process group of its own, which close() kills whole.
"""
import base64
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

CHROMIUM = os.environ.get("KAAX_CHROMIUM") or "/usr/bin/chromium"
COMMAND_SECONDS = 30.0

# Started as a trampoline so that the pipes land on fds 3 and 4 without a preexec_fn (unsafe
# beside threads): it asks the kernel to kill the browser if the test process dies, moves the
# pipes into place and becomes the browser with the same process id.
_TRAMPOLINE = r"""
import ctypes, fcntl, os, signal, sys
PR_SET_PDEATHSIG = 1
ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
if os.getppid() != int(sys.argv[1]):
    sys.exit(1)
# Copies above 3 and 4 first, so that neither pipe is overwritten or already in place (dup2 onto
# itself would keep its close-on-exec flag).
commands, replies = (fcntl.fcntl(int(fd), fcntl.F_DUPFD_CLOEXEC, 10) for fd in sys.argv[2:4])
os.dup2(commands, 3, inheritable=True)
os.dup2(replies, 4, inheritable=True)
os.execv(sys.argv[4], sys.argv[4:])
"""


class BrowserError(Exception):
    """The browser died, said no, or did not answer in time."""


class BrowserTimeout(BrowserError):
    pass


class Browser:
    """One headless Chromium with a fresh profile in a temporary folder."""

    def __init__(self, window_size=(1024, 768), executable=CHROMIUM):
        if not os.access(executable, os.X_OK):
            raise BrowserError(f"{executable} is missing: the Debian package chromium provides it "
                               "(make deps installs it)")
        self._folder = tempfile.mkdtemp(prefix="kaax-chromium-")
        self.profile = os.path.join(self._folder, "profile")
        self._log_path = os.path.join(self._folder, "chromium.log")
        arguments = [
            executable,
            "--headless=new",
            "--remote-debugging-pipe",
            f"--user-data-dir={self.profile}",
            f"--window-size={window_size[0]},{window_size[1]}",
            # A fresh profile asks nothing and fetches nothing: no first-run pages, no updates,
            # no sync; and no GPU, which CI machines lack.
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-gpu",
            "--disable-extensions",
            "--disable-sync",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-breakpad",
            "--mute-audio",
            "--password-store=basic",
            "about:blank",
        ]
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to start as root, as CI and containers run us; the
            # browser only ever loads our own site from 127.0.0.1. Anyone else keeps the sandbox.
            arguments.insert(1, "--no-sandbox")
        command_read, self._command_write = os.pipe()
        self._reply_read, reply_write = os.pipe()
        self._log = open(self._log_path, "wb")
        try:
            self.process = subprocess.Popen(
                [sys.executable, "-c", _TRAMPOLINE, str(os.getpid()), str(command_read),
                 str(reply_write)] + arguments,
                pass_fds=(command_read, reply_write), stdin=subprocess.DEVNULL,
                stdout=self._log, stderr=self._log, start_new_session=True)
        finally:
            os.close(command_read)
            os.close(reply_write)
        os.set_blocking(self._command_write, False)
        self._lock = threading.Condition()
        self._next_id = 0
        self._replies = {}
        self._events = []
        self._closed = False
        self._reader = threading.Thread(target=self._read_messages, daemon=True)
        self._reader.start()
        try:
            self.version = self.command("Browser.getVersion", timeout=60)
        except BaseException:
            self.close()
            raise

    # The protocol.

    def _read_messages(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._reply_read, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            pending += chunk
            *messages, pending = pending.split(b"\0")
            with self._lock:
                for raw in messages:
                    message = json.loads(raw)
                    if "id" in message:
                        self._replies[message["id"]] = message
                    else:
                        self._events.append(message)
                self._lock.notify_all()
        with self._lock:
            self._closed = True
            self._lock.notify_all()

    def _write(self, data, deadline):
        while data:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise BrowserTimeout("the browser stopped reading its commands")
            _, writable, _ = select.select([], [self._command_write], [], remaining)
            if writable:
                try:
                    data = data[os.write(self._command_write, data):]
                except BrokenPipeError:
                    raise BrowserError(f"the browser has gone:\n{self.log_tail()}") from None

    def command(self, method, params=None, session=None, timeout=COMMAND_SECONDS):
        """Sends one command and returns its result; raises on an error reply or no reply."""
        deadline = time.monotonic() + timeout
        with self._lock:
            self._next_id += 1
            number = self._next_id
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._write(json.dumps(message).encode() + b"\0", deadline)
        with self._lock:
            while number not in self._replies:
                remaining = deadline - time.monotonic()
                if self._closed:
                    raise BrowserError(f"the browser has gone during {method}:\n{self.log_tail()}")
                if remaining <= 0:
                    raise BrowserTimeout(f"no reply to {method} within {timeout:.0f} s")
                self._lock.wait(remaining)
            reply = self._replies.pop(number)
        if "error" in reply:
            raise BrowserError(f"{method}: {reply['error'].get('message')} "
                               f"{reply['error'].get('data', '')}".rstrip())
        return reply.get("result", {})

    def events(self, session=None, method=None):
        with self._lock:
            return [event for event in self._events
                    if (session is None or event.get("sessionId") == session)
                    and (method is None or event["method"] == method)]

    def wait_event(self, method, session=None, matches=lambda params: True, timeout=COMMAND_SECONDS,
                   after=0):
        """The first event `method` at or after index `after` of the event list that matches."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for event in self._events[after:]:
                    if (event["method"] == method and event.get("sessionId") == session
                            and matches(event.get("params", {}))):
                        return event["params"]
                remaining = deadline - time.monotonic()
                if self._closed:
                    raise BrowserError(f"the browser has gone waiting for {method}")
                if remaining <= 0:
                    raise BrowserTimeout(f"no {method} within {timeout:.0f} s")
                self._lock.wait(remaining)

    def event_count(self):
        with self._lock:
            return len(self._events)

    def save_downloads_in(self, folder):
        """Downloads go to `folder` under the names the page gives them."""
        self.command("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder,
                                                     "eventsEnabled": True})

    def wait_download(self, after, timeout=COMMAND_SECONDS):
        """The file name of the first download begun at or after event index `after`, once it is complete."""
        begun = self.wait_event("Browser.downloadWillBegin", timeout=timeout, after=after)
        progress = self.wait_event("Browser.downloadProgress", timeout=timeout, after=after,
                                   matches=lambda p: p["guid"] == begun["guid"] and p["state"] != "inProgress")
        if progress["state"] != "completed":
            raise BrowserError(f"the download of {begun['suggestedFilename']} was {progress['state']}")
        return begun["suggestedFilename"]

    def new_page(self):
        return Page(self)

    # The end.

    def log_tail(self, characters=3000):
        try:
            with open(self._log_path, "rb") as log:
                return log.read().decode(errors="replace")[-characters:]
        except OSError:
            return ""

    def close(self):
        """Ends the browser and every process it started; waits a few seconds, never longer."""
        if self.process.poll() is None:
            try:
                self.command("Browser.close", timeout=3)
                self.process.wait(timeout=5)
            except (BrowserError, subprocess.TimeoutExpired):
                pass
        _kill_group(self.process.pid)
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
        for pid in processes_using(self.profile):
            _kill(pid)
        os.close(self._command_write)
        self._reader.join(timeout=5)
        os.close(self._reply_read)
        self._log.close()
        shutil.rmtree(self._folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


def _kill_group(group):
    try:
        os.killpg(group, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def _kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def processes_using(profile):
    """The processes whose command line names `profile`: what is left of one browser."""
    found = []
    needle = profile.encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                if needle in cmdline.read():
                    found.append(int(entry))
        except OSError:
            pass
    return found


class PageError(BrowserError):
    """A script on the page threw, or an expected state never came."""


class Page:
    """One tab with its own session; records what a developer would see in the console."""

    def __init__(self, browser):
        self.browser = browser
        # A window of its own: a tab behind another is hidden, and its animation frames stop.
        self.target = browser.command("Target.createTarget", {"url": "about:blank", "newWindow": True})["targetId"]
        self.session = browser.command("Target.attachToTarget",
                                       {"targetId": self.target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.command(f"{domain}.enable")

    def command(self, method, params=None, timeout=COMMAND_SECONDS):
        return self.browser.command(method, params, session=self.session, timeout=timeout)

    def navigate(self, url, timeout=COMMAND_SECONDS):
        """Opens `url` and returns once its load event has fired."""
        after = self.browser.event_count()
        result = self.command("Page.navigate", {"url": url}, timeout=timeout)
        if result.get("errorText"):
            raise PageError(f"{url}: {result['errorText']}")
        self.browser.wait_event("Page.loadEventFired", self.session, timeout=timeout, after=after)

    def evaluate(self, expression, timeout=COMMAND_SECONDS):
        """The value of a JavaScript expression, awaited if it is a promise, returned by value."""
        result = self.command("Runtime.evaluate", {
            "expression": expression, "awaitPromise": True, "returnByValue": True,
            "userGesture": True, "timeout": int(timeout * 1000)}, timeout=timeout + 2)
        if "exceptionDetails" in result:
            raise PageError(f"{expression[:200]}\n  threw: {_describe_exception(result['exceptionDetails'])}")
        return result["result"].get("value")

    def evaluate_bytes(self, expression, timeout=COMMAND_SECONDS):
        """The bytes of an expression that gives (a promise of) a Uint8Array, ArrayBuffer or Blob."""
        value = self.evaluate(f"""(async () => {{
            let value = await ({expression});
            if (value instanceof Blob) value = await value.arrayBuffer();
            const bytes = value instanceof ArrayBuffer ? new Uint8Array(value)
                : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
            let text = "";
            for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            return btoa(text);
        }})()""", timeout)
        return base64.b64decode(value)

    def wait_for(self, expression, timeout=COMMAND_SECONDS, what=None):
        """Polls a JavaScript condition until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression, timeout=max(1.0, deadline - time.monotonic()))
            if value:
                return value
            if time.monotonic() > deadline:
                raise PageError(f"{what or expression} did not come within {timeout:.0f} s")
            time.sleep(0.05)

    def press_key(self, code, key, key_code, text=None):
        """One key down and up, as a visitor's keyboard sends them."""
        for kind in ("keyDown", "keyUp"):
            params = {"type": kind, "code": code, "key": key, "windowsVirtualKeyCode": key_code,
                      "nativeVirtualKeyCode": key_code}
            if text is not None and kind == "keyDown":
                params["text"] = text
            self.command("Input.dispatchKeyEvent", params)

    def _middle_of(self, selector):
        """The viewport point in the middle of an element, scrolled into view first."""
        box = self.evaluate(f"""(() => {{
            const element = document.querySelector({json.dumps(selector)});
            if (!element) return null;
            element.scrollIntoView({{block: "center"}});
            const r = element.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2, r.width * r.height];
        }})()""")
        if not box or not box[2]:
            raise PageError(f"{selector} is not on show")
        return box[0], box[1]

    def click(self, selector):
        """A left click in the middle of an element, as a mouse gives it."""
        x, y = self._middle_of(selector)
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.command("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                      "button": "left", "clickCount": 1})

    def tap(self, selector):
        """A finger's tap in the middle of an element (the page must emulate a touch screen)."""
        x, y = self._middle_of(selector)
        self.command("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.command("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def swipe(self, selector, dy, steps=8):
        """A finger put down in the middle of an element and drawn `dy` CSS pixels up (a scroll)."""
        x, y = self._middle_of(selector)
        self.command("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        for step in range(1, steps + 1):
            self.command("Input.dispatchTouchEvent",
                         {"type": "touchMove", "touchPoints": [{"x": x, "y": y - dy * step / steps}]})
        self.command("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def emulate_phone(self, width, height, scale):
        """From now on the tab is a phone's screen: `width` x `height` CSS pixels at `scale`
        device pixels each, with a touch screen."""
        self.command("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True})
        self.command("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def drop_file(self, selector, path):
        """Drags a file from the desktop and drops it on an element."""
        self.drop_files(selector, [path])

    def drop_files(self, selector, paths):
        """Drags files (or folders) from the desktop and drops them on an element at once."""
        x, y = self._middle_of(selector)
        data = {"items": [], "files": [os.path.abspath(path) for path in paths], "dragOperationsMask": 1}  # 1: copy
        for kind in ("dragEnter", "dragOver", "drop"):
            self.command("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})

    def choose_file(self, selector, path):
        """Sets a file input as the visitor's file chooser does, change event included."""
        document = self.command("DOM.getDocument")["root"]["nodeId"]
        node = self.command("DOM.querySelector", {"nodeId": document, "selector": selector})["nodeId"]
        if not node:
            raise PageError(f"no element {selector} on the page")
        self.command("DOM.setFileInputFiles", {"nodeId": node, "files": [os.path.abspath(path)]})

    def screenshot(self, whole_page=False):
        """A PNG of the window as a visitor sees it, or of the whole page however long."""
        params = {"format": "png"}
        if whole_page:
            size = self.command("Page.getLayoutMetrics")["cssContentSize"]
            params.update(captureBeyondViewport=True,
                          clip={"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1})
        return base64.b64decode(self.command("Page.captureScreenshot", params)["data"])

    def problems(self):
        """What the console and the network show as errors on this page, one line each."""
        found = []
        for event in self.browser.events(self.session):
            method, params = event["method"], event.get("params", {})
            if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                found.append("console." + params["type"] + ": " + " ".join(
                    str(argument.get("value", argument.get("description", "")))
                    for argument in params.get("args", [])))
            elif method == "Runtime.exceptionThrown":
                found.append("uncaught: " + _describe_exception(params["exceptionDetails"]))
            elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
                entry = params["entry"]
                found.append(f"log ({entry.get('source')}): {entry.get('text')} {entry.get('url', '')}".rstrip())
            elif method == "Network.loadingFailed" and not params.get("canceled"):
                found.append(f"request failed: {params.get('errorText')} ({params.get('type')})")
            elif method == "Network.responseReceived" and params["response"]["status"] >= 400:
                found.append(f"HTTP {params['response']['status']}: {params['response']['url']}")
        return found

    def close(self):
        try:
            self.browser.command("Target.closeTarget", {"targetId": self.target}, timeout=10)
        except BrowserError:
            pass


def _describe_exception(details):
    exception = details.get("exception", {})
    return exception.get("description") or details.get("text", "an exception")
