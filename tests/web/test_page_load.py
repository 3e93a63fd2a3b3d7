"""The page opened as a visitor opens it: it loads and runs with nothing in the console or the
network log, says the intro's start-up line, and its lamps follow the machine's keyboard lights.
"""
import time

import browser_case
import native_reference

SEED = 7


class PageLoadTest(browser_case.PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        native = native_reference.NativeBuild(browser_case.NATIVE_BUILD)
        cls.reference = native.run_intro(SEED, 600)

    def test_the_page_loads_and_runs_with_no_error(self):
        for query in ("", f"seed={SEED}&clock=manual"):
            with self.subTest(query=query):
                page = self.browser.new_page()
                try:
                    self.open_show(query, page)
                    if "clock=manual" in query:
                        self.run_to_frame(100, page)
                    else:
                        page.wait_for("kaaxTest.frame() >= 100", timeout=30, what="frame 100 on the wall clock")
                    # Late failures (a lazily fetched file, a throw in the frame loop) come after ready.
                    time.sleep(0.5)
                    self.assertNoProblems(page)
                finally:
                    page.close()
        self.assertEqual(self.server.failed_requests(), [])

    def test_the_start_up_line_is_the_one_kaax_prints(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(60)
        self.assertEqual(self.lines(), self.reference.lines)
        self.assertEqual(self.lines(), ["Wait a moment for KAAX stuff !!!"])
        self.assertFalse(self.ended())

    def test_the_lamps_show_the_machine_s_keyboard_lights(self):
        # Frames in the start-up blink (lit, dark), before the show and in each chase step,
        # each a few frames away from a change so that both sides agree which state is on.
        frames = [3, 10, 17, 200, 420, 450, 514, 544, 574]
        self.open_show(f"seed={SEED}&clock=manual")
        for frame in frames:
            with self.subTest(frame=frame):
                self.assertGreaterEqual(self.reference.frames_to_nearest_lamp_change(frame), 3)
                self.run_to_frame(frame)
                self.assertEqual(self.lamps(), self.reference.lamps_at(frame))
        seen = {tuple(self.reference.lamps_at(frame).values()) for frame in frames}
        self.assertGreaterEqual(len(seen), 4, "the frames should cover the blink and the chase's steps")

    def test_the_worker_tells_each_frame_only_once_the_tests_ask_for_it(self):
        # Before the page's scripts: its worker's messages to it are kept, the frame of each
        # status the worker tells (-1: none).
        keep_statuses = """window.statusFrames = [];
            window.Worker = class extends Worker {
                constructor(...passed) {
                    super(...passed);
                    this.addEventListener('message', ({ data }) => {
                        if (data.type === 'status') window.statusFrames.push(data.frame);
                    });
                }
            };"""
        one_second = "new Promise((done) => setTimeout(() => done(true), 1000))"
        self.page.command("Page.addScriptToEvaluateOnNewDocument", {"source": keep_statuses})
        self.open_show()
        self.page.evaluate("kaaxTest.runToFrame(600).then(() => true)", timeout=60)
        start_up = self.page.evaluate("window.statusFrames.splice(0)")
        self.page.evaluate(one_second)
        # A second of the show: the lamps' chase steps every 30 frames, and no frame is told.
        show = self.page.evaluate("window.statusFrames.splice(0)")
        self.assertLessEqual(len(show), 8, show)
        self.assertEqual(set(start_up + show) - {-1}, set(), "a visitor's page is told no frame numbers")
        # An answer says its frame; from the first call on, each frame shown is told.
        at_answer = self.page.evaluate("kaaxTest.runToFrame(700).then(() => kaaxTest.frame())", timeout=30)
        self.assertGreaterEqual(at_answer, 700)
        self.page.evaluate(one_second)
        after, frame = self.page.evaluate("[window.statusFrames.splice(0), kaaxTest.frame()]")
        self.assertGreater(len(after), 30, "about 60 a second in headless Chromium")
        self.assertEqual(after, sorted(after))
        self.assertGreater(after[0], at_answer - 1)
        self.assertEqual(frame, after[-1])
        self.assertGreater(after[-1], at_answer + 50)
        self.assertNoProblems()

    def test_a_browser_that_cannot_draw_from_a_worker_is_told_what_the_page_needs(self):
        page = self.browser.new_page()
        try:
            page.command("Page.addScriptToEvaluateOnNewDocument", {
                "source": "delete HTMLCanvasElement.prototype.transferControlToOffscreen;"})
            page.navigate(self.url())
            said = page.wait_for("document.getElementById('message').textContent", timeout=30,
                                 what="the page's message")
            self.assertEqual(said, "The page could not start: it needs a browser that draws a canvas "
                                   "from a worker (OffscreenCanvas)")
        finally:
            page.close()


if __name__ == "__main__":
    browser_case.main()
