"""Keys in the page: any key ends the show with kaax's farewell line and the lamps as kaax leaves
them, the again button then runs a new show from power-on, and a lock key lights its lamp
without ending anything; once the show has ended the paced page rests.
"""
import time

import browser_case
import native_reference

SEED = 7
KEY_FRAME = 590                 # well into the show, between two line changes, Scroll Lock dark
END_LIMIT = KEY_FRAME + 400     # the farewell blink takes some 140 frames
# (code, key, Windows virtual key code, text) as a US keyboard sends them.
ENDING_KEYS = [("Space", " ", 32, " "), ("KeyK", "k", 75, "k"), ("Enter", "Enter", 13, "\r"),
               ("ArrowUp", "ArrowUp", 38, None)]
# Counts the page's own requests for animation frames, from before its scripts run.
COUNT_ANIMATION_FRAMES = """(() => {
    const request = window.requestAnimationFrame.bind(window);
    window.animationFramesAsked = 0;
    window.requestAnimationFrame = (callback) => { window.animationFramesAsked += 1; return request(callback); };
})()"""
REST_SECONDS = 0.5              # some 30 animation frames of a page that still asked for them
# The frame on show against the canvas, in the middle of each frame pixel whose neighbours all
# have its colour (there the scaled canvas has exactly that colour): [compared, differing, width].
CANVAS_SHOWS_FRAME = """(async () => {
    const frame = await kaaxTest.framePixels();
    const colours = new Uint32Array(frame.data.buffer);
    const canvas = await kaaxTest.canvasPixels();
    const shown = new Uint32Array(canvas.data.buffer);
    let compared = 0, differing = 0;
    for (let y = 1; y < frame.height - 1; y++) {
        for (let x = 1; x < frame.width - 1; x++) {
            const colour = colours[y * frame.width + x];
            let alike = true;
            for (let dy = -1; dy <= 1; dy++)
                for (let dx = -1; dx <= 1; dx++) alike &&= colours[(y + dy) * frame.width + x + dx] === colour;
            if (!alike) continue;
            const at = Math.floor((y + 0.5) * canvas.height / frame.height) * canvas.width +
                       Math.floor((x + 0.5) * canvas.width / frame.width);
            compared += 1;
            if (shown[at] !== colour) differing += 1;
        }
    }
    return [compared, differing, canvas.width];
})()"""
# The animation frames asked for so far: by the page itself and by the machine's worker.
ANIMATION_FRAMES_ASKED = "kaaxTest.stats().then((s) => animationFramesAsked + s.animationFramesAsked)"
CANVAS_WIDTH = "kaaxTest.canvasPixels().then((c) => c.width)"


class ShowEndTest(browser_case.PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        native = cls.native = native_reference.NativeBuild(browser_case.NATIVE_BUILD)
        cls.ended_run = native.run_intro(SEED, END_LIMIT, keys=[(KEY_FRAME + 1, "space")])
        cls.plain_run = native.run_intro(SEED, 600, screenshot_frames=[60, 400])

    def end_show(self, key, page=None):
        page = page or self.page
        self.open_show(f"seed={SEED}&clock=manual", page)
        self.run_to_frame(KEY_FRAME, page)
        self.assertFalse(self.is_shown("#again", page), "the again button before the end")
        page.press_key(*key)
        self.run_until_ended(END_LIMIT, page)

    def test_any_key_ends_the_show_with_the_farewell_line(self):
        self.assertEqual(self.ended_run.lines[-1], "Enjoy the following stuff, bye !")
        for key in ENDING_KEYS:
            with self.subTest(key=key[0]):
                page = self.browser.new_page()
                try:
                    self.end_show(key, page)
                    self.assertEqual(self.lines(page), self.ended_run.lines)
                    self.assertTrue(self.is_shown("#again", page), "the again button after the end")
                    self.assertEqual(self.lamps(page), {"num": True, "caps": False, "scroll": False})
                    self.assertNoProblems(page)
                finally:
                    page.close()

    def test_again_runs_a_new_show_from_power_on(self):
        self.end_show(ENDING_KEYS[0])
        self.page.click("#again")
        self.page.wait_for("!kaaxTest.ended()", timeout=10, what="a new run after the again button")
        self.assertFalse(self.is_shown("#again"))
        self.assertLess(self.page.evaluate("kaaxTest.frame()"), 60)
        # The new run is the same seeded machine from power-on: the same frames as a first run.
        for frame in (60, 400):
            self.run_to_frame(frame)
            self.assertFrameIs(self.plain_run.pictures[frame], f"frame {frame} of the second run")
        self.assertEqual(self.lines(), self.plain_run.lines)

    def test_after_the_farewell_the_paced_page_asks_for_no_animation_frames_until_run_again(self):
        self.page.command("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_ANIMATION_FRAMES})
        self.open_show(f"seed={SEED}")
        self.page.wait_for(f"kaaxTest.frame() >= {KEY_FRAME}", timeout=30, what=f"frame {KEY_FRAME}")
        self.page.press_key(*ENDING_KEYS[0])
        self.page.wait_for("kaaxTest.ended()", timeout=30, what="the farewell")
        asked_and_frame = f"{ANIMATION_FRAMES_ASKED}.then((asked) => [asked, kaaxTest.frame()])"
        asked, frame = self.page.evaluate(asked_and_frame)
        time.sleep(REST_SECONDS)
        self.assertEqual(self.page.evaluate(asked_and_frame), [asked, frame],
                         "animation frames asked and the frame on show, at the end and a moment later")
        # A resize still draws: the last frame, scaled to the new box.
        width = self.page.evaluate(CANVAS_WIDTH)
        self.page.command("Emulation.setDeviceMetricsOverride",
                          {"width": 700, "height": 700, "deviceScaleFactor": 1, "mobile": False})
        self.page.wait_for(f"{CANVAS_WIDTH}.then((now) => now !== {width})", timeout=10,
                           what="the canvas fitted to the new box")
        compared, differing, _ = self.page.evaluate(CANVAS_SHOWS_FRAME)
        self.assertGreater(compared, 1000)
        self.assertEqual(differing, 0, f"of {compared} frame pixels compared on the resized canvas")
        self.assertTrue(self.is_shown("#again"))
        self.page.click("#again")
        self.page.wait_for(f"{ANIMATION_FRAMES_ASKED}.then((now) => now > {asked} + 10 && "
                           "!kaaxTest.ended() && kaaxTest.frame() > 10)",
                           timeout=10, what="the paced show running again")
        self.assertNoProblems()

    def test_a_lock_key_lights_its_lamp_and_leaves_the_show_running(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(KEY_FRAME)
        self.assertFalse(self.lamps()["scroll"])
        self.page.press_key("ScrollLock", "ScrollLock", 145)
        self.run_to_frame(KEY_FRAME + 10)
        # The chase does not touch Scroll Lock until its third step: the visitor's lock holds.
        self.assertFalse(self.plain_run.lamps_at(KEY_FRAME + 10)["scroll"])
        self.assertTrue(self.lamps()["scroll"])
        self.run_to_frame(600)
        self.assertFalse(self.ended())
        self.assertEqual(self.lines(), self.plain_run.lines)


if __name__ == "__main__":
    browser_case.main()
