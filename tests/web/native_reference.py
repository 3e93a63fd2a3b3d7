"""The references the browser tests hold the page to: what the native kaax and kaaxtool of the
default build show, print and write for the same seed, frames and inputs.
"""
import os
import re
import subprocess
import tempfile

import png_files

RUN_SECONDS = 120


# What the page asks of kaaxtool's converters by default: pictures fitted by cover, and the text
# with one more line, so that the band shows every line of it.
PAGE_FIT = "cover"
PAGE_TEXT_OPTIONS = ("--show-every-line",)

class ToolFailed(Exception):
    def __init__(self, command, returncode, stderr):
        super().__init__(f"{' '.join(command)} ended with {returncode}: {stderr.strip()}")
        self.returncode, self.stderr = returncode, stderr


class IntroRun:
    """What one headless run showed: its console lines, its screenshots by frame, and each
    change of the keyboard's lamps as (frame, {"num": on, "caps": on, "scroll": on})."""

    def __init__(self, lines, pictures, led_changes):
        self.lines, self.pictures, self.led_changes = lines, pictures, led_changes

    def lamps_at(self, frame):
        """The lamps once `frame` has been composed: the last change at or before it."""
        lamps = {"num": False, "caps": False, "scroll": False}
        for changed_at, state in self.led_changes:
            if changed_at <= frame:
                lamps = state
        return lamps

    def frames_to_nearest_lamp_change(self, frame):
        return min((abs(frame - changed_at) for changed_at, _ in self.led_changes), default=1 << 30)


# kaax --trace-leds: "frame 347: LEDs Num Lock off, Caps Lock on, Scroll Lock off"
_LED_LINE = re.compile(r"frame (\d+): LEDs Num Lock (on|off), Caps Lock (on|off), Scroll Lock (on|off)")


def _led_changes(stderr):
    changes = []
    for match in _LED_LINE.finditer(stderr):
        frame, num, caps, scroll = match.groups()
        changes.append((int(frame), {"num": num == "on", "caps": caps == "on", "scroll": scroll == "on"}))
    return changes


class ToolOutput:
    """A file kaaxtool made, with the notes and the summary it gave on it."""

    def __init__(self, content, notes, summaries):
        self.content, self.notes, self.summaries = content, notes, summaries


class NativeBuild:
    """The programs and default data files of a native build folder (build/default)."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.kaax = os.path.join(self.folder, "src", "host", "kaax")
        self.kaaxtool = os.path.join(self.folder, "tools", "kaaxtool", "kaaxtool")
        for program in (self.kaax, self.kaaxtool):
            if not os.access(program, os.X_OK):
                raise FileNotFoundError(f"{program} is missing: build the native programs first (make build)")

    def _run(self, command, accepted=(0,)):
        result = subprocess.run(command, capture_output=True, text=True, timeout=RUN_SECONDS)
        if result.returncode not in accepted:
            raise ToolFailed(command, result.returncode, result.stderr)
        return result

    def run_intro(self, seed, until, screenshot_frames=(), keys=(), data_folder=None):
        """Runs kaax headless for `until` frames, pressing each (frame, key) of `keys`."""
        with tempfile.TemporaryDirectory(prefix="kaax-reference-") as scratch:
            command = [self.kaax, "--headless", "--seed", str(seed), "--until", str(until),
                       "--dir", data_folder or self.folder, "--trace-leds"]
            paths = {}
            for frame in screenshot_frames:
                paths[frame] = os.path.join(scratch, f"frame-{frame}.png")
                command += ["--screenshot", f"{frame}:{paths[frame]}"]
            for frame, key in keys:
                command += ["--key", f"{frame}:{key}"]
            # 124: --until stopped a show still running, the usual end of a reference run.
            result = self._run(command, accepted=(0, 124))
            pictures = {}
            for frame, path in paths.items():
                with open(path, "rb") as screenshot:
                    pictures[frame] = png_files.read_indexed(screenshot.read())
            return IntroRun(result.stdout.splitlines(), pictures, _led_changes(result.stderr))

    def convert_picture(self, png_path, fit=PAGE_FIT):
        """The kaax.dat that `kaaxtool pcx --fit FIT` makes of a picture (the page's fit unless told)."""
        return self.tool_output(["pcx", "--fit", fit, png_path]).content

    def encode_text(self, text_path):
        """The kaax.ovr that `kaaxtool ovr encode` makes of a text with every line shown, as the page does."""
        return self.tool_output(["ovr", "encode", *PAGE_TEXT_OPTIONS, text_path]).content

    def tool_refusal(self, arguments):
        """kaaxtool's message when it refuses its input (it must refuse)."""
        with tempfile.TemporaryDirectory(prefix="kaax-reference-") as scratch:
            command = [self.kaaxtool, *arguments, os.path.join(scratch, "out")]
            result = subprocess.run(command, capture_output=True, text=True, timeout=RUN_SECONDS)
            if result.returncode != 0:
                return result.stderr.strip()
            raise AssertionError(f"{' '.join(command)} accepted what it should refuse")

    def tool_output(self, arguments):
        """What a kaaxtool command writes to its output file and says of it."""
        with tempfile.TemporaryDirectory(prefix="kaax-reference-") as scratch:
            out = os.path.join(scratch, "out")
            result = self._run([self.kaaxtool, *arguments, out])
            with open(out, "rb") as written:
                content = written.read()
            # "kaaxtool pcx: note: IN is ..." on standard error, "OUT: summary" on standard output.
            notes = [line.split(": note: ", 1)[1] for line in result.stderr.splitlines() if ": note: " in line]
            summaries = [line[len(out) + 2:] for line in result.stdout.splitlines() if line.startswith(out + ": ")]
            return ToolOutput(content, notes, summaries)

    def data_folder(self, folder, picture_png=None, text=None):
        """Fills `folder` with kaax.dat and kaax.ovr: converted from the inputs given, else the defaults."""
        for name, source, convert in (("kaax.dat", picture_png, self.convert_picture),
                                      ("kaax.ovr", text, self.encode_text)):
            if source:
                content = convert(source)
            else:
                with open(os.path.join(self.folder, name), "rb") as default:
                    content = default.read()
            with open(os.path.join(folder, name), "wb") as target:
                target.write(content)
        return folder
