"""A visitor's photo made into an intro and taken away: a 4000 x 3000 JPEG under each fit gives
the bytes `kaaxtool pcx --fit` gives; the band's order of lines is listed; and the three
downloads run where they belong: the DOS release's files in DOSBox, the boot floppy in QEMU, the
web page of its own in Chromium. KAAX_SHOTS names a folder for screenshots of the shows.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import zipfile

import browser_case
import native_reference
import site_server

SEED = 7
SHOW_FRAME = 600      # the visitor's first line in the band, the bobs over the picture
CHANGE_SECONDS = 60   # a 12-megapixel photo takes the quantiser a while
PHOTO_SIZE = (4000, 3000)
DEBIAN_PYTHON = "/usr/bin/python3"  # with Debian's Pillow, which decodes JPEG with libjpeg-turbo
TEXT = "Mein eigenes Intro!\nZweite Zeile\nDie letzte Zeile: auch sie\n"
CHECK_PASSES = 300
QEMU_SECONDS = 90
DOSBOX_SECONDS = 180


def make_photo(path):
    """Our own 4000 x 3000 photo: a dusk sky, a sun, a roof, a field, a square in each top corner."""
    script = f"""
from PIL import Image, ImageDraw
w, h = {PHOTO_SIZE}
im = Image.new('RGB', (w, h))
d = ImageDraw.Draw(im)
for y in range(h):
    t = y / h
    d.line([(0, y), (w, y)], fill=(int(20 + 200 * t), int(40 + 60 * t), int(160 - 100 * t)))
d.ellipse([1500, 600, 2500, 1600], fill=(255, 200, 40))
d.rectangle([0, 2200, w, h], fill=(30, 90, 40))
d.rectangle([100, 100, 700, 700], fill=(220, 30, 30))
d.rectangle([3300, 100, 3900, 700], fill=(30, 30, 220))
d.polygon([(1700, 2200), (2000, 1700), (2300, 2200)], fill=(120, 60, 20))
for i in range(10):
    d.ellipse([200 + i * 360, 2500, 400 + i * 360, 2700], fill=(240, 240, 240))
im.save({path!r}, quality=90)
"""
    subprocess.run([DEBIAN_PYTHON, "-c", script], check=True, timeout=120)


def pillow_rgba(path):
    """The JPEG's pixels as Pillow (libjpeg-turbo, as kaaxtool) decodes them."""
    script = f"import sys; from PIL import Image; sys.stdout.buffer.write(Image.open({path!r}).convert('RGBA').tobytes())"
    return subprocess.run([DEBIAN_PYTHON, "-c", script], check=True, capture_output=True, timeout=120).stdout


