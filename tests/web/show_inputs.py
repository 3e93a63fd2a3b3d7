"""The pictures and texts the browser tests choose in the page as a visitor would, each written
by the test into a folder of its own: a picture that needs the quantiser, one that fits the
palette, a text with every kind of letter the scroller takes, and inputs the tools refuse.
"""
import os

import png_files

FRAME_WIDTH, FRAME_HEIGHT = 318, 185        # what fills the show's frame


def dusk_gradient():
    """Far more colours than a palette holds: the quantiser's median cut and k-means decide."""
    pixels = bytearray()
    for y in range(FRAME_HEIGHT):
        for x in range(FRAME_WIDTH):
            ring = ((x - 200) ** 2 + (y - 60) ** 2) // 97
            pixels += bytes((x * 255 // (FRAME_WIDTH - 1), (y * 255 // (FRAME_HEIGHT - 1) + ring) % 256,
                             (x * y // 7 + ring * 3) % 256))
    return png_files.write_rgb(FRAME_WIDTH, FRAME_HEIGHT, bytes(pixels))


def flag_stripes():
    """Eight flat colours on an odd width: kept exactly, and the width gains a column."""
    colours = [(0, 0, 0), (252, 252, 252), (200, 16, 46), (0, 84, 164), (255, 205, 0), (0, 150, 57),
               (120, 60, 20), (180, 180, 255)]
    width, height = 201, 120
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels += bytes(colours[(x // 25 + y // 30) % len(colours)])
    return png_files.write_rgb(width, height, bytes(pixels))


# The first line is the one the show brings in first from the visitor's file.
OWN_TEXT = ("Hallo aus dem Browser: kaax im Netz!\n"
            "Grüße an ÄÖÜ, äöü und die Straße ß\n"
            "0123456789 ~!@#$%^&*()_+{}|:<>?[];',./\n")

PICTURES = {"dusk.png": dusk_gradient, "stripes.png": flag_stripes}

# Inputs both the page and kaaxtool must refuse, by the kind of fault.
BAD_TEXTS = {
    "too-long.txt": ("Hallo\n" + "x" * 41 + "\n").encode(),
    "euro.txt": "Preis: 5 €\n".encode(),
    "latin1.txt": "Gr\xfc\xdfe\n".encode("latin-1"),
    "too-many.txt": "".join(f"Zeile {n}\n" for n in range(1, 201)).encode(),
    "utf16.txt": "Hallo\nWelt\n".encode("utf-16"),
    # A picture chosen as the text.
    "picture.txt": dusk_gradient(),
}
# Pictures any browser reads and kaaxtool refuses.
REFUSED_PICTURES = {
    "too-wide.png": lambda: png_files.write_rgb(65535, 2, bytes(65535 * 2 * 3)),
}
# Pictures no one reads.
CORRUPT_PICTURES = {
    # A real PNG cut off inside its image data.
    "truncated.png": lambda: dusk_gradient()[:900],
    # Bytes that only look like a picture by their name.
    "notes.png": lambda: b"These are notes, not a picture.\n" * 20,
}


def write(folder, name, content):
    path = os.path.join(folder, name)
    with open(path, "wb") as target:
        target.write(content if isinstance(content, bytes) else content.encode())
    return path


def picture(folder, name):
    return write(folder, name, PICTURES[name]())


def own_text(folder):
    return write(folder, "own.txt", OWN_TEXT)
