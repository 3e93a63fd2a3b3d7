"""The browser tests' own machinery on small fixture pages: the DevTools client sees every kind
of page error, moves values, keys and files both ways, and leaves no browser behind; the server
serves the site folder and nothing else.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

import browser_case
import devtools_pipe
import png_files

QUIET_HEAD = '<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,"><title>fixture</title>'

FIXTURE_PAGES = {
    "clean.html": QUIET_HEAD + """
        <input id="file" type="file"><button id="press">Press</button><a id="save">Save</a>
        <div id="zone" style="margin-top: 2000px; height: 100px">drop here, below the fold</div>
        <script>
          const zone = document.getElementById("zone");
          zone.addEventListener("dragover", e => e.preventDefault());
          zone.addEventListener("drop", async e => {
            e.preventDefault();
            window.dropped = await e.dataTransfer.files[0].text();
          });
          document.getElementById("press").addEventListener("click", e => window.pressed = e.isTrusted);
          const save = document.getElementById("save");
          save.href = URL.createObjectURL(new Blob([new Uint8Array([0x4B, 0x41, 0x41, 0x58, 0, 255])]));
          save.download = "probe.bin";
          console.log("all well");
          window.keys = [];
          document.addEventListener("keydown", e => keys.push(e.code + "/" + e.key));
          document.getElementById("file").addEventListener("change", async e => {
            window.chosen = await e.target.files[0].text();
          });
        </script>""",
    "console-error.html": QUIET_HEAD + '<script>console.error("the wasm would not load")</script>',
    "uncaught.html": QUIET_HEAD + '<script>setTimeout(() => { throw new Error("frame loop broke") })</script>',
    "rejected.html": QUIET_HEAD + '<script>Promise.reject(new Error("ready never came"))</script>',
    "missing-script.html": QUIET_HEAD + '<script src="kaax_missing.js"></script>',
    "missing-fetch.html": QUIET_HEAD + '<script>fetch("kaax_missing.dat").then(r => r.status)</script>',
}


class FixtureSite:
    """A temporary site of the fixture pages, with one file outside it and a link that leads there."""

    def __init__(self):
        self._temporary = tempfile.TemporaryDirectory(prefix="kaax-fixture-")
        root = self._temporary.name
        self.folder = os.path.join(root, "site")
        os.mkdir(self.folder)
        for name, html in {**FIXTURE_PAGES, "index.html": QUIET_HEAD}.items():
            with open(os.path.join(self.folder, name), "w") as page:
                page.write(html)
        with open(os.path.join(self.folder, "probe.wasm"), "wb") as wasm:
            wasm.write(b"\0asm\1\0\0\0")
        os.mkdir(os.path.join(self.folder, "sub"))
        with open(os.path.join(root, "secret.txt"), "w") as secret:
            secret.write("outside the site")
        os.symlink(os.path.join(root, "secret.txt"), os.path.join(self.folder, "leak.txt"))

    def close(self):
        self._temporary.cleanup()


FIXTURE = FixtureSite()
unittest.addModuleCleanup(FIXTURE.close)


class DevToolsClientTest(browser_case.BrowserTestCase):
    site = FIXTURE.folder

    def test_a_clean_page_shows_no_problem_and_gives_its_values(self):
        self.page.navigate(self.url("clean.html"))
        self.assertEqual(self.page.evaluate("6 * 7"), 42)
        self.assertEqual(self.page.evaluate("new Promise(done => setTimeout(() => done('late'), 50))"), "late")
        self.assertEqual(self.page.evaluate("({a: [1, 'b']})"), {"a": [1, "b"]})
        self.assertNoProblems()

    def test_each_kind_of_page_error_is_seen(self):
        cases = [
            ("console-error.html", "console.error: the wasm would not load"),
            ("uncaught.html", "frame loop broke"),
            ("rejected.html", "ready never came"),
            ("missing-script.html", "HTTP 404: " + self.url("kaax_missing.js")),
            ("missing-fetch.html", "HTTP 404: " + self.url("kaax_missing.dat")),
        ]
        for name, expected in cases:
            with self.subTest(page=name):
                page = self.browser.new_page()
                try:
                    page.navigate(self.url(name))
                    # Errors of a timer or a fetch come after the load event.
                    deadline = time.monotonic() + 10
                    while not page.problems() and time.monotonic() < deadline:
                        time.sleep(0.05)
                    problems = page.problems()
                    self.assertTrue(any(expected in problem for problem in problems),
                                    f"{expected!r} not among {problems}")
                finally:
                    page.close()

    def test_a_page_stays_visible_with_running_animation_frames_when_another_opens(self):
        self.page.navigate(self.url("clean.html"))
        other = self.browser.new_page()
        self.addCleanup(other.close)
        other.navigate(self.url("clean.html"))
        count_for_a_second = """new Promise(done => {
            let count = 0;
            const start = performance.now();
            (function tick() {
                count++;
                if (performance.now() - start < 1000) requestAnimationFrame(tick); else done(count);
            })();
        })"""
        for page in (self.page, other):
            self.assertEqual(page.evaluate("document.visibilityState"), "visible")
            # A hidden page gets no animation frame at all; a visible one its display's 60 a second.
            self.assertGreater(page.evaluate(count_for_a_second, timeout=10), 10)

    def test_a_throwing_expression_raises_with_its_message(self):
        self.page.navigate(self.url("clean.html"))
        with self.assertRaisesRegex(devtools_pipe.PageError, "no such hook"):
            self.page.evaluate("(() => { throw new Error('no such hook') })()")
        with self.assertRaisesRegex(devtools_pipe.PageError, "rejected on purpose"):
            self.page.evaluate("Promise.reject(new Error('rejected on purpose'))")

    def test_bytes_come_back_exactly_from_arrays_buffers_and_blobs(self):
        self.page.navigate(self.url("clean.html"))
        every_byte = bytes(range(256)) * 300          # more than one chunk of the encoder
        source = "Uint8Array.from({length: 76800}, (_, i) => i % 256)"
        for expression in (source, f"{source}.buffer", f"new Blob([{source}])",
                           f"Promise.resolve({source}.subarray(256))"):
            with self.subTest(expression=expression):
                expected = every_byte[256:] if "subarray" in expression else every_byte
                self.assertEqual(self.page.evaluate_bytes(expression), expected)

    def test_keys_arrive_with_their_code_and_key(self):
        self.page.navigate(self.url("clean.html"))
        self.page.press_key("Space", " ", 32, text=" ")
        self.page.press_key("CapsLock", "CapsLock", 20)
        self.page.press_key("KeyA", "a", 65, text="a")
        self.assertEqual(self.page.evaluate("keys"), ["Space/ ", "CapsLock/CapsLock", "KeyA/a"])

    def test_a_chosen_file_reaches_the_page_with_a_change_event(self):
        self.page.navigate(self.url("clean.html"))
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as text:
            text.write("Grüße aus dem Test\n")
        self.addCleanup(os.unlink, text.name)
        self.page.choose_file("#file", text.name)
        self.assertEqual(self.page.wait_for("window.chosen", timeout=10), "Grüße aus dem Test\n")
        with self.assertRaisesRegex(devtools_pipe.PageError, "no element"):
            self.page.choose_file("#absent", text.name)

    def test_a_dropped_file_reaches_the_element_below_the_fold(self):
        self.page.navigate(self.url("clean.html"))
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as text:
            text.write("fallen from the desktop")
        self.addCleanup(os.unlink, text.name)
        self.page.drop_file("#zone", text.name)
        self.assertEqual(self.page.wait_for("window.dropped", timeout=10), "fallen from the desktop")

    def test_a_click_is_a_trusted_mouse_click(self):
        self.page.navigate(self.url("clean.html"))
        self.page.click("#press")
        self.assertIs(self.page.wait_for("window.pressed !== undefined && {value: window.pressed}",
                                         timeout=10)["value"], True)
        with self.assertRaisesRegex(devtools_pipe.PageError, "not on show"):
            self.page.click("#absent")

    def test_a_download_lands_in_the_chosen_folder_with_the_name_the_page_gives(self):
        self.page.navigate(self.url("clean.html"))
        with tempfile.TemporaryDirectory() as folder:
            self.browser.save_downloads_in(folder)
            after = self.browser.event_count()
            self.page.click("#save")
            name = self.browser.wait_download(after, timeout=20)
            self.assertEqual(name, "probe.bin")
            with open(os.path.join(folder, name), "rb") as saved:
                self.assertEqual(saved.read(), b"KAAX\0\xff")

    def test_a_wait_that_never_ends_is_cut_off_at_its_bound(self):
        self.page.navigate(self.url("clean.html"))
        started = time.monotonic()
        with self.assertRaises(devtools_pipe.BrowserError):
            self.page.evaluate("new Promise(() => {})", timeout=2)
        with self.assertRaises(devtools_pipe.PageError):
            self.page.wait_for("false", timeout=1)
        self.assertLess(time.monotonic() - started, 20)

    def test_the_page_screenshot_is_a_png_of_the_window(self):
        self.page.navigate(self.url("clean.html"))
        chunk_types = [kind for kind, _ in png_files.chunks(self.page.screenshot())]
        self.assertEqual(chunk_types[0], b"IHDR")
        self.assertEqual(chunk_types[-1], b"IEND")


class BrowserLifetimeTest(unittest.TestCase):
    def test_closing_leaves_no_browser_process_and_no_profile(self):
        browser = devtools_pipe.Browser()
        profile = browser.profile
        self.assertTrue(devtools_pipe.processes_using(profile))
        browser.close()
        self.assertEqual(devtools_pipe.processes_using(profile), [])
        self.assertFalse(os.path.exists(profile))

    def test_a_hung_browser_is_killed_within_its_bound(self):
        browser = devtools_pipe.Browser()
        profile = browser.profile
        os.killpg(browser.process.pid, signal.SIGSTOP)
        started = time.monotonic()
        with self.assertRaises(devtools_pipe.BrowserTimeout):
            browser.command("Browser.getVersion", timeout=1)
        browser.close()
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(devtools_pipe.processes_using(profile), [])


    def test_a_test_process_killed_outright_takes_its_browser_with_it(self):
        # As CTest does on a timeout: SIGKILL, no clean-up of ours runs.
        script = ("import sys, time, devtools_pipe; browser = devtools_pipe.Browser(); "
                  "print(browser.profile, flush=True); time.sleep(60)")
        test_process = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True,
                                        cwd=os.path.dirname(os.path.abspath(__file__)))
        try:
            profile = test_process.stdout.readline().strip()
            self.assertTrue(profile and devtools_pipe.processes_using(profile))
        finally:
            test_process.kill()
            test_process.wait(timeout=10)
            test_process.stdout.close()
        deadline = time.monotonic() + 15
        while devtools_pipe.processes_using(profile) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(devtools_pipe.processes_using(profile), [])
        shutil.rmtree(os.path.dirname(profile), ignore_errors=True)


class SiteServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser_case.site_server.SiteServer(FIXTURE.folder)
        cls.addClassCleanup(cls.server.close)

    def url(self, path):
        return self.server.url + path

    def fetch(self, path):
        """(status, content type, body) of a plain GET, as any client would send it."""
        request = urllib.request.Request(self.url(path))
        try:
            with urllib.request.urlopen(request, timeout=10) as response:
                return response.status, response.headers["Content-Type"], response.read()
        except urllib.error.HTTPError as refusal:
            return refusal.code, None, b""

    def test_it_listens_on_the_loopback_address_only(self):
        self.assertTrue(self.server.url.startswith("http://127.0.0.1:"))
        self.assertNotEqual(self.server.port, 0)

    def test_it_serves_the_site_files_with_the_types_a_browser_needs(self):
        status, content_type, body = self.fetch("probe.wasm")
        self.assertEqual((status, content_type, body), (200, "application/wasm", b"\0asm\1\0\0\0"))
        self.assertEqual(self.fetch("clean.html")[:2], (200, "text/html; charset=utf-8"))

    def test_nothing_outside_the_folder_and_no_listing_is_served(self):
        for path in ("../secret.txt", "%2e%2e/secret.txt", "sub/../../secret.txt", "leak.txt", "sub/"):
            with self.subTest(path=path):
                status, _, body = self.fetch(path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"outside the site", body)

    def test_failed_requests_are_recorded(self):
        self.fetch("kaax_missing.js")
        self.assertIn(("/kaax_missing.js", 404), self.server.failed_requests())

    def test_a_folder_without_a_page_is_refused(self):
        with tempfile.TemporaryDirectory() as empty:
            with self.assertRaisesRegex(FileNotFoundError, "make web"):
                browser_case.site_server.SiteServer(empty)


if __name__ == "__main__":
    browser_case.main()
