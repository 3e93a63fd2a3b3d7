"""Make your own in the page: a picture and a text chosen through the file inputs run in the
show exactly as kaax runs kaaxtool's files made of them; the download links give those very
files; input the tools refuse shows kaaxtool's message while the show goes on unchanged.
"""
import json
import os
import shutil
import tempfile

import browser_case
import native_reference
import show_inputs

SEED = 7
# The show's frame when the first line of the visitor's text is in the band (the credit line
# comes first), the bobs over the visitor's picture.
OWN_LINE_FRAME = 600
CHANGE_SECONDS = 30


class MakeYourOwnTest(browser_case.PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.native = native_reference.NativeBuild(browser_case.NATIVE_BUILD)
        cls.inputs = tempfile.mkdtemp(prefix="kaax-inputs-")
        cls.addClassCleanup(shutil.rmtree, cls.inputs)
        cls.pictures = {name: show_inputs.picture(cls.inputs, name) for name in show_inputs.PICTURES}
        cls.text = show_inputs.own_text(cls.inputs)
        own_folder = tempfile.mkdtemp(prefix="kaax-own-", dir=cls.inputs)
        cls.native.data_folder(own_folder, cls.pictures["dusk.png"], cls.text)
        cls.own_run = cls.native.run_intro(SEED, OWN_LINE_FRAME, [OWN_LINE_FRAME], data_folder=own_folder)
        cls.default_run = cls.native.run_intro(SEED, 800, [OWN_LINE_FRAME, 700, 800])

    def choose(self, input_id, path, link=None):
        """Chooses a file as a visitor does and waits for the page's answer."""
        self.answer_to(lambda: self.page.choose_file(f"#{input_id}", path), path, link)

    def answer_to(self, give_file, path, link=None):
        """Gives the page a file and waits for its answer: a message, or the download link
        a#download-LINK offering a new file."""
        answered = "document.getElementById('message').textContent.trim() !== ''"
        if link:
            before = self.page.evaluate(f"document.getElementById('download-{link}').href")
            answered += f" || document.getElementById('download-{link}').href !== {json.dumps(before)}"
        # A message left from the file before is not the answer to this one.
        self.page.evaluate("document.getElementById('message').textContent = ''")
        give_file()
        self.page.wait_for(answered, timeout=CHANGE_SECONDS,
                           what=f"the page's answer to {os.path.basename(path)}")
        # No wait for the new show to start: runToFrame counts its frames, however soon asked.

    def test_a_chosen_picture_and_text_run_in_the_show_as_kaax_runs_them(self):
        self.open_show(f"seed={SEED}&clock=manual")
        # Well into the default show, past the reading of both files: the visitor's files must
        # start a new show from power-on, not wait in the one running.
        self.run_to_frame(400)
        self.choose("picture-file", self.pictures["dusk.png"], link="dat")
        self.choose("text-file", self.text, link="ovr")
        self.assertEqual(self.message(), "")
        self.assertLess(self.page.evaluate("kaaxTest.frame()"), 400, "a new show")
        self.run_to_frame(OWN_LINE_FRAME)
        self.assertFrameIs(self.own_run.pictures[OWN_LINE_FRAME], "the show of the visitor's files")
        # Against the default show: the band holds another line, the frame another picture.
        own = self.own_run.pictures[OWN_LINE_FRAME].indices
        default = self.default_run.pictures[OWN_LINE_FRAME].indices
        band = slice(320 * 1, 320 * 9)
        picture = slice(320 * 30, 320 * 180)
        self.assertNotEqual(own[band], default[band], "the visitor's first line is in the band")
        self.assertNotEqual(own[picture], default[picture], "the visitor's picture is in the frame")
        self.assertNoProblems()

    def test_the_downloads_are_the_files_kaaxtool_makes(self):
        self.open_show(f"seed={SEED}&clock=manual")
        with open(os.path.join(self.native.folder, "dos", "KAAX.COM"), "rb") as program:
            built_program = program.read()
        defaults = {}
        for name in ("kaax.dat", "kaax.ovr"):
            with open(os.path.join(self.native.folder, name), "rb") as default:
                defaults[name] = default.read()
        self.assertEqual(self.download_link("dat"), ("kaax.dat", defaults["kaax.dat"]))
        self.assertEqual(self.download_link("ovr"), ("kaax.ovr", defaults["kaax.ovr"]))
        self.assertEqual(self.download_link("com"), ("KAAX.COM", built_program))
        for name, path in self.pictures.items():
            with self.subTest(picture=name):
                self.choose("picture-file", path, link="dat")
                self.assertEqual(self.message(), "")
                self.assertEqual(self.download_link("dat"), ("kaax.dat", self.native.convert_picture(path)))
        self.choose("text-file", self.text, link="ovr")
        self.assertEqual(self.download_link("ovr"), ("kaax.ovr", self.native.encode_text(self.text)))
        self.assertEqual(self.download_link("com"), ("KAAX.COM", built_program))

    def test_files_dropped_on_the_zone_are_taken_as_chosen_ones(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(400)
        for path, link, expected in ((self.pictures["stripes.png"], "dat", self.native.convert_picture),
                                     (self.text, "ovr", self.native.encode_text)):
            with self.subTest(file=os.path.basename(path)):
                self.answer_to(lambda: self.page.drop_file("#drop-zone", path), path, link)
                self.assertEqual(self.message(), "")
                self.assertEqual(self.download_link(link)[1], expected(path))
        self.assertLess(self.page.evaluate("kaaxTest.frame()"), 400, "a new show")
        # A file that is neither is refused by name, and the show it finds runs on.
        self.run_to_frame(500)
        other = show_inputs.write(self.inputs, "kaax.zip", b"PK\3\4 not for the intro")
        self.answer_to(lambda: self.page.drop_file("#drop-zone", other), other)
        self.assertIn("kaax.zip", self.message())
        self.run_to_frame(520)
        self.assertNoProblems()

    def test_the_page_says_what_kaaxtool_says_of_the_file_it_made(self):
        self.open_show(f"seed={SEED}&clock=manual")
        # Each picture under the page's default fit and as it is, which draws kaaxtool's notes.
        cases = [(fit, path, "picture-file", "dat", ["pcx", "--fit", fit, path])
                 for fit in (native_reference.PAGE_FIT, "none") for path in self.pictures.values()]
        cases.append((None, self.text, "text-file", "ovr",
                      ["ovr", "encode", *native_reference.PAGE_TEXT_OPTIONS, self.text]))
        for fit, path, input_id, link, arguments in cases:
            with self.subTest(file=os.path.basename(path), fit=fit):
                if fit:  # chosen before the file, so no change takes the last picture again
                    self.page.evaluate(f"document.getElementById('picture-fit').value = {json.dumps(fit)}")
                said = self.native.tool_output(arguments)
                self.choose(input_id, path, link=link)
                report = self.page.evaluate("document.getElementById('report').textContent")
                # The page names the visitor's file by its name, and its own output kaax.LINK.
                for note in said.notes:
                    self.assertIn(note.replace(path, os.path.basename(path)), report)
                for summary in said.summaries:
                    self.assertIn(f"kaax.{link}: {summary}", report)
                if link == "ovr":
                    # The page says what it added, and why.
                    self.assertIn("kaax.ovr: 3 lines of yours, then an empty one that ends the file", report)
                    self.assertIn("every line of yours is shown", report)
                elif not said.notes and not said.summaries:
                    self.assertEqual(report.strip(), "")
        self.assertTrue(any(self.native.tool_output(["pcx", "--fit", "none", path]).notes
                            for path in self.pictures.values()),
                        "one of the pictures should draw a note")

    def test_a_refused_text_shows_kaaxtool_s_message_and_the_show_goes_on(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(OWN_LINE_FRAME)
        for name, content in show_inputs.BAD_TEXTS.items():
            with self.subTest(text=name):
                path = show_inputs.write(self.inputs, name, content)
                refusal = self.native.tool_refusal(["ovr", "encode", *native_reference.PAGE_TEXT_OPTIONS, path])
                # kaaxtool says "kaaxtool ovr encode: PATH: what is wrong"; the page names no path.
                what_is_wrong = refusal.split(f"{path}: ", 1)[1]
                self.choose("text-file", path)
                self.assertIn(what_is_wrong, self.message())
                self.assertEqual(self.download_link("ovr")[1], self.default_ovr())
        self.assert_show_goes_on_untouched()
        # A good text afterwards clears the message.
        self.choose("text-file", self.text, link="ovr")
        self.assertEqual(self.message(), "")

    def test_a_refused_picture_shows_kaaxtool_s_message_and_the_show_goes_on(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(OWN_LINE_FRAME)
        for name, make in show_inputs.REFUSED_PICTURES.items():
            with self.subTest(picture=name):
                path = show_inputs.write(self.inputs, name, make())
                refusal = self.native.tool_refusal(["pcx", path])
                self.choose("picture-file", path)
                self.assertIn(refusal.split(f"{path}: ", 1)[1], self.message())
        self.assert_show_goes_on_untouched()

    def test_a_corrupt_picture_shows_an_error_and_the_show_goes_on(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(OWN_LINE_FRAME)
        for name, make in show_inputs.CORRUPT_PICTURES.items():
            with self.subTest(picture=name):
                path = show_inputs.write(self.inputs, name, make())
                self.choose("picture-file", path)
                self.assertNotEqual(self.message(), "")
                with open(os.path.join(self.native.folder, "kaax.dat"), "rb") as default:
                    self.assertEqual(self.download_link("dat")[1], default.read())
        self.assert_show_goes_on_untouched()

    def default_ovr(self):
        with open(os.path.join(self.native.folder, "kaax.ovr"), "rb") as default:
            return default.read()

    def assert_show_goes_on_untouched(self):
        """The run that was on show runs on: its later frames are the default show's."""
        for frame in (700, 800):
            self.run_to_frame(frame)
            self.assertFrameIs(self.default_run.pictures[frame], f"frame {frame} after the refusal")
        self.assertFalse(self.ended())


if __name__ == "__main__":
    browser_case.main()
