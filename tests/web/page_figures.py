#!/usr/bin/python3
"""The web page's figures in headless Chromium: sizes of the wasm and the JavaScript, the time
from opening the page to its first frame, the cost of one emulated frame, the browser's CPU during
the show (and, beside it, that of pages that only ask for animation frames or only change one
pixel of a canvas of the show's size at each, and of the page at rest after the show) and the
frame rate.
Prints them; measures, asserts nothing.

    tests/web/page_figures.py [--site build/web/site] [--against OTHER_SITE] [--cpu-runs 3]
                              [--screenshot FILE.png] [--loads 7]

--against measures the show's CPU on another build of the site too, in runs that alternate with
this one's in the same browser (the machine's other load moves the figures by a few percent).
--screenshot saves the page as a visitor sees it, a few seconds into the show.
"""
import argparse
import contextlib
import gzip
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True          # no __pycache__ in the source tree

import browser_case       # noqa: E402  (the folders' defaults)
import devtools_pipe      # noqa: E402
import site_server        # noqa: E402
import test_pacing        # noqa: E402

RUN_SECONDS = 5
CPU_SECONDS = 10
REST_SECONDS = 5
SHOW_FRAME = 600        # the blink, the loading and the slide-in are over by then
# The page's stats and its canvas's size: promises once the machine runs in a worker, the values
# themselves in builds from before (which --against may measure).
STATS = "Promise.resolve(kaaxTest.stats())"
CANVAS = ("Promise.resolve(kaaxTest.canvasPixels ? kaaxTest.canvasPixels() "
          ": document.getElementById('screen'))")
SETTLE_SECONDS = 2      # a reference page's first frames and compiles come first
THREAD_SHARE_SHOWN = 0.2  # per cent of a core: threads that take less are left out of the lines

# Pages that show what the browser's part of the show's CPU is: in a blank tab, a loop that asks
# for animation frames and draws nothing, and one that changes one pixel of a canvas of the
# show's canvas's size at each animation frame (the browser then presents the whole canvas anew),
# on the page's thread and from a worker.
ANIMATION_FRAMES_ALONE = """(() => {
    function frame() { requestAnimationFrame(frame); }
    requestAnimationFrame(frame);
})()"""
# A canvas of the show's size in the blank tab, and a loop that changes one pixel of it at each
# animation frame of the scope it runs in (`context` drawing into it).
A_CANVAS_OF_THE_SHOWS_SIZE = """
    const canvas = document.createElement('canvas');
    canvas.width = %(width)d;
    canvas.height = %(height)d;
    canvas.style.cssText = 'display: block; width: %(css_width)fpx; height: %(css_height)fpx';
    document.body.style.margin = '0';
    document.body.append(canvas);"""
ONE_PIXEL_AT_EACH_ANIMATION_FRAME = """
    const pixel = new ImageData(1, 1);
    let count = 0;
    function frame() {
        count += 1;
        pixel.data.set([count & 255, 0, 0, 255]);
        context.putImageData(pixel, 0, 0);
        self.requestAnimationFrame(frame);
    }
    self.requestAnimationFrame(frame);"""
ONE_PIXEL_A_FRAME = ("(() => {" + A_CANVAS_OF_THE_SHOWS_SIZE + """
    const context = canvas.getContext('2d', { alpha: false });""" + ONE_PIXEL_AT_EACH_ANIMATION_FRAME + """
})()""")
# The same, drawn from a worker into the canvas handed over to it, as the page's machine draws.
ONE_PIXEL_A_FRAME_FROM_A_WORKER = ("(() => {" + A_CANVAS_OF_THE_SHOWS_SIZE + """
    const offscreen = canvas.transferControlToOffscreen();
    const worker = new Worker(URL.createObjectURL(new Blob([`self.onmessage = ({ data }) => {
        const context = data.getContext('2d', { alpha: false });""" + ONE_PIXEL_AT_EACH_ANIMATION_FRAME + """
    };`], { type: 'text/javascript' })));
    worker.postMessage(offscreen, [offscreen]);
    window.referenceWorker = worker;  // kept while the tab is open
})()""")


