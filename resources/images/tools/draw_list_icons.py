#!/usr/bin/python3
"""Draws the file list's delete button images into resources/images/ (run once; the PNGs are
committed).

    resources/images/tools/draw_list_icons.py

Trash.png: a grey waste bin, 48 x 48 (shown 24 high, sharp on two device pixels per point).
The grey face shown behind it while the button is pressed is BlankButton.png, the password
button's face without a session (make_password_images.py). Shapes are drawn four times larger
and scaled down for smooth edges.
Needs Debian's python3-pil.
"""
import os

from PIL import Image, ImageDraw

SCALE = 4
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)

GREY = (110, 110, 118, 255)


def trash():
    size = 48
    big = size * SCALE
    s = big / 48
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    # Lid and its handle.
    draw.rounded_rectangle((8 * s, 9 * s, 40 * s, 13 * s), radius=1.5 * s, fill=GREY)
    draw.rounded_rectangle((19 * s, 5 * s, 29 * s, 10 * s), radius=1.5 * s, outline=GREY, width=int(2.4 * s))
    # The bin, slightly narrower at its foot.
    draw.polygon([(11 * s, 15 * s), (37 * s, 15 * s), (34.5 * s, 43 * s), (13.5 * s, 43 * s)], fill=GREY)
    # Three grooves.
    clear = (0, 0, 0, 0)
    for x in (18.5, 24, 29.5):
        draw.rounded_rectangle(((x - 1.2) * s, 19 * s, (x + 1.2) * s, 39 * s), radius=1.2 * s, fill=clear)
    return image.resize((size, size), Image.LANCZOS)


if __name__ == "__main__":
    trash().save(os.path.join(OUT, "Trash.png"))
