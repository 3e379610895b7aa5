#!/usr/bin/python3
"""Writes the generated files of the demo gopherhole into ROOT.

The pictures, the downloads and the two large text documents are made here at run time,
so the source tree holds no binary files and no megabytes of text. Everything is
deterministic: the same bytes on every run, so a download can be compared with its source.

Usage: make-media.py ROOT
"""

import binascii
import io
import random
import struct
import sys
import zipfile
import zlib
from pathlib import Path

SIZE = 64  # pixels, both pictures


def yarn_pixels():
    """A ball of yarn on a light background: palette indices, row by row."""
    cx = cy = (SIZE - 1) / 2
    radius = SIZE * 0.42
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            dx, dy = x - cx, y - cy
            if dx * dx + dy * dy > radius * radius:
                row.append(0)  # background
            elif (int((dx * 0.8 + dy) / 4) + int((dx - dy * 0.6) / 5)) % 2:
                row.append(1)  # strand
            else:
                row.append(2)  # strand in shadow
        rows.append(row)
    # The loose end of the thread, leaving the ball at the lower right.
    for i in range(14):
        x, y = int(cx + radius * 0.7) + i, int(cy + radius * 0.7) + i // 2
        if 0 <= x < SIZE and 0 <= y < SIZE:
            rows[y][x] = 1
    return rows


PALETTE = [(0xF4, 0xF1, 0xE8), (0xC0, 0x3A, 0x2B), (0x7A, 0x1F, 0x16)]


def gif_bytes(rows):
    """A GIF89a. The LZW stream is sent as 9-bit literal codes with a clear code before
    the table could grow to 10 bits: valid for every decoder, and needs no compressor."""
    palette = PALETTE + [(0, 0, 0)] * (256 - len(PALETTE))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", SIZE, SIZE, 0xF7, 0, 0)  # global table of 256 colours
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
    out += bytes((8,))  # minimum code size
    clear, end = 256, 257
    codes = [clear]
    since_clear = 0
    for row in rows:
        for index in row:
            if since_clear == 250:
                codes.append(clear)
                since_clear = 0
            codes.append(index)
            since_clear += 1
    codes.append(end)
    bits = 0
    nbits = 0
    data = bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out += bytes((len(block),)) + block
    out += b"\x00\x3b"
    return bytes(out)


def png_bytes(rows):
    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))

    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        for index in row:
            raw += bytes(PALETTE[index])
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def crc_ccitt(data, crc=0):
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


def binhex_bytes(name, data):
    """A BinHex 4.0 file holding one data fork and no resource fork."""
    header = bytes((len(name),)) + name + b"\x00" + b"TEXT" + b"ttxt"
    header += struct.pack(">HII", 0, len(data), 0)
    body = bytearray()
    for part in (header, data, b""):
        body += part + struct.pack(">H", crc_ccitt(part + b"\x00\x00"))
    # Run-length step: 0x90 is the marker, a literal 0x90 is sent as 0x90 0x00.
    rle = bytearray()
    i = 0
    while i < len(body):
        byte = body[i]
        run = 1
        while i + run < len(body) and body[i + run] == byte and run < 255:
            run += 1
        if byte == 0x90:
            rle += b"\x90\x00"
            run = 1
        elif run >= 3:
            rle += bytes((byte, 0x90, run))
        else:
            rle += bytes((byte,)) * run
        i += run
    alphabet = b"!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr"
    encoded = bytearray()
    for j in range(0, len(rle), 3):
        group = rle[j:j + 3]
        value = int.from_bytes(group + b"\x00" * (3 - len(group)), "big")
        for k in range(len(group) + 1):
            encoded.append(alphabet[(value >> (18 - 6 * k)) & 0x3F])
    text = b":" + bytes(encoded) + b":"
    lines = [text[i:i + 64] for i in range(0, len(text), 64)]
    return b"(This file must be converted with BinHex 4.0)\n\n" + b"\n".join(lines) + b"\n"


def uuencode_bytes(name, data):
    out = io.BytesIO()
    out.write(b"begin 644 " + name + b"\n")
    for i in range(0, len(data), 45):
        out.write(binascii.b2a_uu(data[i:i + 45]))
    out.write(b"`\nend\n")
    return out.getvalue()


WORDS = ("gopher menu selector server client document directory search phone book "
         "burrow tunnel thread skein yarn wool spindle loom weave knot strand ball "
         "minnesota campus network protocol line host port type item text").split()


def long_document(path, title, lines, rng):
    """Numbered lines of ordinary words, so the document can be searched and scrolled."""
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(title + "\n" + "=" * len(title) + "\n\n")
        for n in range(1, lines + 1):
            words = " ".join(rng.choice(WORDS) for _ in range(9))
            f.write(f"{n:07d}  {words}".ljust(70)[:70].rstrip() + "\n")
        f.write("\nEnd of the document.\n")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-media.py ROOT")
    root = Path(sys.argv[1])
    rng = random.Random(1993)
    rows = yarn_pixels()
    (root / "pictures").mkdir(parents=True, exist_ok=True)
    (root / "pictures" / "skein.gif").write_bytes(gif_bytes(rows))
    (root / "pictures" / "skein.png").write_bytes(png_bytes(rows))

    files = root / "files"
    files.mkdir(parents=True, exist_ok=True)
    (files / "random.bin").write_bytes(rng.randbytes(64 * 1024))
    (files / "large.bin").write_bytes(rng.randbytes(4 * 1024 * 1024))
    with zipfile.ZipFile(files / "sample.zip", "w", zipfile.ZIP_DEFLATED) as z:
        members = [(name, (root / name).read_bytes())
                   for name in ("about.txt", "texts/note.txt", "texts/utf8.txt")
                   if (root / name).exists()]
        members.append(("pictures/skein.png", png_bytes(rows)))
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=(1993, 3, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    note = (root / "texts" / "note.txt").read_bytes() if (root / "texts" / "note.txt").exists() \
        else b"A short note.\n"
    (files / "sample.hqx").write_bytes(binhex_bytes(b"note.txt", note))
    (files / "sample.uue").write_bytes(uuencode_bytes(b"skein.png", png_bytes(rows)))

    texts = root / "texts"
    texts.mkdir(parents=True, exist_ok=True)
    long_document(texts / "large.txt", "A large document", 30_000, rng)
    # More than the 8 Mi characters the text view holds, so the overflow question appears.
    long_document(texts / "huge.txt", "A document too large for the text view", 140_000, rng)


if __name__ == "__main__":
    main()
