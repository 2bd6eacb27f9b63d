#!/usr/bin/python3
"""Draws Veiltext's application icon (run once; the files are committed).

    resources/icons/tools/draw_app_icon.py

One drawing, written twice from the same shapes: resources/icons/veiltext.svg (the scalable icon
the desktop's icon theme gets) and resources/icons/hicolor/<N>x<N>/veiltext.png for N = 16, 24,
32, 48, 64, 128, 256, 512 (the theme's sizes, and the window's own icon). A blue tile holds a white
page: its upper lines are text, its lower lines are the same text veiled into dots, and an amber
padlock sits on the page's corner. The PNGs are drawn at 4 times their size (at least 512 pixels)
and reduced with a Lanczos filter, which gives smooth edges without any font or outside artwork.
Needs Debian's python3-pil.
"""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
UNITS = 512  # the drawing's own square

BLUE = "#2f5da8"
PAGE = "#ffffff"
INK = "#8a94a6"
VEIL = "#2f5da8"
AMBER = "#f29900"
AMBER_DARK = "#b36b00"

# The shapes, back to front, in the drawing's units.
SHAPES = [
    ("rrect", (16, 16, 496, 496), 104, BLUE),
    ("rrect", (120, 72, 392, 440), 28, PAGE),
    # text
    ("rrect", (164, 128, 348, 148), 10, INK),
    ("rrect", (164, 176, 316, 196), 10, INK),
    ("rrect", (164, 224, 340, 244), 10, INK),
]
# the veiled lines: rows of dots
for row, (y, last) in enumerate(((292, 5), (340, 3), (388, 2))):
    for i in range(last):
        SHAPES.append(("circle", (174 + 34 * i, y), 12, VEIL))
SHAPES += [
    # the padlock: shackle, then body and keyhole
    ("arc", (372, 332), 44, 18, AMBER_DARK),
    ("rect", (310, 332, 328, 364), AMBER_DARK),
    ("rect", (416, 332, 434, 364), AMBER_DARK),
    ("rrect", (300, 356, 444, 468), 22, AMBER),
    ("circle", (372, 400), 15, PAGE),
    ("rect", (365, 404, 379, 440), PAGE),
]


def svg():
    parts = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{UNITS}" height="{UNITS}" viewBox="0 0 {UNITS} {UNITS}">',
        "  <title>Veiltext</title>",
    ]
    for shape in SHAPES:
        kind = shape[0]
        if kind == "rrect":
            (x0, y0, x1, y1), r, colour = shape[1:]
            parts.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="{r}" fill="{colour}"/>')
        elif kind == "rect":
            (x0, y0, x1, y1), colour = shape[1:]
            parts.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="{colour}"/>')
        elif kind == "circle":
            (cx, cy), r, colour = shape[1:]
            parts.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{colour}"/>')
        elif kind == "arc":
            # the upper half of a ring of radius r (its middle line), width w
            (cx, cy), r, w, colour = shape[1:]
            mid = r + w / 2
            parts.append(
                f'  <path d="M {cx - mid:g} {cy} A {mid:g} {mid:g} 0 0 1 {cx + mid:g} {cy}" '
                f'fill="none" stroke="{colour}" stroke-width="{w}"/>'
            )
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def png(size):
    big = max(size * 4, UNITS)
    k = big / UNITS
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)

    def box(x0, y0, x1, y1):
        # PIL's boxes include their last pixel
        return (x0 * k, y0 * k, x1 * k - 1, y1 * k - 1)

    for shape in SHAPES:
        kind = shape[0]
        if kind == "rrect":
            (x0, y0, x1, y1), r, colour = shape[1:]
            draw.rounded_rectangle(box(x0, y0, x1, y1), radius=r * k, fill=colour)
        elif kind == "rect":
            (x0, y0, x1, y1), colour = shape[1:]
            draw.rectangle(box(x0, y0, x1, y1), fill=colour)
        elif kind == "circle":
            (cx, cy), r, colour = shape[1:]
            draw.ellipse(box(cx - r, cy - r, cx + r, cy + r), fill=colour)
        elif kind == "arc":
            (cx, cy), r, w, colour = shape[1:]
            outer = r + w
            draw.arc(box(cx - outer, cy - outer, cx + outer, cy + outer), 180, 360, fill=colour, width=round(w * k))
    return image.resize((size, size), Image.LANCZOS)


def main():
    with open(os.path.join(OUT, "veiltext.svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    for size in SIZES:
        folder = os.path.join(OUT, "hicolor", f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        png(size).save(os.path.join(folder, "veiltext.png"), optimize=True)


if __name__ == "__main__":
    main()
