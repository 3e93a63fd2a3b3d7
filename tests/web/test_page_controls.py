"""The page's own controls: full screen from its button and from Alt+Enter, and the keys the
page leaves to the browser (Tab, and keys typed into the form), which the machine never sees.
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

    def test_keys_typed_into_the_form_are_the_form_s_and_tab_moves_the_focus(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(400)
        self.page.evaluate("document.getElementById('text-file').focus()")
        self.page.press_key("KeyK", "k", 75, text="k")
        self.page.press_key("Space", " ", 32, text=" ")
        self.run_to_frame(600)
        self.assertFalse(self.ended())
        self.assertFrameIs(self.plain_run.pictures[600], "frame 600 after keys for the form")
        # Tab is a key of the PC too, so it may end the show as any key does; but the browser
        # still moves the focus with it, so that the form can be reached without a mouse.
        self.page.evaluate("document.activeElement.blur()")
        self.page.press_key("Tab", "Tab", 9)
        self.assertNotEqual(self.page.evaluate("document.activeElement.tagName"), "BODY", "Tab moves the focus")
        self.assertNoProblems()

if __name__ == "__main__":
    browser_case.main()