def sizes(site):
    rows = []
    for name in sorted(os.listdir(site)):
        if name.endswith((".wasm", ".js")):
            with open(os.path.join(site, name), "rb") as file:
                content = file.read()
            rows.append((name, len(content), len(gzip.compress(content, 9))))
    return rows


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def reach_show(page):
    """Waits for frame SHOW_FRAME through the answer to runToFrame: a visitor's page is told of no
    frame number, and asking for each with kaaxTest.frame() would cost the page a message a frame
    that only the tests pay."""
    page.evaluate(f"Promise.resolve(kaaxTest.runToFrame({SHOW_FRAME})).then(() => true)", timeout=60)


def open_page(browser, url):
    page = browser.new_page()
    page.navigate(url)
    page.wait_for("typeof window.kaaxTest === 'object'", what="window.kaaxTest")
    page.evaluate("kaaxTest.ready.then(() => true)", timeout=browser_case.READY_SECONDS)
    return page


def first_frame_ms(browser, url, loads):
    """performance.now() at the first frame drawn, counted from the navigation's start."""
    times = []
    for _ in range(loads):
        page = open_page(browser, url)
        try:
            times.append(page.wait_for(STATS + ".then((s) => s.firstFrameMs)", timeout=30, what="the first frame"))
        finally:
            page.close()
    return times


def frame_costs(browser, url, from_frame):
    """The machine's wall time per animation frame over RUN_SECONDS from `from_frame` on, and
    the emulated frames each animation frame ran on average."""
    page = open_page(browser, url)
    try:
        page.wait_for(f"kaaxTest.frame() >= {from_frame}", timeout=60, what=f"frame {from_frame}")
        before = page.evaluate(STATS + ".then((s) => ({runs: s.frameRunMs.length, frame: kaaxTest.frame()}))")
        time.sleep(RUN_SECONDS)
        after = page.evaluate(STATS + ".then((s) => { const runs = s.frameRunMs; return "
                              "{runs: runs.slice(%d), count: runs.length, frame: kaaxTest.frame()}; })"
                              % before["runs"])
        runs = after["runs"]
        # The page keeps a bounded list and halves it when full: then it is shorter than before.
        if after["count"] < before["runs"] or not runs:
            raise RuntimeError("the page's list of run times was cut short while measuring")
        frames_per_run = (after["frame"] - before["frame"]) / max(1, len(runs))
        return runs, frames_per_run
    finally:
        page.close()


def frame_rate(browser, url):
    """The frames a second on the wall clock, the page's visibility, and per animation frame: the
    intervals in ms and the emulated frames the frame on show moved on by."""
    page = open_page(browser, url)
    try:
        result = page.evaluate(test_pacing.MEASURE, timeout=60)
        samples = result["samples"]
        intervals = [later[0] - earlier[0] for earlier, later in zip(samples, samples[1:])]
        steps = [later[1] - earlier[1] for earlier, later in zip(samples, samples[1:])]
        return test_pacing.slope_per_second(samples), result["visibility"], intervals, steps
    finally:
        page.close()


def stat_seconds(stat_text):
    """User and system time in the text of a /proc stat file."""
    fields = stat_text.rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """User and system time of each of `pids` still there, by pid."""
    times = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                times[pid] = stat_seconds(stat.read())
        except OSError:
            pass
    return times


def thread_seconds(pids):
    """User and system time of each thread of `pids`, by (pid, thread id), with its name."""
    times = {}
    for pid in pids:
        try:
            for tid in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{tid}/stat") as stat:
                    text = stat.read()
                times[(pid, tid)] = (text[text.index("(") + 1:text.rindex(")")], stat_seconds(text))
        except OSError:
            pass  # gone meanwhile
    return times


def descendants(pid):
    """`pid` and every process under it."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    found, frontier = [pid], [pid]
    while frontier:
        frontier = [child for child, parent in parents.items() if parent in frontier]
        found += frontier
    return found


def process_kind(pid):
    """Chromium's name for the process's part (renderer, gpu-process, utility), or browser."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            command = cmdline.read()
    except OSError:
        return "gone"
    # Chromium's children rewrite their command line as one string of space-separated words.
    found = re.search(rb"--type=([a-z-]+)", command)
    if found:
        return found.group(1).decode()
    return "browser" if b"chrom" in command.split(b"\0")[0] else "launcher"


