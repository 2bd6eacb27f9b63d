#!/usr/bin/python3
"""Draws the dialogs' large icons into resources/images/ (run once; the PNGs are committed).

    resources/images/tools/draw_dialog_icons.py

Each icon is a filled disc with a white sign, drawn 96 x 96 (the dialog shows it 48 high, so it
stays sharp on a screen of two device pixels per point). Shapes are drawn four times larger and
scaled down for smooth edges. Needs Debian's python3-pil and fonts-liberation2.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

SIZE = 96
SCALE = 4
BIG = SIZE * SCALE
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"

GREEN = (52, 168, 83)
RED = (217, 48, 37)
BLUE = (63, 135, 232)
AMBER = (242, 153, 0)
WHITE = (255, 255, 255, 255)


def disc(colour):
    image = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    inset = 3 * SCALE
    draw.ellipse((inset, inset, BIG - inset, BIG - inset), fill=colour + (255,))
    return image, draw


def stroke(draw, points, width):
    """A polyline with round joins and caps."""
    draw.line(points, fill=WHITE, width=width, joint="curve")
    r = width / 2
    for x, y in (points[0], points[-1]):
        draw.ellipse((x - r, y - r, x + r, y + r), fill=WHITE)


def check(draw):
    s = BIG / 96
    stroke(draw, [(27 * s, 50 * s), (42 * s, 64 * s), (70 * s, 34 * s)], int(10 * s))


def cross(draw):
    s = BIG / 96
    stroke(draw, [(32 * s, 32 * s), (64 * s, 64 * s)], int(10 * s))
    stroke(draw, [(64 * s, 32 * s), (32 * s, 64 * s)], int(10 * s))


def info(draw):
    s = BIG / 96
    r = 6.5 * s
    draw.ellipse((48 * s - r, 28 * s - r, 48 * s + r, 28 * s + r), fill=WHITE)
    stroke(draw, [(48 * s, 44 * s), (48 * s, 68 * s)], int(11 * s))


def question(draw):
    font = ImageFont.truetype(FONT, int(64 * SCALE))
    box = draw.textbbox((0, 0), "?", font=font)
    w, h = box[2] - box[0], box[3] - box[1]
    draw.text(((BIG - w) / 2 - box[0], (BIG - h) / 2 - box[1]), "?", font=font, fill=WHITE)


def save(name, colour, sign):
    image, draw = disc(colour)
    sign(draw)
    image.resize((SIZE, SIZE), Image.LANCZOS).save(os.path.join(OUT, name), optimize=True)


save("OK-Large.png", GREEN, check)
save("Cancel-Large.png", RED, cross)
save("Info-Large.png", BLUE, info)
save("Question-Large.png", AMBER, question)
save("Info-Red-Large.png", RED, info)
