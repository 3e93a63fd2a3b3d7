"""Pillow's side of the PCX interoperability tests.

    pillow_pcx.py decode IN.pcx OUT   width and height as two little-endian words, the 768
                                      palette bytes, then one index per pixel, row by row
    pillow_pcx.py encode IN.png OUT.pcx   Pillow's own PCX of a palette PNG
"""
import struct
import sys

from PIL import Image


def decode(source, target):
    with Image.open(source) as image:
        if image.mode != "P":
            sys.exit(f"{source}: Pillow reads mode {image.mode}, not a palette picture")
        palette = image.getpalette() or []
        palette = bytes(palette[:768]).ljust(768, b"\0")
        with open(target, "wb") as out:
            out.write(struct.pack("<HH", image.width, image.height))
            out.write(palette)
            out.write(image.tobytes())


def encode(source, target):
    with Image.open(source) as image:
        image.save(target, format="PCX")


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("decode", "encode"):
        sys.exit(__doc__)
    {"decode": decode, "encode": encode}[sys.argv[1]](sys.argv[2], sys.argv[3])
