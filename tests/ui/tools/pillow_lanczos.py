#!/usr/bin/python3
"""Independent reference for the carrier scaling tests: Pillow's LANCZOS resize.

    pillow_lanczos.py IN.png OUT.png WIDTH HEIGHT

Each of the four channels is resized on its own as an 8-bit greyscale band, which is what a
resampler of unpremultiplied ARGB does (Pillow would premultiply an RGBA image as a whole).
Needs Debian's python3-pil, hence /usr/bin/python3.
"""
import sys

from PIL import Image

source, target, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
image = Image.open(source).convert("RGBA")
bands = [band.resize((width, height), Image.LANCZOS) for band in image.split()]
Image.merge("RGBA", bands).save(target)
