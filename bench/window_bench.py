#!/usr/bin/python3
"""kaax's window pacing and cost on a virtual display, and headless speed with and without a
recording. Prints the figures; measures, asserts nothing.

    bench/window_bench.py BUILD_FOLDER        (BUILD_FOLDER holds kaax and the data files)

Window: kaax under Xvfb until 10 s of show have passed; the CPU time of the process per second
of show (from /proc, between the show's start and its tenth second), the mean and spread of the
interval between composed frames and the frames the window never showed (from --frame-log).
Headless: frames per second of the intro with no capture, and with --record GIF and MP4.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

SHOW_START_FRAME = 600      # the blink, the loading and the slide-in are over by then
SHOW_FRAMES = 701           # ten seconds at 70.086 frames a second
HEADLESS_FRAMES = 20000


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = os.read(read_end, 16).decode().strip()
    os.close(read_end)
    return xvfb, ":" + number


def window_figures(kaax, folder):
    xvfb, display = start_xvfb()
    try:
        log = os.path.join(folder, "frames.log")
        until = SHOW_START_FRAME + SHOW_FRAMES + 35
        env = dict(os.environ, DISPLAY=display)
        process = subprocess.Popen([kaax, "--seed", "1", "--until", str(until), "--frame-log", log], cwd=folder,
                                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        frame_s = 1 / 70.086
        time.sleep(SHOW_START_FRAME * frame_s)
        cpu_start, wall_start = cpu_seconds(process.pid), time.monotonic()
        time.sleep(SHOW_FRAMES * frame_s)
        cpu_end, wall_end = cpu_seconds(process.pid), time.monotonic()
        process.wait()
    finally:
        xvfb.terminate()
        xvfb.wait()
    rows = [line.split() for line in open(log) if not line.startswith("#")]
    show = [(int(n), int(c), int(s)) for n, c, s in rows if SHOW_START_FRAME <= int(n) < SHOW_START_FRAME + SHOW_FRAMES]
    intervals = [(b[1] - a[1]) / 1000 for a, b in zip(show, show[1:])]
    lost = sum(1 for _, _, shown in show if shown < 0)
    lags = [(s - c) / 1000 for _, c, s in show if s >= 0]
    print(f"window: {(cpu_end - cpu_start) / (wall_end - wall_start) * 100:.2f} % of one core per second of show")
    print(f"window: interval between composed frames {statistics.mean(intervals):.3f} ms mean, "
          f"{statistics.pstdev(intervals):.3f} ms spread (stdev), {min(intervals):.3f}..{max(intervals):.3f} ms")
    print(f"window: {lost} of {len(show)} composed frames never shown; composed to shown "
          f"{statistics.mean(lags):.3f} ms mean, {max(lags):.3f} ms at most")


def headless_figures(kaax, folder):
    for label, extra in [("no capture", []), ("--record GIF", ["--record", "run.gif"]),
                         ("--record MP4", ["--record", "run.mp4"])]:
        start = time.monotonic()
        subprocess.run([kaax, "--headless", "--seed", "1", "--until", str(HEADLESS_FRAMES)] + extra, cwd=folder,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.monotonic() - start
        print(f"headless, {label}: {HEADLESS_FRAMES / seconds:,.0f} frames a second")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/default")
    kaax = os.path.join(build, "src/host/kaax")
    with tempfile.TemporaryDirectory() as folder:
        for name in ("kaax.dat", "kaax.ovr"):
            if os.path.exists(os.path.join(build, name)):
                os.symlink(os.path.join(build, name), os.path.join(folder, name))
        window_figures(kaax, folder)
        headless_figures(kaax, folder)


if __name__ == "__main__":
    main()