class CpuUse:
    """What all the browser's processes took over a stretch of wall time, in per cent of one
    core: in all, by Chromium's process kind, and by thread ("kind: thread name")."""

    def __init__(self, browser, seconds):
        pids = descendants(browser.process.pid)
        before, threads_before, start = cpu_seconds(pids), thread_seconds(pids), time.monotonic()
        time.sleep(seconds)
        after, threads_after, end = cpu_seconds(before.keys()), thread_seconds(before.keys()), time.monotonic()
        self.seconds = end - start
        share = lambda used: used / self.seconds * 100  # noqa: E731
        self.total = share(sum(after[pid] - before[pid] for pid in after))
        self.by_kind, self.by_thread = {}, {}
        for pid in after:
            kind = process_kind(pid)
            self.by_kind[kind] = self.by_kind.get(kind, 0) + share(after[pid] - before[pid])
        for (pid, tid), (name, used) in threads_after.items():
            key = f"{process_kind(pid)}: {name}"
            used -= threads_before.get((pid, tid), (name, 0))[1]
            self.by_thread[key] = self.by_thread.get(key, 0) + share(used)

    def lines(self):
        kinds = ", ".join(f"{kind} {value:.1f} %" for kind, value in sorted(self.by_kind.items())
                          if value >= THREAD_SHARE_SHOWN)
        threads = ", ".join(f"{key} {value:.1f} %" for key, value in
                            sorted(self.by_thread.items(), key=lambda item: -item[1])
                            if value >= THREAD_SHARE_SHOWN)
        return [f"by process: {kinds}", f"by thread: {threads}"]


def show_cpu(browser, url):
    """The CPU over CPU_SECONDS of the show, the frames the page showed a second meanwhile, the
    means of its own machine run and draw per animation frame (performance.now() counts in steps
    of 0.1 ms here, too coarse for a median), and its canvas: (width, height) in pixels, (width,
    height) in CSS pixels."""
    page = open_page(browser, url)
    try:
        reach_show(page)
        before = page.evaluate(STATS + ".then((s) => "
                               "[s.framesShown, s.frameRunMs.length, (s.drawMs || []).length])")
        use = CpuUse(browser, CPU_SECONDS)
        shown, runs, draws = page.evaluate(
            STATS + ".then((s) => [s.framesShown, s.frameRunMs.slice(%d), "
            "(s.drawMs || []).slice(%d)])" % (before[1], before[2]))
        canvas = page.evaluate(CANVAS + ".then((c) => { "
                               "const box = document.getElementById('screen').getBoundingClientRect(); "
                               "return [[c.width, c.height], [box.width, box.height]]; })")
        own = (statistics.fmean(runs) if runs else 0, statistics.fmean(draws) if draws else 0)
        return use, (shown - before[0]) / use.seconds, own, canvas
    finally:
        page.close()


def reference_cpu(browser, script):
    """The CPU over CPU_SECONDS of a blank tab that runs `script`."""
    page = browser.new_page()
    try:
        page.navigate("about:blank")
        page.evaluate(script)
        time.sleep(SETTLE_SECONDS)
        return CpuUse(browser, CPU_SECONDS)
    finally:
        page.close()


def resting_cpu(browser, url):
    """The CPU over REST_SECONDS of the page once a key has ended the show and the farewell is
    over."""
    page = open_page(browser, url)
    try:
        reach_show(page)
        page.press_key("Space", " ", 32, " ")
        page.wait_for("kaaxTest.ended()", timeout=30, what="the farewell")
        time.sleep(SETTLE_SECONDS)
        return CpuUse(browser, REST_SECONDS)
    finally:
        page.close()


def cpu_figures(browser, sites, runs):
    """The show's CPU on each of `sites` ({name: url}) and the reference pages', in `runs` rounds
    that take each in turn; every figure printed, then the medians."""
    totals = {}
    canvas = None
    for round_number in range(1, runs + 1):
        for name, url in sites.items():
            use, shown_per_second, own, canvas = show_cpu(browser, url)
            totals.setdefault(name, []).append(use.total)
            print(f"  run {round_number}, {name}: {use.total:.1f} % of one core, {shown_per_second:.1f} frames "
                  f"shown a second; the page's own machine run {own[0]:.3f} ms and draw {own[1]:.3f} ms "
                  "an animation frame (means)")
            for line in use.lines():
                print(f"    {line}")
        (width, height), (css_width, css_height) = canvas
        size = {"width": width, "height": height, "css_width": css_width, "css_height": css_height}
        references = {
            "animation frames alone": ANIMATION_FRAMES_ALONE,
            f"one pixel a frame of a {width} x {height} canvas": ONE_PIXEL_A_FRAME % size,
            f"one pixel a frame of a {width} x {height} canvas, from a worker":
                ONE_PIXEL_A_FRAME_FROM_A_WORKER % size,
        }
        for name, script in references.items():
            use = reference_cpu(browser, script)
            totals.setdefault(name, []).append(use.total)
            print(f"  run {round_number}, {name}: {use.total:.1f} % of one core")
            for line in use.lines():
                print(f"    {line}")
    print("  medians: " + "; ".join(f"{name} {statistics.median(values):.1f} % ("
                                    + ", ".join(f"{value:.1f}" for value in values) + ")"
                                    for name, values in totals.items()))


