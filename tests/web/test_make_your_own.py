"""Make your own in the page: a picture and a text chosen through the file inputs run in the
show exactly as kaax runs kaaxtool's files made of them; the download links give those very
files; input the tools refuse shows kaaxtool's message in that file's report while the show goes
on unchanged; the last file chosen wins, and each file keeps its own report.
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
OWN_LINE_FRAME = 690
CHANGE_SECONDS = 30
KIND_OF_INPUT = {"picture-file": "picture", "text-file": "text"}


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

    def choose(self, input_id, path):
        """Chooses a file as a visitor does and waits for the page's answer; gives the report."""
        kind = KIND_OF_INPUT[input_id]
        return self.answer_to(lambda: self.page.choose_file(f"#{input_id}", path), {kind: path})[kind]

    def answer_to(self, give_files, paths_by_kind):
        """Gives the page files and waits for its answer to each: its report ({kind: path}) names
        the file and says it was taken or refused. Gives the reports by kind."""
        # A report from the file before is not the answer to this one.
        for kind in paths_by_kind:
            self.page.evaluate(f"document.getElementById('report-{kind}').dataset.state = 'asked'")
        give_files()
        reports = {}
        for kind, path in paths_by_kind.items():
            name = os.path.basename(path)
            self.page.wait_for(
                f"""(() => {{ const report = document.getElementById('report-{kind}');
                     return ['taken', 'refused'].includes(report.dataset.state)
                         && report.textContent.includes({json.dumps(name)}); }})()""",
                timeout=CHANGE_SECONDS, what=f"the page's answer to {name}")
            reports[kind] = self.report(kind)
        # No wait for the new show to start: runToFrame counts its frames, however soon asked.
        return reports

    def test_a_chosen_picture_and_text_run_in_the_show_as_kaax_runs_them(self):
        self.open_show(f"seed={SEED}&clock=manual")
        # Well into the default show, past the reading of both files: the visitor's files must
        # start a new show from power-on, not wait in the one running.
        self.run_to_frame(400)
        self.assertEqual(self.choose("picture-file", self.pictures["dusk.png"])["state"], "taken")
        self.assertEqual(self.choose("text-file", self.text)["state"], "taken")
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
                self.assertEqual(self.choose("picture-file", path)["state"], "taken")
                self.assertEqual(self.download_link("dat"), ("kaax.dat", self.native.convert_picture(path)))
        texts = {"own.txt": self.text,
                 # Lines ended by CR alone (old Mac text) are lines, for kaaxtool and the page alike.
                 "old-mac.txt": show_inputs.write(self.inputs, "old-mac.txt", show_inputs.OWN_TEXT.replace("\n", "\r"))}
        for name, path in texts.items():
            with self.subTest(text=name):
                self.assertEqual(self.choose("text-file", path)["state"], "taken")
                self.assertEqual(self.download_link("ovr"), ("kaax.ovr", self.native.encode_text(path)))
        self.assertEqual(self.download_link("com"), ("KAAX.COM", built_program))

    def test_files_dropped_on_the_zone_are_taken_as_chosen_ones(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(400)
        for path, kind, link, expected in (
                (self.pictures["stripes.png"], "picture", "dat", self.native.convert_picture),
                (self.text, "text", "ovr", self.native.encode_text)):
            with self.subTest(file=os.path.basename(path)):
                report = self.answer_to(lambda: self.page.drop_file("#drop-zone", path), {kind: path})[kind]
                self.assertEqual(report["state"], "taken")
                self.assertEqual(self.download_link(link)[1], expected(path))
        self.assertLess(self.page.evaluate("kaaxTest.frame()"), 400, "a new show")
        # A file that is neither is refused by name, and the show it finds runs on.
        self.run_to_frame(500)
        other = show_inputs.write(self.inputs, "kaax.zip", b"PK\3\4 not for the intro")
        report = self.answer_to(lambda: self.page.drop_file("#drop-zone", other), {"other": other})["other"]
        self.assertIn("kaax.zip: neither a picture nor a text file", report["text"])
        self.run_to_frame(520)
        self.assertNoProblems()

    def test_each_file_keeps_its_own_report_until_its_kind_is_given_again(self):
        self.open_show(f"seed={SEED}&clock=manual")
        frame_size = self.page.evaluate("document.getElementById('frame-size').textContent").replace("\u00a0", " ")
        self.assertIn("318 × 185 pixels", frame_size, "the frame's size, said before any choice")
        picture, text = self.pictures["stripes.png"], self.text
        other = show_inputs.write(self.inputs, "notes.zip", b"PK\3\4 not for the intro")
        # Four files dropped at once: each its own report, none wiped by another's; of two
        # pictures the last is the one taken.
        passed_over = self.pictures["dusk.png"]
        reports = self.answer_to(lambda: self.page.drop_files("#drop-zone", [passed_over, picture, other, text]),
                                 {"picture": picture, "text": text, "other": other})
        self.assertEqual(reports["picture"]["state"], "taken")
        self.assertIn("stripes.png: in the show now.", reports["picture"]["text"])
        self.assertIn("kaax.dat: 318 x 185 pixels, fitted from 201 x 120 by cover", reports["picture"]["text"])
        self.assertEqual(reports["text"]["state"], "taken")
        self.assertIn("own.txt: in the show now.\nkaax.ovr: 3 lines", reports["text"]["text"])
        self.assertIn("notes.zip: neither a picture nor a text file", reports["other"]["text"])
        self.assertIn("dusk.png: the show takes one picture, stripes.png, dropped after it", reports["other"]["text"])

        bad_text = show_inputs.write(self.inputs, "euro.txt", show_inputs.BAD_TEXTS["euro.txt"])
        text_report = self.choose("text-file", bad_text)
        self.assertEqual(text_report["state"], "refused")
        self.assertIn("euro.txt: not taken; the show keeps own.txt.", text_report["text"])
        self.assertIn("'€' (U+20AC) is not in the scroller's alphabet", text_report["text"])
        self.assertEqual(self.report("picture"), reports["picture"], "a text's refusal leaves the picture's report")

        bad_picture = show_inputs.write(self.inputs, "notes.png", show_inputs.CORRUPT_PICTURES["notes.png"]())
        picture_report = self.choose("picture-file", bad_picture)
        self.assertEqual(picture_report["state"], "refused")
        self.assertIn("notes.png: not taken; the show keeps stripes.png.", picture_report["text"])
        self.assertEqual(self.report("text"), text_report, "the text's refusal stays until a text is chosen")

        self.assertEqual(self.choose("text-file", text)["state"], "taken")
        self.assertEqual(self.report("picture"), picture_report, "the picture's refusal stays")
        self.assertNoProblems()

    def test_the_last_picture_chosen_wins_however_late_the_first_one_s_answer_comes(self):
        later = self.pictures["stripes.png"]
        for name, first in (("a slow picture", self.pictures["dusk.png"]),
                            ("a slow refusal", show_inputs.write(self.inputs, "slow.png",
                                                                 show_inputs.CORRUPT_PICTURES["truncated.png"]()))):
            with self.subTest(first=name):
                self.open_show(f"seed={SEED}&clock=manual")
                self.run_to_frame(400)
                # The browser takes its time with the first picture (a 50 MB PNG, say) until the
                # test lets it go on.
                self.page.evaluate(f"""(() => {{
                    const decode = window.createImageBitmap;
                    window.createImageBitmap = (file, options) => file.name !== {json.dumps(os.path.basename(first))}
                        ? decode(file, options)
                        : new Promise((done) => {{ window.decodeSlowOne = () => done(decode(file, options)); }});
                    return true;
                }})()""")
                self.page.choose_file("#picture-file", first)
                self.page.wait_for("typeof window.decodeSlowOne === 'function'", what="the slow decode")
                self.assertEqual(self.choose("picture-file", later)["state"], "taken")
                taken = self.download_link("dat")
                self.page.evaluate("window.decodeSlowOne(); true")
                # Long enough for the first picture's conversion and its report, were they kept.
                self.page.evaluate("new Promise((done) => setTimeout(() => done(true), 1500))")
                report = self.report("picture")
                self.assertEqual(report["state"], "taken")
                self.assertIn("stripes.png: in the show now.", report["text"])
                self.assertNotIn(os.path.basename(first), report["text"])
                self.assertEqual(self.download_link("dat"), taken)
                self.assertEqual(taken[1], self.native.convert_picture(later))
                self.assertNoProblems()

    def test_a_folder_and_a_drawing_are_refused_by_name(self):
        self.open_show(f"seed={SEED}&clock=manual")
        folder = os.path.join(self.inputs, "lines.txt")
        os.makedirs(folder, exist_ok=True)
        show_inputs.write(folder, "inside.txt", "Hallo\n")
        report = self.answer_to(lambda: self.page.drop_files("#drop-zone", [folder]), {"other": folder})["other"]
        self.assertIn("lines.txt: a folder; drop the files in it instead", report["text"])
        self.assertEqual(self.report("text")["state"], "", "nothing was taken as the text")
        drawing = show_inputs.write(self.inputs, "logo.svg",
                                    '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>')
        report = self.choose("picture-file", drawing)
        self.assertEqual(report["state"], "refused")
        self.assertIn("logo.svg: an SVG drawing, not a picture of pixels", report["text"])
        self.assertNoProblems()

    def test_the_page_says_what_kaaxtool_says_of_the_file_it_made(self):
        self.open_show(f"seed={SEED}&clock=manual")
        # Each picture under the page's default fit and as it is, which draws kaaxtool's notes.
        for fit in (native_reference.PAGE_FIT, "none"):
            for path in self.pictures.values():
                with self.subTest(file=os.path.basename(path), fit=fit):
                    # Chosen before the file, so no change takes the last picture again.
                    self.page.evaluate(f"document.getElementById('picture-fit').value = {json.dumps(fit)}")
                    said = self.native.tool_output(["pcx", "--fit", fit, path])
                    report = self.choose("picture-file", path)["text"]
                    # The page names the visitor's file by its name, and its own output kaax.dat.
                    for note in said.notes:
                        self.assertIn(note.replace(path, os.path.basename(path)), report)
                    for summary in said.summaries:
                        self.assertIn(f"kaax.dat: {summary}", report)
        self.assertTrue(any(self.native.tool_output(["pcx", "--fit", "none", path]).notes
                            for path in self.pictures.values()),
                        "one of the pictures should draw a note")
        text_report = self.choose("text-file", self.text)["text"]
        self.assertIn("kaax.ovr: 3 lines", text_report)
        # The page says what it added to the text, and why.
        self.assertIn("then an empty one that ends the file", text_report)
        self.assertIn("every line of yours is shown", text_report)

    def test_a_refused_text_shows_kaaxtool_s_message_and_the_show_goes_on(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(OWN_LINE_FRAME)
        for name, content in show_inputs.BAD_TEXTS.items():
            with self.subTest(text=name):
                path = show_inputs.write(self.inputs, name, content)
                refusal = self.native.tool_refusal(["ovr", "encode", *native_reference.PAGE_TEXT_OPTIONS, path])
                # kaaxtool says "kaaxtool ovr encode: PATH: what is wrong"; the page names no path.
                what_is_wrong = refusal.split(f"{path}: ", 1)[1]
                report = self.choose("text-file", path)
                self.assertEqual(report["state"], "refused")
                self.assertIn(what_is_wrong, report["text"])
                self.assertEqual(self.download_link("ovr")[1], self.default_ovr())
        self.assert_show_goes_on_untouched()
        # A good text afterwards takes the refusal's place.
        report = self.choose("text-file", self.text)
        self.assertEqual(report["state"], "taken")
        self.assertNotIn("not taken", report["text"])

    def test_a_refused_picture_shows_kaaxtool_s_message_and_the_show_goes_on(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(OWN_LINE_FRAME)
        for name, make in show_inputs.REFUSED_PICTURES.items():
            with self.subTest(picture=name):
                path = show_inputs.write(self.inputs, name, make())
                refusal = self.native.tool_refusal(["pcx", path])
                report = self.choose("picture-file", path)
                self.assertEqual(report["state"], "refused")
                self.assertIn(refusal.split(f"{path}: ", 1)[1], report["text"])
        self.assert_show_goes_on_untouched()

    def test_a_corrupt_picture_shows_an_error_and_the_show_goes_on(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.run_to_frame(OWN_LINE_FRAME)
        for name, make in show_inputs.CORRUPT_PICTURES.items():
            with self.subTest(picture=name):
                path = show_inputs.write(self.inputs, name, make())
                report = self.choose("picture-file", path)
                self.assertEqual(report["state"], "refused")
                self.assertIn(f"{name}: not a picture this browser can read", report["text"])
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
