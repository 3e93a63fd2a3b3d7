"""The normal page's pace on the wall clock: 70.086 frames a second within 1 %, measured in the
page itself against performance.now() over a few seconds of headless Chromium's 60 animation
frames a second; and back from the background, the show goes on from where it was.
"""
import time

import browser_case

FRAMES_PER_SECOND = 70.086          # 31.469 kHz lines, 449 lines a frame
TOLERANCE = 0.01
MEASURE_MS = 5000
SETTLE_MS = 1000                    # the wasm's first frames and tiering compiles come first
BACKGROUND_SECONDS = 2
BACK_MEASURE_MS = 3000
# Half a second of show: more than any catch-up of a late animation frame, far less than the
# 140 frames of the time away.
MOST_FRAMES_RUN_ON_RETURN = 35

# Every animation frame, the page's time and the machine's frame; the pace is the slope of a
# least-squares line through them, which no single late animation frame moves much.
def measure_script(settle_ms, measure_ms):
    return f"""new Promise(done => {{
        const samples = [];
        const start = performance.now();
        function sample() {{
            samples.push([performance.now(), kaaxTest.frame()]);
            if (performance.now() - start < {settle_ms + measure_ms}) requestAnimationFrame(sample);
            else done({{samples: samples.filter(([t]) => t - start >= {settle_ms}),
                       visibility: document.visibilityState}});
        }}
        requestAnimationFrame(sample);
    }})"""


MEASURE = measure_script(SETTLE_MS, MEASURE_MS)


def slope_per_second(samples):
    count = len(samples)
    mean_t = sum(t for t, _ in samples) / count
    mean_f = sum(f for _, f in samples) / count
    covariance = sum((t - mean_t) * (f - mean_f) for t, f in samples)
    variance = sum((t - mean_t) ** 2 for t, _ in samples)
    return covariance / variance * 1000.0


def relative_error(rate):
    return abs(rate - FRAMES_PER_SECOND) / FRAMES_PER_SECOND


class PacingTest(browser_case.PageTestCase):
    def test_the_page_runs_at_70_086_frames_a_second_on_the_wall_clock(self):
        self.open_show()
        self.assertEqual(self.page.evaluate("document.visibilityState"), "visible",
                         "a hidden page's animation frames are throttled: the pace would say nothing")
        result = self.page.evaluate(MEASURE, timeout=(SETTLE_MS + MEASURE_MS) / 1000 + 30)
        samples = result["samples"]
        self.assertEqual(result["visibility"], "visible")
        self.assertGreater(len(samples), MEASURE_MS / 1000 * 10, "too few animation frames to measure")
        rate = slope_per_second(samples)
        span_rate = (samples[-1][1] - samples[0][1]) / (samples[-1][0] - samples[0][0]) * 1000.0
        message = f"{rate:.3f} frames a second by the fit, {span_rate:.3f} end to end, {len(samples)} samples"
        self.assertLess(relative_error(rate), TOLERANCE, message)
        self.assertLess(relative_error(span_rate), TOLERANCE, message)
        self.assertFalse(self.ended())
        self.assertNoProblems()

    def set_window(self, state):
        window = self.browser.command("Browser.getWindowForTarget", {"targetId": self.page.target})["windowId"]
        self.browser.command("Browser.setWindowBounds", {"windowId": window, "bounds": {"windowState": state}})

    def test_back_from_the_background_the_show_goes_on_from_where_it_was_at_its_pace(self):
        self.open_show()
        self.page.wait_for("kaaxTest.frame() >= 100", timeout=30, what="frame 100")
        # A minimised window hides the page, as a tab behind another does.
        self.set_window("minimized")
        self.page.wait_for("document.visibilityState === 'hidden'", timeout=10, what="the hidden page")
        time.sleep(BACKGROUND_SECONDS)
        left_at = self.page.evaluate("kaaxTest.frame()")
        self.set_window("normal")
        self.page.wait_for("document.visibilityState === 'visible'", timeout=10, what="the page shown again")
        result = self.page.evaluate(measure_script(0, BACK_MEASURE_MS), timeout=BACK_MEASURE_MS / 1000 + 30)
        samples = result["samples"]
        # The time away is not made up for: the first frame back is about where the page left.
        jump = samples[0][1] - left_at
        self.assertLess(jump, MOST_FRAMES_RUN_ON_RETURN,
                        f"{jump} frames run at once on return after {BACKGROUND_SECONDS} s away")
        rate = slope_per_second(samples)
        self.assertLess(relative_error(rate), TOLERANCE, f"{rate:.3f} frames a second after the return")
        self.assertNoProblems()


if __name__ == "__main__":
    browser_case.main()
