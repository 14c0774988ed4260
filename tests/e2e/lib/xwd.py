#!/usr/bin/env python3
"""Reads an X window dump (the Xvfb -fbdir framebuffer, or xwd -id output) of 24/32-bit pixels.

  xwd.py png DUMP OUT.png [X Y W H]   writes (a crop of) the dump as PNG
  xwd.py pixel DUMP X Y               prints the pixel as "R G B"
  xwd.py stats DUMP X Y W H R G B TOL prints the share of pixels within TOL of the colour
  xwd.py diff DUMP1 DUMP2 X Y W H TOL  prints the share of pixels that differ by more than TOL
  xwd.py golden DUMP X Y W H GOLDEN.png TOL
                                      prints the share of pixels of the crop that differ from the
                                      golden (one this script wrote) by more than TOL in a channel
  xwd.py until DUMP OUT SECONDS X Y W H R G B TOL SHARE
                                      reads DUMP again and again until more than SHARE of the
                                      pixels are within TOL of the colour; copies that screen to
                                      OUT and prints the share (status 1 if SECONDS pass first).
                                      OUT.ready appears once the first screen has been read.
  xwd.py golden-until DUMP OUT SECONDS X Y W H GOLDEN.png TOL SHARE
                                      reads DUMP again and again until at most SHARE of the crop
                                      differs from the golden; copies that screen (or the last one,
                                      if SECONDS pass first: status 1) to OUT and prints the share.
"""
import os
import struct
import sys
import time
import zlib


def load(path):
    with open(path, "rb") as f:
        return load_bytes(f.read())


def load_bytes(data):
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    off = header_size + ncolors * 12
    if bpp == 24:  # packed pixels (xwd of a 24-bit server): widened to the 32-bit layout
        px = bytearray()
        pad = b"\0" if byte_order == 0 else b""
        for y in range(height):
            row = data[off + y * bpl : off + y * bpl + width * 3]
            for x in range(0, width * 3, 3):
                px += row[x : x + 3] + pad if byte_order == 0 else b"\0" + row[x : x + 3]
        return width, height, width * 4, byte_order, bytes(px)
    if bpp != 32:
        raise SystemExit(f"unsupported bits per pixel {bpp}")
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


def planes(img, x0, y, w):
    """The R, G and B bytes of a row of the crop, each channel as its own bytes object."""
    _, _, bpl, order, px = img
    row = px[y * bpl + x0 * 4 : y * bpl + (x0 + w) * 4]
    lanes = (2, 1, 0) if order == 0 else (1, 2, 3)
    return tuple(row[lane::4] for lane in lanes)


def row_misses(a, b, tol):
    """How many pixels of two rows (R, G, B planes each) differ by more than tol in a channel."""
    if a == b:
        return 0
    return sum(
        1
        for ra, ga, ba, rb, gb, bb in zip(*a, *b)
        if abs(ra - rb) > tol or abs(ga - gb) > tol or abs(ba - bb) > tol
    )


def diff_share(img, x0, y0, w, h, golden, tol):
    gw, gh, raw, stride = golden
    if (gw, gh) != (w, h):
        return 1.0
    bad = 0
    for y in range(h):
        row = y * stride + 1
        g = tuple(raw[row + c : row + 3 * w : 3] for c in range(3))
        bad += row_misses(planes(img, x0, y0 + y, w), g, tol)
    return bad / (w * h)


def colour_share(img, x, y, w, h, rgb, tol):
    hit = sum(
        1
        for yy in range(y, y + h)
        for xx in range(x, x + w)
        if all(abs(a - c) <= tol for a, c in zip(pixel(img, xx, yy), rgb))
    )
    return hit / (w * h)


def fast_share(data, x, y, w, h, rgb, tol):
    """colour_share of a dump's bytes, a row at a time: quick enough to catch a short-lived frame."""
    hdr = struct.unpack(">25I", data[:100])
    off, bpl, order = hdr[0] + hdr[19] * 12, hdr[12], hdr[7]
    tables = [bytes(1 if abs(v - c) <= tol else 0 for v in range(256)) for c in rgb]
    lanes = (2, 1, 0) if order == 0 else (1, 2, 3)  # byte of R, G, B within a pixel
    hit = 0
    for yy in range(y, y + h):
        row = data[off + yy * bpl + x * 4 : off + yy * bpl + (x + w) * 4]
        r, g, b = (int.from_bytes(row[lane::4].translate(t), "big") for lane, t in zip(lanes, tables))
        hit += (r & g & b).bit_count()
    return hit / (w * h)


def until(path, out, seconds, x, y, w, h, rgb, tol, share):
    end = time.monotonic() + seconds
    while True:
        with open(path, "rb") as f:
            data = f.read()
        got = fast_share(data, x, y, w, h, rgb, tol)
        if not os.path.exists(out + ".ready"):
            open(out + ".ready", "w").close()
        if got > share or time.monotonic() > end:
            with open(out, "wb") as f:
                f.write(data)
            print(f"{got:.4f}")
            return got > share
        time.sleep(0.005)


def golden_until(path, out, seconds, x, y, w, h, golden, tol, share):
    end = time.monotonic() + seconds
    while True:
        with open(path, "rb") as f:
            data = f.read()
        try:
            got = diff_share(load_bytes(data), x, y, w, h, golden, tol)
        except (struct.error, IndexError):  # caught while the server rewrote the file
            got = 1.0
        if got <= share or time.monotonic() > end:
            with open(out, "wb") as f:
                f.write(data)
            print(f"{got:.4f}")
            return got <= share
        time.sleep(0.02)


def main(argv):
    if argv[1] == "golden-until":
        x, y, w, h = (int(v) for v in argv[5:9])
        ok = golden_until(argv[2], argv[3], float(argv[4]), x, y, w, h, read_png(argv[9]), int(argv[10]), float(argv[11]))
        sys.exit(0 if ok else 1)
    if argv[1] == "until":
        x, y, w, h, r, g, b, tol = (int(v) for v in argv[5:13])
        sys.exit(0 if until(argv[2], argv[3], float(argv[4]), x, y, w, h, (r, g, b), tol, float(argv[13])) else 1)
    cmd, path = argv[1], argv[2]
    img = load(path)
    if cmd == "png":
        x, y, w, h = (int(v) for v in argv[4:8]) if len(argv) > 4 else (0, 0, img[0], img[1])
        write_png(img, argv[3], x, y, w, h)
    elif cmd == "pixel":
        print(*pixel(img, int(argv[3]), int(argv[4])))
    elif cmd == "stats":
        x, y, w, h, r, g, b, tol = (int(v) for v in argv[3:11])
        print(f"{colour_share(img, x, y, w, h, (r, g, b), tol):.4f}")
    elif cmd == "diff":
        other = load(argv[3])
        x, y, w, h, tol = (int(v) for v in argv[4:9])
        hit = sum(row_misses(planes(img, x, yy, w), planes(other, x, yy, w), tol) for yy in range(y, y + h))
        print(f"{hit / (w * h):.4f}")
    elif cmd == "golden":
        x, y, w, h = (int(v) for v in argv[3:7])
        print(f"{diff_share(img, x, y, w, h, read_png(argv[7]), int(argv[8])):.4f}")


if __name__ == "__main__":
    main(sys.argv)
