#!/usr/bin/env python3
"""Makes the program's Windows .ico file from its PNG images.

    png-to-ico.py OUT.ico IN.png [IN.png ...]

Every image becomes 8 bits per channel with alpha: the 256-pixel one stays a
PNG (as Windows stores its large icons), the smaller ones become 32-bit
bitmaps with their AND mask, which every version of Windows (and Wine) loads.
The inputs are non-interlaced RGB or RGBA PNGs of 8 or 16 bits per channel.
"""
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    if data[:8] != PNG_SIGNATURE:
        raise SystemExit("not a PNG image")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data, name):
    """The image as (width, height, rows of RGBA bytes, 8 bits a channel)."""
    header, compressed = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    width, height, depth, color, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(color)
    if channels is None or depth not in (8, 16) or interlace:
        raise SystemExit(f"{name}: not a non-interlaced RGB(A) PNG of 8 or 16 bits per channel")
    pixel = channels * depth // 8
    stride = width * pixel
    raw = zlib.decompress(compressed)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - pixel] if x >= pixel else 0
            b = previous[x]
            c = previous[x - pixel] if x >= pixel else 0
            line[x] = (line[x] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
        previous = line
        rgba = bytearray()
        for x in range(width):
            px = line[x * pixel:(x + 1) * pixel]
            values = px if depth == 8 else [
                (((px[i] << 8) | px[i + 1]) + 128) // 257 for i in range(0, len(px), 2)]
            rgba += bytes(values) + (b"" if channels == 4 else b"\xff")
        rows.append(bytes(rgba))
    return width, height, rows


def encode_png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def encode_bitmap(width, height, rows):
    """A 32-bit icon bitmap: the header (twice the height, for the mask),
    BGRA rows bottom-up, then the AND mask (1 where transparent)."""
    mask_stride = (width + 31) // 32 * 4
    colors, mask = b"", b""
    for row in reversed(rows):
        bgra, bits = bytearray(), bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            bgra += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        colors += bgra
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0,
                         len(colors) + len(mask), 0, 0, 0, 0)
    return header + colors + mask


def main():
    out, paths = sys.argv[1], sys.argv[2:]
    images = sorted((decode_png(open(path, "rb").read(), path) for path in paths),
                    key=lambda image: image[0])
    encoded = [(w, h, encode_png(w, h, rows) if w >= 256 else encode_bitmap(w, h, rows))
               for w, h, rows in images]
    offset = 6 + 16 * len(encoded)
    header = struct.pack("<HHH", 0, 1, len(encoded))
    entries = b""
    for width, height, data in encoded:
        # 256 pixels are written as 0.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + b"".join(data for _, _, data in encoded))


main()
