#!/usr/bin/python3
"""The web page's figures in headless Chromium: sizes of the wasm and the JavaScript, the time
from opening the page to its first frame, the cost of one emulated frame, the browser's CPU during
the show and the frame rate.
Prints them; measures, asserts nothing.

    tests/web/page_figures.py [--site build/web/site] [--screenshot FILE.png] [--loads 7]

--screenshot saves the page as a visitor sees it, a few seconds into the show.
"""
import argparse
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
SHOW_FRAME = 420        # the blink, the loading and the slide-in are over by then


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
            times.append(page.wait_for("kaaxTest.stats().firstFrameMs", timeout=30, what="the first frame"))
        finally:
            page.close()
    return times


def frame_costs(browser, url, from_frame):
    """The machine's wall time per animation frame over RUN_SECONDS from `from_frame` on, and
    the emulated frames each animation frame ran on average."""
    page = open_page(browser, url)
    try:
        page.wait_for(f"kaaxTest.frame() >= {from_frame}", timeout=60, what=f"frame {from_frame}")
        before = page.evaluate("({runs: kaaxTest.stats().frameRunMs.length, frame: kaaxTest.frame()})")
        time.sleep(RUN_SECONDS)
        after = page.evaluate("(() => { const runs = kaaxTest.stats().frameRunMs; return "
                              "{runs: runs.slice(%d), count: runs.length, frame: kaaxTest.frame()}; })()"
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
    page = open_page(browser, url)
    try:
        result = page.evaluate(test_pacing.MEASURE, timeout=60)
        return test_pacing.slope_per_second(result["samples"]), result["visibility"]
    finally:
        page.close()


def cpu_seconds(pids):
    """User and system time of each of `pids` still there, by pid."""
    times = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            times[pid] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except OSError:
            pass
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


def show_cpu(browser, url):
    """The CPU all the browser's processes take during CPU_SECONDS of the show, as a share of one
    core, and the frames the page showed meanwhile."""
    page = open_page(browser, url)
    try:
        page.wait_for(f"kaaxTest.frame() >= {SHOW_FRAME}", timeout=60, what=f"frame {SHOW_FRAME}")
        before_frames = page.evaluate("kaaxTest.stats().framesShown")
        before, start = cpu_seconds(descendants(browser.process.pid)), time.monotonic()
        time.sleep(CPU_SECONDS)
        after, end = cpu_seconds(before.keys()), time.monotonic()
        shown = page.evaluate("kaaxTest.stats().framesShown") - before_frames
        used = sum(after[pid] - before[pid] for pid in after)
        by_kind = {}
        for pid in after:
            by_kind[process_kind(pid)] = by_kind.get(process_kind(pid), 0) + after[pid] - before[pid]
        kinds = {kind: seconds / (end - start) * 100 for kind, seconds in by_kind.items()}
        return used / (end - start) * 100, shown / (end - start), kinds
    finally:
        page.close()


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
    parser.add_argument("--screenshot", metavar="FILE.png")
    parser.add_argument("--loads", type=int, default=7)
    arguments = parser.parse_args()

    print(f"Site: {arguments.site}")
    for name, raw, packed in sizes(arguments.site):
        print(f"  {name:<16} {raw / 1000:8.1f} KB raw, {packed / 1000:7.1f} KB gzipped")
    with site_server.SiteServer(arguments.site) as server, devtools_pipe.Browser() as browser:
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
        share, shown_per_second, kinds = show_cpu(browser, server.url + "?seed=7")
        print(f"CPU during the show ({CPU_SECONDS} s from frame {SHOW_FRAME}), all the browser's processes: "
              f"{share:.1f} % of one core, {shown_per_second:.1f} frames shown a second")
        print("  by process: " + ", ".join(f"{kind} {value:.1f} %" for kind, value in sorted(kinds.items())))
        rate, visibility = frame_rate(browser, server.url + "?seed=7")
        print(f"Frame rate on the wall clock: {rate:.3f} frames a second (70.086 expected; page {visibility})")
        if arguments.screenshot:
            screenshot(browser, server.url + "?seed=7", arguments.screenshot)
            print(f"Page screenshot: {arguments.screenshot}")


if __name__ == "__main__":
    main()
