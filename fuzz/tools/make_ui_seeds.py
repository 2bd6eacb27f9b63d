#!/usr/bin/env python3
"""Writes the seeds of the fuzz targets of the application's readers (fuzz/ui/): settings files,
small pictures (JPEG from cjpeg, with and without an EXIF orientation; PNG with a gamma that is
not sRGB's, and in gray), file names and text files. Usage: make_ui_seeds.py <corpus directory>.
A target's regressions/ folder stays as it is."""
import os
import struct
import subprocess
import sys
import zlib


def corpus(root, target):
    path = os.path.join(root, target)
    os.makedirs(path, exist_ok=True)
    for name in os.listdir(path):
        if os.path.isfile(os.path.join(path, name)):
            os.remove(os.path.join(path, name))
    return path


def write(path, name, data):
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def ppm(width, height):
    pixels = bytes((x * 40 + y * 7) % 256 for y in range(height) for x in range(width) for _ in range(3))
    return b"P6 %d %d 255\n" % (width, height) + pixels


def jpeg(width, height):
    return subprocess.run(["cjpeg", "-quality", "90"], input=ppm(width, height),
                          capture_output=True, check=True).stdout


def with_orientation(data, orientation):
    # An APP1 Exif segment after SOI: a little-endian TIFF header and one IFD entry, tag 0x0112.
    tiff = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", 1)
    tiff += struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack("<I", 0)
    payload = b"Exif\x00\x00" + tiff
    return data[:2] + b"\xFF\xE1" + struct.pack(">H", len(payload) + 2) + payload + data[2:]


def png(width, height, gray, gamma):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    channels = 1 if gray else 3
    rows = b"".join(b"\x00" + bytes((x * 50 + y * 30 + c) % 256 for x in range(width) for c in range(channels))
                    for y in range(height))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0 if gray else 2, 0, 0, 0))
    if gamma:
        out += chunk(b"gAMA", struct.pack(">I", gamma))
    return out + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def main(root):
    settings = corpus(root, "ui_settings")
    write(settings, "all-keys", b"[General]\nalgorithm_key=7\nfinalenc_key=1\ncompression_key=0\n"
          b"space_key=4\nalbumname_key=Holiday\ntextsize_key=150\nsharebutton_key=1\n"
          b"lockscreen_key=true\nprefillfilename_key=0\n")
    write(settings, "out-of-range", b"[General]\nalgorithm_key=99\ntextsize_key=20\nalbumname_key=\"  \"\n"
          b"space_key= -12abc\nlockscreen_key=007\n")
    write(settings, "odd-forms", b"[General]\nalgorithm_key=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
          b"finalenc_key=99999999999999999999999\ntextsize_key=\\x661\nalbumname_key=\\x4e2d\\x6587\n")
    write(settings, "empty", b"")

    pictures = corpus(root, "ui_pictures")
    write(pictures, "jpeg-8x6", b"\x00" + jpeg(8, 6))
    write(pictures, "jpeg-8x6-rotated", b"\x1f" + with_orientation(jpeg(8, 6), 6))
    write(pictures, "jpeg-9x5-mirrored", b"\x2a" + with_orientation(jpeg(9, 5), 2))
    write(pictures, "png-5x3-linear", b"\x10" + png(5, 3, False, 100000))
    write(pictures, "png-4x4-gray", b"\x3e" + png(4, 4, True, 0))

    names = corpus(root, "ui_file_names")
    def utf16(language, *items):
        return bytes([language]) + "/".join(items).encode("utf-16-le")
    write(names, "latin", utf16(0, "b.txt", "A.txt", "a.txt", "\u00e9t\u00e9.jpg", "Zebra.f5.jpg", "zebra.jpg"))
    write(names, "emoji-and-flags", utf16(3, "\U0001F600 smile.txt", "\U0001F1EF\U0001F1F5.jpg",
                                          "e\u0301clair.txt", "\u65e5\u672c.txt", "photo.png"))
    write(names, "thai-hindi", utf16(7, "\u0e01\u0e32\u0e23.txt", "\u0939\u093f\u0902.txt", "no-dot", "x.f5(1).jpg"))

    # The first byte: the bound (0 the main screen's, 1 the file's size, 2 a byte less, 3 a byte
    # more), 4 for a file of b1 x 5,000 + d bytes of the rest repeated (b1, d the next bytes).
    texts = corpus(root, "ui_text_file")
    def repeated(bound, times, d, piece):
        return bytes([4 | bound, times, d & 0xFF]) + piece
    write(texts, "plain", b"\x00" + "Gr\u00fc\u00dfe, \u65e5\u672c, \U0001F600\nline two\n".encode())
    write(texts, "bom-crlf", b"\x01\xef\xbb\xbfone\r\ntwo\r\n\r\nthree\r")
    write(texts, "not-utf8", b"\x00caf\xe9 \xc0\x80 \xed\xa0\x80")
    write(texts, "noncharacters-and-the-last-code-point", b"\x01" + "\ufffe\uffff\U0010FFFF".encode())
    write(texts, "cut-sequence", b"\x03ok \xe6\x97")
    write(texts, "paragraph-separators", b"\x00" + "one\u2029two\u2028still two\r\rthree".encode())
    write(texts, "one-byte-over", b"\x02a\r\nb")
    write(texts, "empty", b"\x00")
    write(texts, "at-the-screens-bound", repeated(0, 200, 0, b"line\r\n"))
    write(texts, "a-byte-past-the-screens-bound", repeated(0, 200, 1, b"line\r\n"))
    write(texts, "a-paragraph-at-the-areas-bound", repeated(0, 40, 0, b"x"))
    write(texts, "a-paragraph-past-the-areas-bound", repeated(0, 40, 1, b"x"))
    write(texts, "past-a-read-piece", repeated(1, 220, 0, "\u65e5\u672c ".encode()))



if __name__ == "__main__":
    main(sys.argv[1])