class TakeAwayTest(browser_case.PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.native = native_reference.NativeBuild(browser_case.NATIVE_BUILD)
        cls.inputs = tempfile.mkdtemp(prefix="kaax-take-away-")
        cls.addClassCleanup(shutil.rmtree, cls.inputs)
        cls.photo = os.path.join(cls.inputs, "photo.jpg")
        make_photo(cls.photo)
        cls.text = os.path.join(cls.inputs, "mine.txt")
        with open(cls.text, "w", encoding="utf-8") as text:
            text.write(TEXT)
        cls.shots = os.environ.get("KAAX_SHOTS")
        if cls.shots:
            os.makedirs(cls.shots, exist_ok=True)

    def take(self, input_id, path, link):
        """Chooses a file as a visitor does, waits for its report and wants it taken; gives the
        report's text."""
        kind = {"picture-file": "picture", "text-file": "text"}[input_id]
        self.page.evaluate(f"document.getElementById('report-{kind}').dataset.state = 'asked'")
        self.page.choose_file(f"#{input_id}", path)
        self.page.wait_for(f"['taken', 'refused'].includes(document.getElementById('report-{kind}').dataset.state)",
                           timeout=CHANGE_SECONDS, what=f"the page's answer to {os.path.basename(path)}")
        report = self.report(kind)
        self.assertEqual(report["state"], "taken", report["text"])
        return report["text"]

    def shoot(self, name, whole_page=False):
        if self.shots:
            with open(os.path.join(self.shots, name), "wb") as shot:
                shot.write(self.page.screenshot(whole_page=whole_page))

    def test_a_photo_under_each_fit_gives_kaaxtool_s_bytes(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.take("text-file", self.text, "ovr")
        for fit, colour in (("cover", None), ("contain", "#204080"), ("none", None)):
            with self.subTest(fit=fit):
                self.page.evaluate(f"document.getElementById('picture-fit').value = {json.dumps(fit)}")
                if colour:
                    self.page.evaluate(f"document.getElementById('picture-background').value = {json.dumps(colour)}")
                report = self.take("picture-file", self.photo, "dat")
                arguments = ["pcx", "--fit", fit] + (["--background", colour] if colour else []) + [self.photo]
                expected = self.native.tool_output(arguments)
                self.assertEqual(self.download_link("dat")[1], expected.content)
                for summary in expected.summaries:
                    self.assertIn(f"kaax.dat: {summary}", report)
                self.run_to_frame(SHOW_FRAME)
                self.shoot(f"photo-{fit}.png")
        self.assertNoProblems()

    def test_the_browser_decodes_a_jpeg_to_the_pixels_kaaxtool_decodes(self):
        """Chromium decodes JPEG with libjpeg-turbo as kaaxtool does: the same pixels, counted."""
        self.open_show(f"seed={SEED}&clock=manual")
        with open(self.photo, "rb") as photo:
            jpeg = photo.read()
        decoded = self.page.evaluate_bytes(f"""(async () => {{
            const bytes = Uint8Array.from(atob({json.dumps(base64.b64encode(jpeg).decode())}), c => c.charCodeAt(0));
            const bitmap = await createImageBitmap(new Blob([bytes], {{ type: 'image/jpeg' }}),
                                                   {{ colorSpaceConversion: 'none', premultiplyAlpha: 'none' }});
            const canvas = document.createElement('canvas');
            canvas.width = bitmap.width; canvas.height = bitmap.height;
            const context = canvas.getContext('2d', {{ willReadFrequently: true }});
            context.drawImage(bitmap, 0, 0);
            return context.getImageData(0, 0, bitmap.width, bitmap.height).data.buffer;
        }})()""", timeout=120)
        native = pillow_rgba(self.photo)
        self.assertEqual(len(decoded), len(native))
        differing = sum(1 for i in range(0, len(native), 4) if decoded[i:i + 3] != native[i:i + 3])
        largest = max((abs(a - b) for a, b in zip(decoded, native)), default=0)
        print(f"\nJPEG {PHOTO_SIZE[0]} x {PHOTO_SIZE[1]}: {differing} of {len(native) // 4} pixels differ "
              f"between Chromium and libjpeg-turbo, by at most {largest} levels")
        self.assertEqual(differing, 0)

    def test_the_band_s_order_is_listed_and_every_line_of_the_text_is_in_it(self):
        self.open_show(f"seed={SEED}&clock=manual")
        listed = "Array.from(document.querySelectorAll('#show-order li'), (item) => item.textContent)"
        self.page.wait_for(f"{listed}.length > 0", what="the default show's order")
        report = self.take("text-file", self.text, "ovr")
        order = self.page.evaluate(listed)
        self.assertEqual(order[1:], TEXT.splitlines())
        self.assertTrue(order[0].startswith("KAAX intro"), order)
        self.assertIn("3 lines of yours, then an empty one that ends the file", report)
        self.assertIn("every line of yours is shown", report)
        self.shoot("form.png", whole_page=True)

    def test_the_three_downloads_run_where_they_belong(self):
        self.open_show(f"seed={SEED}&clock=manual")
        self.assertTrue(self.page.evaluate("document.getElementById('take-away').hidden"),
                        "nothing to take away before the visitor's own files")
        self.page.evaluate("document.getElementById('picture-fit').value = 'cover'")
        self.take("picture-file", self.photo, "dat")
        self.take("text-file", self.text, "ovr")
        own_dat = self.download_link("dat")[1]
        own_ovr = self.download_link("ovr")[1]
        downloads = tempfile.mkdtemp(prefix="kaax-downloads-", dir=self.inputs)
        self.browser.save_downloads_in(downloads)
        saved = {}
        for button, name in (("take-release", "kaax-dos.zip"), ("take-floppy", "kaax.img"),
                             ("take-site", "kaax-site.zip")):
            after = self.browser.event_count()
            self.page.click(f"#{button}")
            self.assertEqual(self.browser.wait_download(after, timeout=60), name)
            with open(os.path.join(downloads, name), "rb") as download:
                saved[name] = download.read()
            said = self.page.evaluate("document.getElementById('take-away-said').textContent")
            self.assertIn(f"{name}, {len(saved[name])} bytes", said)
        print("\nDownloads: " + ", ".join(f"{name} {len(data)} bytes" for name, data in saved.items()))
        folder = tempfile.mkdtemp(prefix="kaax-own-", dir=self.inputs)
        for name, data in saved.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        with open(os.path.join(folder, "kaax.dat"), "wb") as out:
            out.write(own_dat)
        with open(os.path.join(folder, "kaax.ovr"), "wb") as out:
            out.write(own_ovr)
        with self.subTest(download="the DOS release"):
            self.check_release(folder, own_dat, own_ovr)
        with self.subTest(download="the boot floppy"):
            self.check_floppy(folder)
        with self.subTest(download="the web page"):
            self.check_site(folder, own_dat, own_ovr)

    def check_release(self, folder, own_dat, own_ovr):
        release = os.path.join(folder, "kaax-dos.zip")
        self.assertEqual(subprocess.run(["unzip", "-t", release], capture_output=True).returncode, 0)
        made = os.path.join(folder, "by-kaaxtool.zip")
        subprocess.run([self.native.kaaxtool, "release", "--program",
                        os.path.join(self.native.folder, "dos", "KAAX.COM"),
                        os.path.join(folder, "kaax.dat"), os.path.join(folder, "kaax.ovr"), made],
                       check=True, capture_output=True)
        with zipfile.ZipFile(release) as page, zipfile.ZipFile(made) as tool:
            self.assertIsNone(page.testzip())
            self.assertEqual(page.namelist(), ["KAAX.COM", "kaax.dat", "kaax.ovr", "FILE_ID.DIZ"])
            self.assertEqual(page.namelist(), tool.namelist())
            for name in page.namelist():
                self.assertEqual(page.read(name), tool.read(name), name)
            drive = os.path.join(folder, "dos")
            page.extractall(drive)
        # The release's files in DOSBox: the check build of the same KAAX.COM on them, its dump
        # held to the emulated PC's on the same files.
        shutil.copy(os.path.join(self.native.folder, "dos", "KAAXCHK.COM"), drive)
        home = os.path.join(folder, "dosbox-home")
        os.makedirs(home)
        conf = os.path.join(home, "kaax.conf")
        with open(conf, "w") as out:
            out.write("[sdl]\noutput=surface\n[dosbox]\nmachine=vgaonly\nmemsize=16\n[cpu]\n"
                      "core=normal\ncputype=386\ncycles=max\n[mixer]\nnosound=true\n"
                      f"[autoexec]\nmount c \"{drive}\"\nc:\nKAAXCHK {CHECK_PASSES} {SEED} DOSBOX.DMP\nexit\n")
        subprocess.run(["dosbox", "-conf", conf], env={**os.environ, "HOME": home, "SDL_VIDEODRIVER": "dummy",
                                                       "SDL_AUDIODRIVER": "dummy"},
                       capture_output=True, timeout=DOSBOX_SECONDS, check=True)
        subprocess.run([self.native.kaax, "--headless", "--seed", str(SEED), "--dir", drive,
                        "--dump", f"{CHECK_PASSES}:{os.path.join(drive, 'HOST.DMP')}"],
                       capture_output=True, timeout=120)
        with open(os.path.join(drive, "DOSBOX.DMP"), "rb") as dosbox, \
                open(os.path.join(drive, "HOST.DMP"), "rb") as host:
            dosbox_dump, host_dump = dosbox.read(), host.read()
        self.assertGreater(len(dosbox_dump), 0)
        self.assertEqual(dosbox_dump, host_dump, "DOSBox and the emulated PC on the release's files")

    def check_floppy(self, folder):
        floppy = os.path.join(folder, "kaax.img")
        made = os.path.join(folder, "by-kaaxtool.img")
        subprocess.run([self.native.kaaxtool, "boot-image", "--from", os.path.join(browser_case.SITE, "kaax.img"),
                        os.path.join(folder, "kaax.dat"), os.path.join(folder, "kaax.ovr"), made],
                       check=True, capture_output=True)
        with open(floppy, "rb") as page, open(made, "rb") as tool:
            self.assertEqual(page.read(), tool.read(), "the page's floppy is kaaxtool boot-image's")
        # Booted in QEMU: the show starts, with the visitor's lines in the intro's line table.
        memory = os.path.join(folder, "memory.bin")
        monitor = subprocess.Popen(
            ["qemu-system-i386", "-fda", floppy, "-boot", "a", "-display", "none", "-monitor", "stdio",
             "-no-reboot"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
        try:
            found = False
            deadline = time.monotonic() + QEMU_SECONDS
            while time.monotonic() < deadline and not found:
                time.sleep(2)
                if os.path.exists(memory):
                    os.remove(memory)
                monitor.stdin.write(f"pmemsave 0 0xA0000 {json.dumps(memory)}\n")
                monitor.stdin.flush()
                for _ in range(50):
                    if os.path.exists(memory) and os.path.getsize(memory) == 0xA0000:
                        break
                    time.sleep(0.1)
                if os.path.exists(memory):
                    with open(memory, "rb") as dump:
                        ram = dump.read()
                    mode = ram[0x449] if len(ram) > 0x449 else None
                    found = mode == 0x13 and all(line.encode("cp437") in ram for line in TEXT.splitlines())
            self.assertTrue(found, "the floppy's show did not start with the visitor's lines")
        finally:
            monitor.stdin.write("quit\n")
            monitor.stdin.close()
            monitor.wait(timeout=30)

    def check_site(self, folder, own_dat, own_ovr):
        unpacked = os.path.join(folder, "site")
        with zipfile.ZipFile(os.path.join(folder, "kaax-site.zip")) as site:
            self.assertIsNone(site.testzip())
            site.extractall(unpacked)
        root = os.path.join(unpacked, "my-kaax")
        self.assertEqual(sorted(os.listdir(root)), sorted(os.listdir(browser_case.SITE)),
                         "the folder holds every file of the page")
        for name, own in (("kaax.dat", own_dat), ("kaax.ovr", own_ovr)):
            with open(os.path.join(root, name), "rb") as taken:
                self.assertEqual(taken.read(), own, name)
        # Served on its own and opened: the visitor's show, as kaax shows their files.
        own_folder = os.path.join(folder, "kaax-files")
        os.makedirs(own_folder)
        for name in ("kaax.dat", "kaax.ovr"):
            shutil.copy(os.path.join(root, name), own_folder)
        reference = self.native.run_intro(SEED, SHOW_FRAME, [SHOW_FRAME], data_folder=own_folder)
        with site_server.SiteServer(root) as server:
            page = self.browser.new_page()
            try:
                page.navigate(f"{server.url}/index.html?seed={SEED}&clock=manual")
                page.wait_for("typeof window.kaaxTest === 'object'", what="window.kaaxTest")
                page.evaluate("kaaxTest.ready.then(() => true)", timeout=60)
                self.run_to_frame(SHOW_FRAME, page)
                self.assertFrameIs(reference.pictures[SHOW_FRAME], "the site of its own", page)
                self.assertEqual(server.failed_requests(), [])
            finally:
                page.close()


if __name__ == "__main__":
    browser_case.main()
