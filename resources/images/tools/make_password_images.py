#!/usr/bin/python3
"""Draws the password images of the application into resources/images/:

  PasswordButton_1.png … PasswordButton_5.png  the main screen's password button by strength
  BlankButton.png                              the same button without a session password
  PM_0.png … PM_5.png                          the password screen's strength meter

and the dark style's variants beside them (PasswordButton_1-dark.png …, PM_0-dark.png …): a light
key, which stands out on a dark screen as the dark one does on a light screen, and empty meter
segments of a dim grey in place of the light grey that glares on a dark screen.

Run with Debian's python3 (python3-pil):  /usr/bin/python3 resources/images/tools/make_password_images.py
Every picture is drawn at twice the size it is stored at and scaled down, which smooths its edges;
the files hold twice the logical size, for sharp drawing on high-density screens.
"""

from pathlib import Path

from PIL import Image, ImageDraw

OUT = Path(__file__).resolve().parent.parent
SUPER = 2  # drawing scale over the stored size

# One colour per strength level 1 … 5, from weak to strong.
LEVELS = {
    1: (229, 57, 53),
    2: (251, 140, 0),
    3: (240, 180, 20),
    4: (124, 179, 66),
    5: (46, 158, 68),
}
EMPTY = (208, 208, 214)
KEY = (74, 74, 80)
KEY_BLANK = (160, 160, 168)
# The dark style's: the key as light on a dark screen as KEY is dark on a light one.
EMPTY_DARK = (84, 84, 90)
KEY_DARK = (206, 206, 212)


def canvas(width, height):
    image = Image.new("RGBA", (width * SUPER, height * SUPER), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def finish(image, width, height, name):
    image.resize((width, height), Image.LANCZOS).save(OUT / name, optimize=True)


def segments(draw, left, top, width, height, gap, filled, colour, empty=EMPTY):
    """Five rounded segments across width; the first `filled` in colour, the rest empty."""
    s = SUPER
    seg = (width - 4 * gap) / 5
    for i in range(5):
        x0 = left + i * (seg + gap)
        box = [x0 * s, top * s, (x0 + seg) * s - 1, (top + height) * s - 1]
        draw.rounded_rectangle(box, radius=height * s / 2, fill=colour if i < filled else empty)


def key(draw, colour, cx, cy, scale):
    """A key lying to the right: a round bow with a hole, a shaft and two teeth."""
    s = SUPER * scale
    bow = 9 * s
    draw.ellipse([cx - 20 * s - bow, cy - bow, cx - 20 * s + bow, cy + bow], fill=colour)
    hole = 3.6 * s
    hx = cx - 23 * s
    draw.ellipse([hx - hole, cy - hole, hx + hole, cy + hole], fill=(0, 0, 0, 0))
    draw.rectangle([cx - 13 * s, cy - 2.6 * s, cx + 22 * s, cy + 2.6 * s], fill=colour)
    draw.rectangle([cx + 10 * s, cy + 2 * s, cx + 14 * s, cy + 9 * s], fill=colour)
    draw.rectangle([cx + 17 * s, cy + 2 * s, cx + 22 * s, cy + 7 * s], fill=colour)


def password_button(level, dark=False):
    width, height = 88, 80
    image, draw = canvas(width, height)
    if level is None:
        key(draw, KEY_BLANK, width / 2 * SUPER, 40 * SUPER, 1.0)
        finish(image, width, height, "BlankButton.png")
        return
    key(draw, KEY_DARK if dark else KEY, width / 2 * SUPER, 34 * SUPER, 1.0)
    segments(draw, 14, 60, 60, 8, 3, level, LEVELS[level], EMPTY_DARK if dark else EMPTY)
    finish(image, width, height, f"PasswordButton_{level}{'-dark' if dark else ''}.png")


def meter(weight, dark=False):
    width, height = 550, 24
    empty = EMPTY_DARK if dark else EMPTY
    image, draw = canvas(width, height)
    segments(draw, 0, 0, width, height, 10, weight, LEVELS.get(weight, empty), empty)
    finish(image, width, height, f"PM_{weight}{'-dark' if dark else ''}.png")


def main():
    for dark in (False, True):
        for level in range(1, 6):
            password_button(level, dark)
        for weight in range(0, 6):
            meter(weight, dark)
    password_button(None)


if __name__ == "__main__":
    main()
