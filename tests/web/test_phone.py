"""The page on a phone (390 x 844 CSS pixels at 3 device pixels each, a touch screen): a tap on
the picture ends the show as a key does and "Run it again" starts it anew, the lamp strip stays
one line, and the start-up text is as sharp as the picture: each pixel's seam at most one device
pixel wide, never smeared across.

    KAAX_WEB_SHOTS  a folder: the test leaves its screenshots of the phone's screen there
"""
import math
import os

import browser_case
import native_reference

SEED = 7
PHONE = (390, 844, 3)
NARROW_PHONE = (320, 640, 2)
START_UP_TEXT_FRAME = 60     # the waiting line on the 720 x 400 text mode's screen
SHOW_FRAME = 520             # the picture and bobs
UNTOUCHED_FRAME = 600        # a frame that a key typed at SHOW_FRAME would have changed
SHOTS = os.environ.get("KAAX_WEB_SHOTS")


def blurred_edges(pairs):
    """Where a canvas line blends more pixels in a row than the frame line it shows has edges
    there: each edge of a frame pixel may be smoothed over one canvas pixel, no more. Gives
    (position, blended pixels, edges) of each such place in `pairs` of (canvas line, frame line)."""
    found = []
    for line, frame_line in pairs:
        pure = set(frame_line)
        scale = len(frame_line) / len(line)
        x = 0
        while x < len(line):
            if line[x] in pure:
                x += 1
                continue
            start = x
            while x < len(line) and line[x] not in pure:
                x += 1
            # The frame pixels from the pure one before the run to the pure one after it.
            first = int((start - 0.5) * scale) if start > 0 else 0
            last = int((x + 0.5) * scale) if x < len(line) else len(frame_line) - 1
            edges = sum(frame_line[i] != frame_line[i + 1] for i in range(first, last))
            if x - start > edges:
                found.append((start, x - start, edges))
        x += 1
    return found


def shows_only(line, frame_line):
    """Whether a canvas line shows `frame_line` and no other: each pixel is within the colours of
    the two frame pixels nearest its place."""
    scale = len(frame_line) / len(line)
    for x, pixel in enumerate(line):
        nearest = min(max(math.floor((x + 0.5) * scale - 0.5), 0), len(frame_line) - 2)
        near = frame_line[nearest:nearest + 2]
        if any(not min(c[i] for c in near) <= pixel[i] <= max(c[i] for c in near) for i in range(3)):
            return False
    return True


def whole_lines(lines, frame_lines):
    """{index: frame line} of the canvas lines (rows, or columns) that each show one frame line
    whole, not blended with the next, and are not blank."""
    found = {}
    for k, frame_line in enumerate(frame_lines):
        if len(set(frame_line)) == 1:
            continue
        middle = int((k + 0.5) * len(lines) / len(frame_lines))
        for y in range(max(0, middle - 2), min(len(lines), middle + 3)):
            if shows_only(lines[y], frame_line):
                found[y] = frame_line
    return found


