"""The page's own controls: full screen from its button and from Alt+Enter, and the keys the
page leaves to the browser (Tab, and keys typed into the form), which the machine never sees: a
visitor on the keyboard reaches the form and comes back without ending the show, and sees where
the focus is.
"""
import tempfile

import browser_case
import native_reference

SEED = 7
ALT = 1                     # Input.dispatchKeyEvent's modifier bits: Alt, Shift
SHIFT = 8


class PageControlsTest(browser_case.PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        native = native_reference.NativeBuild(browser_case.NATIVE_BUILD)
        cls.plain_run = native.run_intro(SEED, 600, screenshot_frames=[600])

    def full_screen_element(self):
        return self.page.evaluate("document.fullscreenElement && document.fullscreenElement.id")

    def wait_full_screen(self, expected):
        self.page.wait_for(f"(document.fullscreenElement && document.fullscreenElement.id) === {expected!r}"
                           if expected else "document.fullscreenElement === null",
                           timeout=10, what=f"full screen {expected or 'left'}")

    def assert_the_machine_saw_no_key(self, after):
        """No key ended the show, and frame 600 and the lines are those of a run without keys."""
        self.run_to_frame(600)
        self.assertFalse(self.ended(), f"the show ended after {after}")
        self.assertEqual(self.lines(), self.plain_run.lines)
        self.assertFrameIs(self.plain_run.pictures[600], f"frame 600 after {after}")
        self.assertNoProblems()

    def alt_enter(self):
        for kind in ("keyDown", "keyUp"):
            self.page.command("Input.dispatchKeyEvent", {"type": kind, "code": "Enter", "key": "Enter",
                                                         "windowsVirtualKeyCode": 13, "modifiers": ALT})

    def test_the_button_and_alt_enter_take_the_show_to_full_screen_and_back(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(400)
        self.assertIsNone(self.full_screen_element())
        self.page.click("#fullscreen")
        self.wait_full_screen("stage")
        self.alt_enter()
        self.wait_full_screen(None)
        self.alt_enter()
        self.wait_full_screen("stage")
        self.alt_enter()
        self.wait_full_screen(None)
        self.assert_the_machine_saw_no_key("Alt+Enter")

    def test_keys_typed_into_the_form_are_the_form_s(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(400)
        self.page.evaluate("document.getElementById('text-file').focus()")
        self.page.press_key("KeyK", "k", 75, text="k")
        self.page.press_key("Space", " ", 32, text=" ")
        self.assert_the_machine_saw_no_key("keys for the form")

    def tab(self, shift=False):
        params = {"code": "Tab", "key": "Tab", "windowsVirtualKeyCode": 9, "modifiers": SHIFT if shift else 0}
        for kind in ("keyDown", "keyUp"):
            self.page.command("Input.dispatchKeyEvent", {"type": kind, **params})
        return self.page.evaluate("document.activeElement.id || document.activeElement.tagName")

    def test_tab_goes_through_the_page_and_back_without_ending_the_show(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(400)
        # Tab from the page's start: the canvas first, with an outline where the focus is.
        self.assertEqual(self.tab(), "screen")
        outline = self.page.evaluate("""(() => { const style = getComputedStyle(document.getElementById('screen'));
            return [style.outlineStyle, parseFloat(style.outlineWidth)]; })()""")
        self.assertNotEqual(outline[0], "none", "the focused canvas shows an outline")
        self.assertGreaterEqual(outline[1], 2)
        reached = [self.tab() for _ in range(4)]
        self.assertEqual(reached[:2], ["fullscreen", "screenshot"])
        self.assertIn("picture-file", reached, "the form is reached from the keyboard")
        while self.tab(shift=True) != "screen":
            pass
        self.assert_the_machine_saw_no_key("Tab through the page")

    def test_a_button_pressed_from_the_keyboard_keeps_the_focus(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(400)
        with tempfile.TemporaryDirectory() as folder:
            self.browser.save_downloads_in(folder)
            after = self.browser.event_count()
            self.page.evaluate("document.getElementById('screenshot').focus()")
            self.page.press_key("Enter", "Enter", 13, text="\r")
            self.assertTrue(self.browser.wait_download(after).endswith(".png"))
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "screenshot",
                         "Tab goes on from the button")
        self.assertFalse(self.ended())


if __name__ == "__main__":
    browser_case.main()
