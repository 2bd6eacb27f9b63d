#!/usr/bin/python3
"""Draws the tab bars' icons into resources/images/ (run once; the PNGs are committed).

    resources/images/tools/draw_tab_icons.py

Five line icons, TabSettings, TabSteganography, TabHelp, TabAbout and TabClose, each in four
files: NAME.png (24 x 24, for a light bar), NAME@2x.png (48 x 48, the same for a screen of two
device pixels per point), NAME-dark.png and NAME-dark@2x.png (light strokes, for a dark bar).
The strokes take the bars' title colours, so icon and title read alike: a dark grey on a light
bar, a light grey on a dark one, both well above 3:1 against the bar. Shapes are drawn at 16
times the 1x size and scaled down for smooth edges. Needs Debian's python3-pil and
fonts-liberation2.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"

UNIT = 24          # the icon's size in points
OVERSAMPLE = 16    # drawing pixels per point
BIG = UNIT * OVERSAMPLE

LIGHT_BAR_INK = (58, 58, 64, 255)     # on a light bar
DARK_BAR_INK = (222, 226, 234, 255)   # on a dark bar
CLEAR = (0, 0, 0, 0)


def p(v):
    """Points to drawing pixels."""
    return v * OVERSAMPLE


def ring(draw, cx, cy, r, width, ink):
    draw.ellipse((p(cx - r), p(cy - r), p(cx + r), p(cy + r)), outline=ink, width=int(p(width)))


def line(draw, points, width, ink):
    pts = [(p(x), p(y)) for x, y in points]
    draw.line(pts, fill=ink, width=int(p(width)), joint="curve")
    r = p(width) / 2
    for x, y in (pts[0], pts[-1]):
        draw.ellipse((x - r, y - r, x + r, y + r), fill=ink)


def settings(draw, ink):
    """A gear: eight teeth round a ring with a hole."""
    cx = cy = 12
    teeth = 8
    outer, inner = 10.5, 8.0
    points = []
    for i in range(teeth * 4):
        angle = 2 * math.pi * i / (teeth * 4) - math.pi / 2
        r = outer if i % 4 in (0, 1) else inner
        points.append((p(cx + r * math.cos(angle)), p(cy + r * math.sin(angle))))
    draw.polygon(points, fill=ink)
    hole = 3.4
    draw.ellipse((p(cx - hole), p(cy - hole), p(cx + hole), p(cy + hole)), fill=CLEAR)


def steganography(draw, ink):
    """A picture: a frame with a mountain and a sun, the steganogram's carrier."""
    draw.rounded_rectangle((p(2.5), p(4.5), p(21.5), p(19.5)), radius=p(2.2), outline=ink, width=int(p(1.8)))
    draw.polygon([(p(4.5), p(17.5)), (p(10), p(10.5)), (p(13.5), p(14.5)), (p(15.5), p(12.5)),
                  (p(19.5), p(17.5))], fill=ink)
    sun = 1.9
    draw.ellipse((p(16 - sun), p(8.5 - sun), p(16 + sun), p(8.5 + sun)), fill=ink)


def sign(draw, text, ink, size, dy=0.0):
    font = ImageFont.truetype(FONT, int(p(size)))
    box = draw.textbbox((0, 0), text, font=font)
    w, h = box[2] - box[0], box[3] - box[1]
    draw.text(((BIG - w) / 2 - box[0], (BIG - h) / 2 - box[1] + p(dy)), text, font=font, fill=ink)


def help_icon(draw, ink):
    ring(draw, 12, 12, 10, 1.8, ink)
    sign(draw, "?", ink, 14)


def about(draw, ink):
    ring(draw, 12, 12, 10, 1.8, ink)
    dot = 1.35
    draw.ellipse((p(12 - dot), p(7.2 - dot), p(12 + dot), p(7.2 + dot)), fill=ink)
    line(draw, [(12, 11), (12, 17)], 2.3, ink)


def close(draw, ink):
    ring(draw, 12, 12, 10, 1.8, ink)
    line(draw, [(8.3, 8.3), (15.7, 15.7)], 2.0, ink)
    line(draw, [(15.7, 8.3), (8.3, 15.7)], 2.0, ink)


ICONS = {
    "TabSettings": settings,
    "TabSteganography": steganography,
    "TabHelp": help_icon,
    "TabAbout": about,
    "TabClose": close,
}


def main():
    for name, draw_icon in ICONS.items():
        for suffix, ink in (("", LIGHT_BAR_INK), ("-dark", DARK_BAR_INK)):
            image = Image.new("RGBA", (BIG, BIG), CLEAR)
            draw_icon(ImageDraw.Draw(image), ink)
            for scale, tag in ((1, ""), (2, "@2x")):
                size = UNIT * scale
                image.resize((size, size), Image.LANCZOS).save(
                    os.path.join(OUT, f"{name}{suffix}{tag}.png"), optimize=True)


if __name__ == "__main__":
    main()
