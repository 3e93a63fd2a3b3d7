"""The page's picture against kaax's: at given frames of a seeded run on the manual clock, the
canvas's frame and the screenshot button's PNG are what `kaax --headless --seed N --screenshot`
writes, pixel for pixel, with the same colour indices and palette.
"""
import os
import tempfile
import time

import browser_case
import native_reference
import png_files

# By seed, frames in increasing order: the start-up text screen, the picture sliding in, the
# show with its bobs and the credit line, and well into the show after some line changes.
FRAMES_BY_SEED = {7: [60, 250, 400, 1000], 4242: [400, 700]}


class SeededFrameTest(browser_case.PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        native = native_reference.NativeBuild(browser_case.NATIVE_BUILD)
        cls.references = {seed: native.run_intro(seed, max(frames), frames).pictures
                          for seed, frames in FRAMES_BY_SEED.items()}

    def test_each_frame_is_kaax_s_frame_pixel_for_pixel(self):
        for seed, frames in FRAMES_BY_SEED.items():
            page = self.browser.new_page()
            try:
                self.open_show(f"seed={seed}&clock=manual", page)
                for frame in frames:
                    with self.subTest(seed=seed, frame=frame):
                        self.run_to_frame(frame, page)
                        self.assertEqual(page.evaluate("kaaxTest.frame()"), frame)
                        self.assertFrameIs(self.references[seed][frame], f"seed {seed}, frame {frame}", page)
            finally:
                page.close()

    def test_the_canvas_shows_that_frame_scaled(self):
        # The canvas holds the frame scaled to its box, smoothed between pixels: in the middle of
        # a pixel whose neighbours all have its colour, the canvas has exactly that colour.
        self.open_show("seed=7&clock=manual")
        for frame in (60, 400):
            with self.subTest(frame=frame):
                self.run_to_frame(frame)
                expected = self.references[7][frame]
                w = expected.width
                colours = [expected.palette[index] for index in expected.indices]
                width, height, shown = self.canvas_rgba()
                compared = 0
                for y in range(1, expected.height - 1):
                    for x in range(1, w - 1):
                        colour = colours[y * w + x]
                        if any(colours[(y + dy) * w + x + dx] != colour for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                            continue
                        at = (int((y + 0.5) * height / expected.height) * width + int((x + 0.5) * width / w)) * 4
                        self.assertEqual(tuple(shown[at:at + 3]), colour, f"the frame's pixel ({x}, {y}) on the canvas")
                        compared += 1
                self.assertGreater(compared, 1000)

    def test_the_screenshot_is_kaax_s_indexed_png(self):
        self.open_show("seed=7&clock=manual")
        for frame in FRAMES_BY_SEED[7]:
            with self.subTest(frame=frame):
                self.run_to_frame(frame)
                saved = png_files.read_indexed(self.page.evaluate_bytes("kaaxTest.screenshotPng()"))
                expected = self.references[7][frame]
                self.assertEqual((saved.width, saved.height), (expected.width, expected.height))
                self.assertEqual(saved.palette, expected.palette, "palette")
                difference = browser_case.first_difference(expected.indices, saved.indices, expected.width, 1)
                self.assertIsNone(difference, "colour indices")

    def test_the_screenshot_button_saves_that_png(self):
        self.open_show("seed=7&clock=manual")
        self.run_to_frame(400)
        with tempfile.TemporaryDirectory() as folder:
            self.browser.save_downloads_in(folder)
            after = self.browser.event_count()
            self.page.click("#screenshot")
            name = self.browser.wait_download(after)
            self.assertTrue(name.endswith(".png"), name)
            with open(os.path.join(folder, name), "rb") as saved:
                self.assertEqual(saved.read(), self.page.evaluate_bytes("kaaxTest.screenshotPng()"))

    def test_the_manual_clock_moves_only_when_told(self):
        self.open_show("seed=7&clock=manual")
        self.run_to_frame(100)
        time.sleep(0.5)
        self.assertEqual(self.page.evaluate("kaaxTest.frame()"), 100)
        self.run_to_frame(101)
        self.assertEqual(self.page.evaluate("kaaxTest.frame()"), 101)


if __name__ == "__main__":
    browser_case.main()
