#!/usr/bin/env python3
"""Reads an X window dump (the Xvfb -fbdir framebuffer, or xwd -id output) of 24/32-bit pixels.

  xwd.py png DUMP OUT.png [X Y W H]   writes (a crop of) the dump as PNG
  xwd.py pixel DUMP X Y               prints the pixel as "R G B"
  xwd.py stats DUMP X Y W H R G B TOL prints the share of pixels within TOL of the colour
  xwd.py diff DUMP1 DUMP2 X Y W H TOL  prints the share of pixels that differ by more than TOL
  xwd.py golden DUMP X Y W H GOLDEN.png TOL
                                      prints the share of pixels of the crop that differ from the
                                      golden (one this script wrote) by more than TOL in a channel
"""
import struct
import sys
import zlib


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    if bpp != 32:
        raise SystemExit(f"unsupported bits per pixel {bpp}")
    off = header_size + ncolors * 12
    return width, height, bpl, byte_order, data[off:]


def pixel(img, x, y):
    _, _, bpl, order, px = img
    i = y * bpl + x * 4
    b = px[i : i + 4]
    if order == 0:  # least significant byte first: B G R X
        return b[2], b[1], b[0]
    return b[1], b[2], b[3]


def write_png(img, out, x0, y0, w, h):
    rows = bytearray()
    for y in range(y0, y0 + h):
        rows.append(0)
        for x in range(x0, x0 + w):
            rows.extend(pixel(img, x, y))

    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 6))
    png += chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


def read_png(path):
    """Reads the 8-bit RGB, unfiltered PNGs that write_png makes."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 2):
                raise SystemExit(f"{path}: not an 8-bit RGB PNG")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = 1 + 3 * w
    if any(raw[y * stride] != 0 for y in range(h)):
        raise SystemExit(f"{path}: filtered rows are not supported")
    return w, h, raw, stride


def diff_share(img, x0, y0, w, h, golden, tol):
    gw, gh, raw, stride = golden
    if (gw, gh) != (w, h):
        return 1.0
    bad = 0
    for y in range(h):
        row = y * stride + 1
        for x in range(w):
            g = raw[row + 3 * x : row + 3 * x + 3]
            if any(abs(a - b) > tol for a, b in zip(pixel(img, x0 + x, y0 + y), g)):
                bad += 1
    return bad / (w * h)


def main(argv):
    cmd, path = argv[1], argv[2]
    img = load(path)
    if cmd == "png":
        x, y, w, h = (int(v) for v in argv[4:8]) if len(argv) > 4 else (0, 0, img[0], img[1])
        write_png(img, argv[3], x, y, w, h)
    elif cmd == "pixel":
        print(*pixel(img, int(argv[3]), int(argv[4])))
    elif cmd == "stats":
        x, y, w, h, r, g, b, tol = (int(v) for v in argv[3:11])
        hit = sum(
            1
            for yy in range(y, y + h)
            for xx in range(x, x + w)
            if all(abs(a - c) <= tol for a, c in zip(pixel(img, xx, yy), (r, g, b)))
        )
        print(f"{hit / (w * h):.4f}")
    elif cmd == "diff":
        other = load(argv[3])
        x, y, w, h, tol = (int(v) for v in argv[4:9])
        hit = sum(
            1
            for yy in range(y, y + h)
            for xx in range(x, x + w)
            if any(abs(a - c) > tol for a, c in zip(pixel(img, xx, yy), pixel(other, xx, yy)))
        )
        print(f"{hit / (w * h):.4f}")
    elif cmd == "golden":
        x, y, w, h = (int(v) for v in argv[3:7])
        print(f"{diff_share(img, x, y, w, h, read_png(argv[7]), int(argv[8])):.4f}")


if __name__ == "__main__":
    main(sys.argv)
