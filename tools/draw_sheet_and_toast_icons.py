#!/usr/bin/python3
"""Draws the toast icons and the steganography menu's button icons into resources/images/.

    /usr/bin/python3 tools/draw_sheet_and_toast_icons.py

Cancel.png, Info.png, Info-Red.png: 20 x 20, a filled disc with a white mark, in the manner of OK.png
(toasts show them unscaled). SteganogramImport.png, SteganogramExport.png: 28 x 28, a framed
landscape picture with an arrow going into it (reading a steganogram) or out of it (making one);
the action sheet's buttons stretch them over 28 x 28. Everything is drawn at 8 times the size and
reduced with a Lanczos filter, which gives smooth edges without any font or outside artwork.
Needs python3-pil (Debian's, hence /usr/bin/python3).
"""

import os

from PIL import Image, ImageDraw

SCALE = 8
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "images")


def canvas(size):
    return Image.new("RGBA", (size * SCALE, size * SCALE), (0, 0, 0, 0))


def save(image, size, name):
    image.resize((size, size), Image.LANCZOS).save(os.path.join(OUT, name), optimize=True)


def s(value):
    """A coordinate of the small picture on the big canvas."""
    return value * SCALE


def disc(colour):
    image = canvas(20)
    d = ImageDraw.Draw(image)
    d.ellipse((s(0.5), s(0.5), s(19.5), s(19.5)), fill=colour)
    return image, d


def cancel_icon():
    image, d = disc((220, 62, 52, 255))
    w = int(s(2.4))
    for a, b in (((6.2, 6.2), (13.8, 13.8)), ((13.8, 6.2), (6.2, 13.8))):
        d.line((s(a[0]), s(a[1]), s(b[0]), s(b[1])), fill="white", width=w)
        for x, y in (a, b):  # round caps
            r = w / 2
            d.ellipse((s(x) - r, s(y) - r, s(x) + r, s(y) + r), fill="white")
    save(image, 20, "Cancel.png")


def info_icon(colour, name):
    image, d = disc(colour)
    d.ellipse((s(8.6), s(4.2), s(11.4), s(7.0)), fill="white")  # the dot
    d.rounded_rectangle((s(8.75), s(8.4), s(11.25), s(15.8)), radius=s(1.0), fill="white")  # the stem
    save(image, 20, name)


def picture(d, left, top, right, bottom, frame, sky, hill, sun):
    """A framed landscape: sky, a sun and two hills."""
    d.rounded_rectangle((s(left), s(top), s(right), s(bottom)), radius=s(2.0), fill=frame)
    inset = 1.6
    il, it, ir, ib = left + inset, top + inset, right - inset, bottom - inset
    d.rounded_rectangle((s(il), s(it), s(ir), s(ib)), radius=s(1.0), fill=sky)
    d.ellipse((s(ir - 5.5), s(it + 1.5), s(ir - 2.0), s(it + 5.0)), fill=sun)
    width = ir - il
    d.polygon([(s(il), s(ib)), (s(il), s(ib - 3.5)), (s(il + width * 0.35), s(ib - 7.5)),
               (s(il + width * 0.7), s(ib - 2.5)), (s(il + width * 0.7), s(ib))], fill=hill)
    d.polygon([(s(il + width * 0.45), s(ib)), (s(il + width * 0.78), s(ib - 5.0)), (s(ir), s(ib - 2.0)),
               (s(ir), s(ib))], fill=tuple(max(0, c - 30) for c in hill[:3]) + (255,))


def arrow(d, x, top, bottom, pointing_down, colour):
    """A vertical arrow with a white outline, so it reads over the picture."""
    shaft = 1.5
    head = 4.0
    head_len = 4.0
    for grow, fill in ((1.3, "white"), (0.0, colour)):
        if pointing_down:
            tip, base = bottom + grow, bottom - head_len
            start = top - grow
        else:
            tip, base = top - grow, top + head_len
            start = bottom + grow
        lo, hi = min(start, base), max(start, base)
        d.rectangle((s(x - shaft - grow), s(lo), s(x + shaft + grow), s(hi)), fill=fill)
        d.polygon([(s(x - head - grow * 1.4), s(base)), (s(x + head + grow * 1.4), s(base)), (s(x), s(tip))],
                  fill=fill)


def steganogram_icon(name, arrow_in):
    image = canvas(28)
    d = ImageDraw.Draw(image)
    frame = (52, 106, 170, 255)
    picture(d, 2.0, 6.0, 22.0, 24.0, frame, (178, 216, 245, 255), (84, 170, 96, 255), (250, 196, 60, 255))
    accent = (46, 160, 90, 255) if arrow_in else (231, 112, 40, 255)
    if arrow_in:
        # Reading: the hidden message comes down into the picture.
        arrow(d, 21.5, 1.5, 15.0, True, accent)
    else:
        # Making: the message goes up out of the picture.
        arrow(d, 21.5, 1.5, 15.0, False, accent)
    save(image, 28, name)


def main():
    cancel_icon()
    info_icon((52, 130, 219, 255), "Info.png")
    info_icon((214, 48, 49, 255), "Info-Red.png")
    steganogram_icon("SteganogramImport.png", True)
    steganogram_icon("SteganogramExport.png", False)


if __name__ == "__main__":
    main()
