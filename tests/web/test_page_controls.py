"""The page's own controls: full screen from its button and from Alt+Enter, a key combination
the page keeps for itself, so that the machine never sees it and the show runs on.
"""
import browser_case
import native_reference

SEED = 7
ALT = 1                     # Input.dispatchKeyEvent's modifier bit for Alt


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
        # The machine saw none of it: no key ended the show, the frames are a run without keys.
        self.run_to_frame(600)
        self.assertFalse(self.ended())
        self.assertEqual(self.lines(), self.plain_run.lines)
        self.assertFrameIs(self.plain_run.pictures[600], "frame 600 after Alt+Enter")
        self.assertNoProblems()


if __name__ == "__main__":
    browser_case.main()