class PhoneTest(browser_case.PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        native = native_reference.NativeBuild(browser_case.NATIVE_BUILD)
        cls.plain_run = native.run_intro(SEED, UNTOUCHED_FRAME, screenshot_frames=[UNTOUCHED_FRAME])

    def open_on_phone(self, phone=PHONE, query=f"seed={SEED}&clock=manual"):
        self.page.emulate_phone(*phone)
        return self.open_show(query)

    def save_shot(self, name):
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            with open(os.path.join(SHOTS, name), "wb") as shot:
                shot.write(self.page.screenshot())

    def canvas_pixels(self):
        """The canvas's own pixels, row by row as lists of (r, g, b), and its box's device size."""
        width, height, data = self.canvas_rgba()
        box = self.page.evaluate("""(() => { const r = document.getElementById('screen').getBoundingClientRect();
            return [r.width * devicePixelRatio, r.height * devicePixelRatio]; })()""")
        rows = [[tuple(data[(y * width + x) * 4:(y * width + x) * 4 + 3]) for x in range(width)]
                for y in range(height)]
        return rows, (width, height), box

    def test_a_tap_on_the_picture_ends_the_show_and_run_it_again_starts_it_anew(self):
        self.open_on_phone()
        self.run_to_frame(SHOW_FRAME)
        self.save_shot("phone-show.png")
        self.page.tap("#screen")
        self.run_until_ended(SHOW_FRAME + 200)
        self.assertTrue(self.is_shown("#again"), "the again button after the farewell")
        self.save_shot("phone-ended-by-a-tap.png")
        self.page.tap("#again")
        self.page.wait_for("!kaaxTest.ended()", timeout=10, what="a new show")
        self.run_to_frame(SHOW_FRAME)
        self.assertFalse(self.ended(), "a tap on the button restarts the show; it does not end it")
        self.assertNoProblems()

    def test_a_finger_that_scrolls_the_page_over_the_picture_types_nothing(self):
        self.open_on_phone()
        self.run_to_frame(SHOW_FRAME)
        self.page.swipe("#screen", 200)
        self.page.wait_for("window.scrollY > 0", timeout=10, what="the page scrolled")
        # The machine saw no key: its frame is that of a run without keys.
        self.run_to_frame(UNTOUCHED_FRAME)
        self.assertFalse(self.ended(), "a scroll is no key press")
        self.assertFrameIs(self.plain_run.pictures[UNTOUCHED_FRAME], "the show after a scroll")

    def test_a_mouse_click_on_the_picture_only_gives_it_the_focus(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(SHOW_FRAME)
        self.page.click("#screen")
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "screen")
        self.run_to_frame(UNTOUCHED_FRAME)
        self.assertFalse(self.ended())
        self.assertFrameIs(self.plain_run.pictures[UNTOUCHED_FRAME], "the show after a click")

    def test_the_lamp_strip_stays_one_line_on_a_phone(self):
        for phone in (PHONE, NARROW_PHONE):
            with self.subTest(phone=phone):
                self.open_on_phone(phone)
                self.run_to_frame(SHOW_FRAME)
                strip, lamps = self.page.evaluate("""(() => {
                    const box = (e) => { const r = e.getBoundingClientRect();
                                         return [r.left, r.right, r.top, r.bottom]; };
                    return [box(document.getElementById('lamps')),
                            [...document.querySelectorAll('#lamps span')].map(
                                (lamp) => [lamp.getClientRects().length, ...box(lamp)])];
                })()""")
                self.assertEqual(len(lamps), 3)
                for lines, left, right, top, bottom in lamps:
                    self.assertEqual(lines, 1, "a lamp's label is one box")
                    self.assertGreaterEqual(left, strip[0])
                    self.assertLessEqual(right, strip[1], "the label ends inside the strip")
                    self.assertGreaterEqual(top, strip[2])
                    self.assertLessEqual(bottom, strip[3])
                    self.assertLess(bottom - top, 1.5 * (lamps[0][4] - lamps[0][3]) + 1)
                self.assertEqual(len({round(lamp[3]) for lamp in lamps}), 1, "the labels share one line")
                self.assertLess(lamps[0][2], lamps[1][1])
                self.assertLess(lamps[1][2], lamps[2][1])
                if phone == PHONE:
                    self.save_shot("phone-lamps.png")

    def test_the_start_up_text_is_sharp_on_a_phone(self):
        # Wider than the text and narrower than twice it; and a little narrower than the text.
        for phone in (PHONE, (390, 844, 2)):
            with self.subTest(phone=phone):
                self.open_on_phone(phone)
                self.run_to_frame(START_UP_TEXT_FRAME)
                if phone == PHONE:
                    self.save_shot("phone-start-up-text.png")
                self.assert_start_up_text_sharp()

    def assert_start_up_text_sharp(self):
        width, height, data = self.frame_rgba()
        self.assertEqual((width, height), (720, 400), "the start-up text's mode")
        # The text's band is enough, and keeps the test quick.
        height = 40
        frame_rows = [[tuple(data[(y * width + x) * 4:(y * width + x) * 4 + 3]) for x in range(width)]
                      for y in range(height)]
        rows, size, box = self.canvas_pixels()
        # The canvas is the box's device pixels: nothing scales it again.
        self.assertEqual(size, (round(box[0]), round(box[1])))
        self.assertNotEqual(size[0] % 720, 0, "a width that no whole multiple of the text fills")
        rows = rows[:round(height * size[1] / 400)]
        columns = [list(column) for column in zip(*rows)]
        frame_columns = [list(column) for column in zip(*frame_rows)]
        whole_rows = whole_lines(rows, frame_rows)
        # A column whose pixels are blends of two frame columns can pass for a whole one where
        # it crosses the text's edges; a whole column is one of the frame's colours in every
        # whole row too.
        pure = {pixel for row in frame_rows for pixel in row}
        whole_columns = {x: frame_column for x, frame_column in whole_lines(columns, frame_columns).items()
                         if all(rows[y][x] in pure for y in whole_rows)}
        # Enough whole lines that the checks below see the text: a quarter of its lines at least.
        def shown_lines(lines):
            return sum(len(set(line)) > 1 for line in lines) / 4
        self.assertGreaterEqual(len(whole_rows), shown_lines(frame_rows), "rows that show one row of the text")
        self.assertEqual(blurred_edges([(rows[y], line) for y, line in whole_rows.items()])[:5], [],
                         "edges smeared across a row: (x, pixels, edges)")
        self.assertGreaterEqual(len(whole_columns), shown_lines(frame_columns),
                                "columns that show one column of the text")
        self.assertEqual(blurred_edges([(columns[x], line) for x, line in whole_columns.items()])[:5], [],
                         "edges smeared down a column: (y, pixels, edges)")
        self.assertNoProblems()


if __name__ == "__main__":
    browser_case.main()
