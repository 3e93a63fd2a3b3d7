#!/usr/bin/env python3
"""The boot floppy's figures in QEMU: the image's used size, the time from QEMU's start to the
program's start and to the frame loop's first pass, and the passes a second, under QEMU's toggled and precise retrace, and
with --screendump FILE.png a picture of the show booted from kaax.img, taken through QEMU's
monitor. Usage: bench/qemu_figures.py [BUILD_DIR] [--screendump FILE.png] [--seconds N]"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

LOAD_SECTORS_OFFSET = 0x46  # boot_layout.h: the boot sector's word of sectors it loads
SECTOR_BYTES = 512
SUMS_LINE_BYTES = 57        # dump_layout.h: one line of pass sums
PASSES = 600


def sums_lines(stream):
    """The pass sums lines the check's debug console stream holds so far (debug_stream.h)."""
    names, sums, at = {}, 0, 0
    while at < len(stream):
        tag = stream[at]
        if tag == ord("O"):
            end = stream.find(b"\0", at + 2)
            if end < 0:
                break
            names[stream[at + 1]] = stream[at + 2:end].decode()
            at = end + 1
        elif tag == ord("D"):
            if at + 4 > len(stream):
                break
            count = stream[at + 2] | stream[at + 3] << 8
            if at + 4 + count > len(stream):
                break
            if names.get(stream[at + 1]) == "SUMS":
                sums += count
            at += 4 + count
        elif tag in (ord("C"), ord("E")):
            at += 2
        else:
            raise SystemExit(f"qemu_figures: no record starts with {tag:02X}h at byte {at}")
    return sums // SUMS_LINE_BYTES


def qemu_command(image, vga, extra):
    return ["qemu-system-i386", "-accel", "tcg", "-display", "none", "-no-reboot", "-nic", "none",
            "-vga", vga, "-drive", f"file={image},format=raw,if=floppy,readonly=on", "-boot", "a"] + extra


def check_timing(build, work, vga):
    """Seconds from QEMU's start to the first pass and to the last; QEMU's whole run."""
    image = os.path.join(work, "check.img")
    subprocess.run([os.path.join(build, "tools/kaaxtool/kaaxtool"), "boot-image",
                    "--boot-sector", os.path.join(build, "dos/BOOTSECT.BIN"),
                    "--program", os.path.join(build, "dos/KAAXBCHK.BIN"),
                    "--command-tail", f" {PASSES} 1994 DUMP SUMS",
                    os.path.join(build, "kaax.dat"), os.path.join(build, "kaax.ovr"), image],
                   check=True, stdout=subprocess.DEVNULL)
    stream = os.path.join(work, "stream.bin")  # no comma: QEMU would split the option there
    if os.path.exists(stream):
        os.remove(stream)
    start = time.monotonic()
    qemu = subprocess.Popen(qemu_command(image, vga, [
        "-chardev", f"file,id=check,path={stream}", "-device", "isa-debugcon,iobase=0xe9,chardev=check",
        "-device", "isa-debug-exit,iobase=0xf4,iosize=1"]), stderr=subprocess.DEVNULL)
    arrivals = []  # when each line of sums was first seen
    started = None  # when the program's first record came: its start, past BIOS and boot sector
    while qemu.poll() is None and time.monotonic() - start < 300:
        data = open(stream, "rb").read() if os.path.exists(stream) else b""
        lines = sums_lines(data)
        now = time.monotonic() - start
        if started is None and data:
            started = now
        arrivals += [now] * (lines - len(arrivals))
        time.sleep(0.001)
    if qemu.poll() is None:
        qemu.kill()
    total = time.monotonic() - start
    return started, arrivals, total


def screendump(build, work, seconds, png):
    """The show booted from kaax.img under the precise retrace, after `seconds` seconds."""
    monitor = os.path.join(work, "monitor.sock")
    qemu = subprocess.Popen(qemu_command(os.path.join(build, "kaax.img"), "std,retrace=precise",
                                         ["-monitor", f"unix:{monitor},server,nowait"]),
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(seconds)
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(monitor)
            time.sleep(0.2)
            s.recv(65536)
            ppm = os.path.join(work, "show.ppm")
            s.sendall(f"screendump {ppm}\n".encode())
            time.sleep(1)
        with open(png, "wb") as out:
            subprocess.run(["pnmtopng", ppm], check=True, stdout=out, stderr=subprocess.DEVNULL)
    finally:
        qemu.kill()
        qemu.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build/default")
    parser.add_argument("--screendump", metavar="FILE.png")
    parser.add_argument("--seconds", type=float, default=12, help="the screendump's moment")
    args = parser.parse_args()
    for tool in ("qemu-system-i386", "pnmtopng"):
        if shutil.which(tool) is None:
            sys.exit(f"qemu_figures: needs {tool} (Debian packages qemu-system-x86, netpbm)")
    with open(os.path.join(args.build, "kaax.img"), "rb") as f:
        sector = f.read(SECTOR_BYTES)
    used = (sector[LOAD_SECTORS_OFFSET] | sector[LOAD_SECTORS_OFFSET + 1] << 8) * SECTOR_BYTES + SECTOR_BYTES
    print(f"kaax.img: {used} bytes used of 1474560 ({used / 1024:.1f} KiB)")
    with tempfile.TemporaryDirectory() as work:
        for vga in ("std", "std,retrace=precise"):
            started, arrivals, total = check_timing(args.build, work, vga)
            if len(arrivals) < PASSES + 1:
                sys.exit(f"qemu_figures: -vga {vga}: {len(arrivals)} lines of sums, not {PASSES + 1}")
            # Most passes take one frame; text changes and misses take more: the median is a frame.
            steps = sorted(b - a for a, b in zip(arrivals, arrivals[1:]))
            median = steps[len(steps) // 2]
            print(f"-vga {vga}: QEMU start to the program's start {started:.2f} s, to the first pass "
                  f"{arrivals[0]:.2f} s; {PASSES} passes in "
                  f"{arrivals[-1] - arrivals[0]:.2f} s, {PASSES / (arrivals[-1] - arrivals[0]):.1f} a "
                  f"second, the median pass {median * 1000:.2f} ms ({1 / median:.1f} a second); "
                  f"the whole run {total:.1f} s")
        if args.screendump:
            screendump(args.build, work, args.seconds, args.screendump)
            print(f"screendump after {args.seconds:g} s: {args.screendump}")


if __name__ == "__main__":
    main()
