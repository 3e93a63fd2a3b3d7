"""The browser tests' PNGs: a reader for the 8-bit indexed PNGs of kaax's screenshots and the
page's screenshot button, and a writer of RGB pictures for the tests' own inputs.
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
COLOUR_TYPE_RGB = 2
COLOUR_TYPE_INDEXED = 3


class PngError(ValueError):
    pass


class IndexedPicture:
    """Width, height, one colour index per pixel row by row, and the palette as (r, g, b)."""

    def __init__(self, width, height, indices, palette):
        self.width, self.height, self.indices, self.palette = width, height, indices, palette

    def rgba(self):
        """The picture as RGBA bytes, opaque, as a canvas holds it."""
        table = [bytes(colour) + b"\xff" for colour in self.palette]
        table += [b"\0\0\0\xff"] * (256 - len(table))
        return b"".join(table[index] for index in self.indices)


def chunks(data):
    """(type, body) of each chunk, CRCs checked."""
    if not data.startswith(SIGNATURE):
        raise PngError("not a PNG: the signature is missing")
    position = len(SIGNATURE)
    while position < len(data):
        if position + 8 > len(data):
            raise PngError("truncated chunk header")
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        crc_bytes = data[position + 8 + length:position + 12 + length]
        if len(body) != length or len(crc_bytes) != 4:
            raise PngError(f"truncated {kind.decode(errors='replace')} chunk")
        if zlib.crc32(kind + body) != struct.unpack(">I", crc_bytes)[0]:
            raise PngError(f"bad CRC in the {kind.decode(errors='replace')} chunk")
        yield kind, body
        position += 12 + length
        if kind == b"IEND":
            return
    raise PngError("no IEND chunk")


def _unfilter(raw, width_bytes, height, pixel_bytes):
    rows = []
    previous = bytearray(width_bytes)
    stride = width_bytes + 1
    if len(raw) != stride * height:
        raise PngError(f"image data holds {len(raw)} bytes, {stride * height} expected")
    for y in range(height):
        kind = raw[y * stride]
        row = bytearray(raw[y * stride + 1:(y + 1) * stride])
        if kind == 1:
            for x in range(pixel_bytes, width_bytes):
                row[x] = (row[x] + row[x - pixel_bytes]) & 0xFF
        elif kind == 2:
            for x in range(width_bytes):
                row[x] = (row[x] + previous[x]) & 0xFF
        elif kind == 3:
            for x in range(width_bytes):
                left = row[x - pixel_bytes] if x >= pixel_bytes else 0
                row[x] = (row[x] + (left + previous[x]) // 2) & 0xFF
        elif kind == 4:
            for x in range(width_bytes):
                a = row[x - pixel_bytes] if x >= pixel_bytes else 0
                b = previous[x]
                c = previous[x - pixel_bytes] if x >= pixel_bytes else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else b if pb <= pc else c
                row[x] = (row[x] + predictor) & 0xFF
        elif kind != 0:
            raise PngError(f"row {y}: unknown filter {kind}")
        rows.append(bytes(row))
        previous = row
    return b"".join(rows)


def read_indexed(data):
    """Decodes an 8-bit indexed, non-interlaced PNG into an IndexedPicture."""
    header = palette = None
    compressed = []
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            if len(body) % 3:
                raise PngError("PLTE is not a whole number of colours")
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            compressed.append(body)
    if header is None:
        raise PngError("no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, COLOUR_TYPE_INDEXED, 0):
        raise PngError(f"depth {depth}, colour type {colour_type}, interlace {interlace}: "
                       "not the 8-bit indexed PNG of a screenshot")
    if palette is None:
        raise PngError("an indexed PNG without PLTE")
    indices = _unfilter(zlib.decompress(b"".join(compressed)), width, height, 1)
    return IndexedPicture(width, height, indices, palette)


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_rgb(width, height, pixels):
    """An 8-bit RGB PNG of `pixels` (three bytes a pixel, row by row), no colour-space chunks."""
    if len(pixels) != width * height * 3:
        raise ValueError("pixels do not fill the picture")
    raw = b"".join(b"\0" + pixels[y * width * 3:(y + 1) * width * 3] for y in range(height))
    return (SIGNATURE + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, COLOUR_TYPE_RGB, 0, 0, 0))
            + _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b""))
