"""What every browser test starts from: the site server and one headless Chromium per test
class, a fresh tab per test, and the folders of the site and of the native build.

    KAAX_SITE          the site folder (default build/web/site)
    KAAX_NATIVE_BUILD  the native build with kaax, kaaxtool and the data files (default build/default)
"""
import json
import os
import unittest

import devtools_pipe
import site_server

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE = os.environ.get("KAAX_SITE") or os.path.join(SOURCE, "build", "web", "site")
NATIVE_BUILD = os.environ.get("KAAX_NATIVE_BUILD") or os.path.join(SOURCE, "build", "default")

READY_SECONDS = 60


class BrowserTestCase(unittest.TestCase):
    """A test on a site in a real browser. Subclasses may set `site` to a folder of their own."""

    site = SITE

    @classmethod
    def setUpClass(cls):
        cls.server = site_server.SiteServer(cls.site)
        cls.addClassCleanup(cls.server.close)
        cls.browser = devtools_pipe.Browser()
        cls.addClassCleanup(cls.browser.close)

    def setUp(self):
        self.page = self.browser.new_page()
        self.addCleanup(self.page.close)

    def url(self, path="", query=""):
        return self.server.url + path + ("?" + query if query else "")

    def assertNoProblems(self, page=None):
        problems = (page or self.page).problems()
        self.assertEqual(problems, [], "the page's console and network show errors")


class PageTestCase(BrowserTestCase):
    """A test of the kaax page."""

    def open_show(self, query="", page=None):
        """Opens the page with `query` and waits for kaaxTest.ready."""
        page = page or self.page
        page.navigate(self.url(query=query))
        page.wait_for("typeof window.kaaxTest === 'object'", what="window.kaaxTest")
        page.evaluate("kaaxTest.ready.then(() => true)", timeout=READY_SECONDS)
        return page

    def run_to_frame(self, frame, page=None):
        """Runs the manual clock to `frame`; the run must get there unless the intro has ended."""
        reached = (page or self.page).evaluate(
            f"kaaxTest.runToFrame({frame}).then(() => [kaaxTest.frame(), kaaxTest.ended()])",
            timeout=READY_SECONDS)
        if not reached[1]:
            self.assertEqual(reached[0], frame, f"kaaxTest.frame() after runToFrame({frame})")

    def frame_rgba(self, page=None):
        """(width, height, RGBA bytes) of kaaxTest.framePixels()."""
        page = page or self.page
        size = page.evaluate("kaaxTest.framePixels().then((f) => [f.width, f.height])")
        data = page.evaluate_bytes("kaaxTest.framePixels().then((f) => f.data)")
        return size[0], size[1], data

    def canvas_rgba(self, page=None):
        """(width, height, RGBA bytes) of the canvas's own pixels, kaaxTest.canvasPixels()."""
        page = page or self.page
        size = page.evaluate("kaaxTest.canvasPixels().then((c) => [c.width, c.height])")
        data = page.evaluate_bytes("kaaxTest.canvasPixels().then((c) => c.data)")
        return size[0], size[1], data

    def assertFrameIs(self, expected, what, page=None):
        """The composed frame on show is `expected` (an IndexedPicture of kaax) pixel for pixel."""
        width, height, data = self.frame_rgba(page)
        self.assertEqual((width, height), (expected.width, expected.height), f"{what}: frame size")
        difference = first_difference(expected.rgba(), data, width, 4)
        self.assertIsNone(difference, f"{what}: the page's frame differs from kaax's")

    def lines(self, page=None):
        return (page or self.page).evaluate("kaaxTest.lines()")

    def ended(self, page=None):
        return (page or self.page).evaluate("kaaxTest.ended()")

    def lamps(self, page=None):
        """{"num": lit, "caps": lit, "scroll": lit} as the lamps under the canvas show them."""
        return (page or self.page).evaluate("""(() => Object.fromEntries(["num", "caps", "scroll"].map(
            name => [name, document.getElementById("lamp-" + name).classList.contains("on")])))()""")

    def is_shown(self, selector, page=None):
        """Whether a visitor can see the element: present, not hidden, taking room on the page."""
        return (page or self.page).evaluate(f"""(() => {{
            const element = document.querySelector({json.dumps(selector)});
            return !!element && !element.hidden && element.getClientRects().length > 0
                && getComputedStyle(element).visibility !== "hidden";
        }})()""")

    def message(self, page=None):
        return (page or self.page).evaluate("document.getElementById('message').textContent.trim()")

    def report(self, kind, page=None):
        """The form's report on the file of `kind` ("picture", "text", "other"): {"state": "working",
        "taken" or "refused", "" while there is none; "text": what the visitor reads in it}."""
        return (page or self.page).evaluate(f"""(() => {{
            const report = document.getElementById('report-{kind}');
            const text = report.innerText.trim();
            return {{state: report.hidden ? '' : report.dataset.state, text}};
        }})()""")

    def download_link(self, name, page=None):
        """(file name offered, bytes) of the download link a#download-NAME."""
        page = page or self.page
        offered = page.evaluate(f"document.getElementById('download-{name}').download")
        content = page.evaluate_bytes(
            f"fetch(document.getElementById('download-{name}').href).then(r => r.arrayBuffer())")
        return offered, content

    def run_until_ended(self, limit, page=None):
        """Runs the manual clock on, a few frames at a time, until the intro has ended."""
        page = page or self.page
        while not self.ended(page):
            frame = page.evaluate("kaaxTest.frame()")
            if frame >= limit:
                self.fail(f"the intro has not ended by frame {frame}")
            self.run_to_frame(min(frame + 10, limit), page)


def first_difference(expected, actual, width, pixel_bytes):
    """Where two pictures first differ and in how many pixels, as a readable phrase, or None."""
    if expected == actual:
        return None
    differing = sum(expected[offset:offset + pixel_bytes] != actual[offset:offset + pixel_bytes]
                    for offset in range(0, min(len(expected), len(actual)), pixel_bytes))
    for offset in range(0, min(len(expected), len(actual)), pixel_bytes):
        if expected[offset:offset + pixel_bytes] != actual[offset:offset + pixel_bytes]:
            pixel = offset // pixel_bytes
            return (f"{differing} pixels differ, the first at ({pixel % width}, {pixel // width}): expected "
                    f"{tuple(expected[offset:offset + pixel_bytes])}, got {tuple(actual[offset:offset + pixel_bytes])}")
    if len(expected) != len(actual):
        return f"{len(expected)} bytes expected, {len(actual)} got"
    return None


def main():
    unittest.main(verbosity=2)