def screenshot(browser, url, path):
    page = open_page(browser, url)
    try:
        page.wait_for("kaaxTest.frame() >= 600", timeout=30, what="the show with its bobs")
        with open(path, "wb") as file:
            file.write(page.screenshot(whole_page=True))
    finally:
        page.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=browser_case.SITE)
    parser.add_argument("--against", metavar="OTHER_SITE",
                        help="another build of the site whose show's CPU is measured beside this one's")
    parser.add_argument("--cpu-runs", type=int, default=3, metavar="N",
                        help="rounds of the CPU figures (default 3)")
    parser.add_argument("--screenshot", metavar="FILE.png")
    parser.add_argument("--loads", type=int, default=7)
    arguments = parser.parse_args()

    print(f"Site: {arguments.site}")
    for name, raw, packed in sizes(arguments.site):
        print(f"  {name:<16} {raw / 1000:8.1f} KB raw, {packed / 1000:7.1f} KB gzipped")
    if arguments.cpu_runs < 1:
        parser.error("--cpu-runs takes a number from 1 on")
    with contextlib.ExitStack() as stack:
        server = stack.enter_context(site_server.SiteServer(arguments.site))
        other = stack.enter_context(site_server.SiteServer(arguments.against)) if arguments.against else None
        browser = stack.enter_context(devtools_pipe.Browser())
        print(f"Browser: {browser.version['product']}")
        loads = first_frame_ms(browser, server.url + "?seed=7", arguments.loads)
        print(f"Opening to first frame: median {statistics.median(loads):.0f} ms over {len(loads)} loads "
              f"(from {min(loads):.0f} to {max(loads):.0f} ms)")
        for what, from_frame in (("start-up, loading and slide-in", 0), ("the show", SHOW_FRAME)):
            runs, frames_per_run = frame_costs(browser, server.url + "?seed=7", from_frame)
            per_frame = [run / max(1.0, frames_per_run) for run in runs]
            print(f"Machine run per animation frame, {what} ({RUN_SECONDS} s from frame {from_frame}): "
                  f"median {statistics.median(runs):.3f} ms, 99th percentile {percentile(runs, 0.99):.3f} ms "
                  f"({len(runs)} animation frames, {frames_per_run:.3f} emulated frames each)")
            print(f"  one emulated frame: median {statistics.median(per_frame):.3f} ms, "
                  f"99th percentile {percentile(per_frame, 0.99):.3f} ms")
        print(f"CPU during the show ({CPU_SECONDS} s from frame {SHOW_FRAME}), all the browser's processes:")
        sites = {"this site": server.url + "?seed=7"}
        if other:
            sites[f"against {arguments.against}"] = other.url + "?seed=7"
        cpu_figures(browser, sites, arguments.cpu_runs)
        for name, url in sites.items():
            use = resting_cpu(browser, url)
            print(f"CPU at rest after the show ({REST_SECONDS} s), {name}: {use.total:.1f} % of one core")
        rate, visibility, intervals, steps = frame_rate(browser, server.url + "?seed=7")
        print(f"Frame rate on the wall clock: {rate:.3f} frames a second (70.086 expected; page {visibility})")
        print(f"  animation frames: {len(intervals)}, apart by median {statistics.median(intervals):.2f} ms, "
              f"99th percentile {percentile(intervals, 0.99):.2f} ms, at most {max(intervals):.2f} ms; "
              "the frame on show moved on by " + ", ".join(
                  f"{step}: {steps.count(step)} times" for step in sorted(set(steps))))
        if arguments.screenshot:
            screenshot(browser, server.url + "?seed=7", arguments.screenshot)
            print(f"Page screenshot: {arguments.screenshot}")


if __name__ == "__main__":
    main()
