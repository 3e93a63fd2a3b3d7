"""The normal page's pace on the wall clock: 70.086 frames a second within 1 %, measured in the
page itself against performance.now() over a few seconds, whatever the display's refresh.
"""
import browser_case

FRAMES_PER_SECOND = 70.086          # 31.469 kHz lines, 449 lines a frame
TOLERANCE = 0.01
MEASURE_MS = 5000
SETTLE_MS = 1000                    # the wasm's first frames and tiering compiles come first

# Every animation frame, the page's time and the machine's frame; the pace is the slope of a
# least-squares line through them, which no single late animation frame moves much.
MEASURE = f"""new Promise(done => {{
    const samples = [];
    const start = performance.now();
    function sample(now) {{
        samples.push([performance.now(), kaaxTest.frame()]);
        if (performance.now() - start < {SETTLE_MS + MEASURE_MS}) requestAnimationFrame(sample);
        else done({{samples: samples.filter(([t]) => t - start >= {SETTLE_MS}),
                   visibility: document.visibilityState}});
    }}
    requestAnimationFrame(sample);
}})"""


def slope_per_second(samples):
    count = len(samples)
    mean_t = sum(t for t, _ in samples) / count
    mean_f = sum(f for _, f in samples) / count
    covariance = sum((t - mean_t) * (f - mean_f) for t, f in samples)
    variance = sum((t - mean_t) ** 2 for t, _ in samples)
    return covariance / variance * 1000.0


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
        self.assertLess(abs(rate - FRAMES_PER_SECOND) / FRAMES_PER_SECOND, TOLERANCE, message)
        self.assertLess(abs(span_rate - FRAMES_PER_SECOND) / FRAMES_PER_SECOND, TOLERANCE, message)
        self.assertFalse(self.ended())
        self.assertNoProblems()


if __name__ == "__main__":
    browser_case.main()
