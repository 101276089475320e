#!/usr/bin/python3
"""Writes the tiny pictures the skinned-control tests compile into their program or load from files.

Run from anywhere: /usr/bin/python3 tests/skin/data/make_data.py. The output is committed; the colours are the ones
tests/skin/SkinTestSupport.h names.
"""
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def solid(size, colour):
    return Image.new("RGB", size, colour)


def save_bmp(name, image):
    image.save(os.path.join(HERE, name), format="BMP")


def digit_colour(d):
    return (255, 20 * d, 0)


POINT_COLOUR = (0, 255, 0)


def main():
    # Digit pictures: ids 165, 155..163 are the large digits 0..9 and 164 the point; 179..188 and 189 the small.
    large_ids = [165, 155, 156, 157, 158, 159, 160, 161, 162, 163]
    for d, i in enumerate(large_ids):
        save_bmp("bmp%d.bmp" % i, solid((13, 29), digit_colour(d)))
    save_bmp("bmp164.bmp", solid((13, 29), POINT_COLOUR))
    for d in range(10):
        save_bmp("bmp%d.bmp" % (179 + d), solid((8, 8), digit_colour(d)))
    save_bmp("bmp189.bmp", solid((8, 8), POINT_COLOUR))

    # Check-box faces: unchecked 140, checked 139, disabled 138.
    save_bmp("bmp140.bmp", solid((20, 20), (200, 0, 0)))
    save_bmp("bmp139.bmp", solid((20, 20), (0, 160, 0)))
    save_bmp("bmp138.bmp", solid((20, 20), (128, 128, 128)))

    # Push-button faces 300 (first) and 301 (second); 302 has a 10 x 8 top-left block in another colour.
    save_bmp("bmp300.bmp", solid((30, 20), (10, 20, 200)))
    save_bmp("bmp301.bmp", solid((30, 20), (200, 200, 10)))
    quad = solid((40, 30), (90, 10, 90))
    quad.paste(solid((10, 8), (1, 120, 240)), (0, 0))
    save_bmp("bmp302.bmp", quad)

    # PNG resource 400 (5 x 4, half-transparent bottom row) and BITMAP resource 401 (6 x 3) for the loader.
    png = Image.new("RGBA", (5, 4), (30, 60, 90, 255))
    for x in range(5):
        png.putpixel((x, 3), (250, 0, 0, 128))
    png.save(os.path.join(HERE, "png400.png"), format="PNG")
    save_bmp("bmp401.bmp", solid((6, 3), (12, 34, 56)))
    # A "PNG" resource whose bytes are no picture at all.
    with open(os.path.join(HERE, "not_a_picture.png"), "wb") as f:
        f.write(b"\x89PNG but nothing after the signature is a picture\r\n")

    # A three-frame animation: red, green, blue, 8 x 6 pixels.
    frames = [solid((8, 6), c).convert("P", palette=Image.ADAPTIVE) for c in
              [(255, 0, 0), (0, 255, 0), (0, 0, 255)]]
    frames[0].save(os.path.join(HERE, "three_frames.gif"), save_all=True, append_images=frames[1:],
                   duration=500, loop=0, disposal=1)
    solid((7, 5), (0, 0, 255)).save(os.path.join(HERE, "one_frame.gif"))


if __name__ == "__main__":
    main()
