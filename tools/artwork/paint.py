# Drawing helpers for the artwork generator: a 4x supersampled RGBA canvas, masks, gradients and text.
import math
from functools import lru_cache

from PIL import Image, ImageChops, ImageDraw, ImageFont

FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SS = 4  # supersampling factor for shapes

# The palette: one dark theme around the program's own colour RGB(66, 69, 66).
BG = (66, 69, 66)
BG_TITLE = (44, 47, 44)
BG_BAND = (52, 55, 52)
EDGE_DARK = (24, 26, 24)
EDGE_LIGHT = (98, 103, 98)
GROOVE = (30, 32, 30)
TEXT = (232, 235, 232)
TEXT_MUTED = (160, 166, 160)
TEXT_DIM = (120, 126, 120)
TEXT_DARK = (52, 56, 52)
ACCENT = (255, 140, 40)
ACCENT_HI = (255, 176, 92)
ACCENT_LO = (222, 98, 18)
RED = (226, 70, 54)
GREEN = (112, 204, 122)
PLATE_TOP = (232, 235, 232)
PLATE_BOTTOM = (206, 211, 206)
READOUT = (18, 20, 18)
DIGIT = (255, 180, 72)
MAGENTA = (255, 0, 255)


def rgba(c, a=255):
    return c if len(c) == 4 else (c[0], c[1], c[2], a)


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def vgradient(w, h, c1, c2):
    """An RGBA image w x h running from c1 (top row) to c2 (bottom row)."""
    g = Image.linear_gradient("L").resize((1, max(h, 1)), Image.BILINEAR)
    bands = []
    for i in range(4):
        a = rgba(c1)[i]
        b = rgba(c2)[i]
        bands.append(g.point([int(round(a + (b - a) * v / 255.0)) for v in range(256)]))
    return Image.merge("RGBA", bands).resize((max(w, 1), max(h, 1)), Image.NEAREST)


def rgradient(size, c_centre, c_edge):
    """A square RGBA image with a radial gradient from the centre to the inscribed circle."""
    g = Image.radial_gradient("L").resize((size, size), Image.BILINEAR)
    bands = []
    for i in range(4):
        a = rgba(c_centre)[i]
        b = rgba(c_edge)[i]
        bands.append(g.point([int(round(a + (b - a) * min(v, 128) / 128.0)) for v in range(256)]))
    return Image.merge("RGBA", bands)


class Canvas:
    """Draws in picture pixels (continuous coordinates: pixel i covers [i, i+1]) on a surface SS times larger."""

    def __init__(self, w, h, fill=(0, 0, 0, 0), background=None):
        self.w, self.h, self.s = w, h, SS
        if background is not None:
            self.im = background.convert("RGBA").resize((w * SS, h * SS), Image.NEAREST)
        else:
            self.im = Image.new("RGBA", (w * SS, h * SS), rgba(fill))

    # Masks -----------------------------------------------------------------------------------------
    def mask(self):
        return Image.new("L", self.im.size, 0)

    def _b(self, x0, y0, x1, y1):
        s = self.s
        return [x0 * s, y0 * s, x1 * s - 1, y1 * s - 1]

    def m_rect(self, x0, y0, x1, y1, r=0):
        m = self.mask()
        d = ImageDraw.Draw(m)
        if r > 0:
            d.rounded_rectangle(self._b(x0, y0, x1, y1), radius=r * self.s, fill=255)
        else:
            d.rectangle(self._b(x0, y0, x1, y1), fill=255)
        return m

    def m_circle(self, cx, cy, r):
        m = self.mask()
        ImageDraw.Draw(m).ellipse(self._b(cx - r, cy - r, cx + r, cy + r), fill=255)
        return m

    def m_ring(self, cx, cy, r_out, r_in):
        return ImageChops.subtract(self.m_circle(cx, cy, r_out), self.m_circle(cx, cy, r_in))

    def m_poly(self, pts):
        m = self.mask()
        s = self.s
        ImageDraw.Draw(m).polygon([(x * s, y * s) for x, y in pts], fill=255)
        return m

    def m_polys(self, polys):
        m = self.mask()
        s = self.s
        d = ImageDraw.Draw(m)
        for pts in polys:
            d.polygon([(x * s, y * s) for x, y in pts], fill=255)
        return m

    def m_line(self, pts, width, round_caps=False):
        m = self.mask()
        s = self.s
        d = ImageDraw.Draw(m)
        d.line([(x * s, y * s) for x, y in pts], fill=255, width=max(1, int(round(width * s))), joint="curve")
        if round_caps:
            r = width * s / 2.0
            for x, y in (pts[0], pts[-1]):
                d.ellipse([x * s - r, y * s - r, x * s + r, y * s + r], fill=255)
        return m

    def m_arc(self, cx, cy, r, a0, a1, width):
        """Arc band between screen angles a0 and a1 (degrees, PIL convention: 0 = right, clockwise)."""
        m = self.mask()
        s = self.s
        ImageDraw.Draw(m).arc(self._b(cx - r, cy - r, cx + r, cy + r), a0, a1, fill=255, width=int(round(width * s)))
        return m

    # Painting --------------------------------------------------------------------------------------
    def fill(self, mask, paint, opacity=1.0, box=None):
        """Composite paint through mask. paint: a colour, or ('v', c1, c2[, y0, y1]) vertical gradient, or
        ('r', c_centre, c_edge, cx, cy, r) radial gradient; gradient coordinates in picture pixels."""
        bbox = mask.getbbox()
        if bbox is None:
            return
        x0, y0, x1, y1 = bbox
        w, h = x1 - x0, y1 - y0
        if isinstance(paint, tuple) and isinstance(paint[0], str):
            kind = paint[0]
            if kind == "v":
                gy0 = paint[3] * self.s if len(paint) > 3 else y0
                gy1 = paint[4] * self.s if len(paint) > 4 else y1
                c1, c2 = rgba(paint[1]), rgba(paint[2])
                span = max(gy1 - gy0 - 1, 1)
                rows = []
                for yy in range(h):
                    t = min(max((y0 + yy - gy0) / span, 0.0), 1.0)
                    rows.append(tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2)))
                col = Image.new("RGBA", (1, h))
                col.putdata(rows)
                layer = col.resize((w, h), Image.NEAREST)
            elif kind == "r":
                _, cc, ce, cx, cy, r = paint
                size = int(round(2 * r * self.s))
                rad = rgradient(size, cc, ce)
                layer = Image.new("RGBA", (w, h), rgba(ce))
                layer.paste(rad, (int(round((cx - r) * self.s)) - x0, int(round((cy - r) * self.s)) - y0))
            else:
                raise ValueError(kind)
        else:
            layer = Image.new("RGBA", (w, h), rgba(paint))
        m = mask.crop(bbox)
        a = ImageChops.multiply(layer.getchannel("A"), m)
        if opacity < 1.0:
            a = a.point([int(v * opacity) for v in range(256)])
        layer.putalpha(a)
        self.im.alpha_composite(layer, dest=(x0, y0))

    def finish(self, mode="RGBA"):
        small = self.im.convert("RGBa").resize((self.w, self.h), Image.BOX).convert("RGBA")
        return small.convert(mode) if mode != "RGBA" else small


# Text ----------------------------------------------------------------------------------------------
@lru_cache(maxsize=None)
def font(size):
    return ImageFont.truetype(FONT_PATH, size, index=0)


def text(img, xy, s, size, fill, anchor="la", stroke=0):
    """Draws text at 1x (the font's own anti-aliasing is crisper than a reduced 4x rendering)."""
    d = ImageDraw.Draw(img)
    d.text(xy, s, font=font(size), fill=rgba(fill) if img.mode == "RGBA" else fill, anchor=anchor,
           stroke_width=stroke, stroke_fill=rgba(fill) if img.mode == "RGBA" else fill)


def text_width(s, size):
    return font(size).getlength(s)


def text_embossed(img, xy, s, size, fill, shadow, anchor="la"):
    """Text with a one-pixel shadow below it, for captions on gradients."""
    text(img, (xy[0], xy[1] + 1), s, size, shadow, anchor)
    text(img, xy, s, size, fill, anchor)


# Geometry of the dials -------------------------------------------------------------------------------
def dial_point(cx, cy, r, a):
    """Point at radius r in the direction of needle angle a (0 = left, 90 = up, clockwise on screen)."""
    rad = math.radians(a)
    return cx - r * math.cos(rad), cy - r * math.sin(rad)


def tick_poly(cx, cy, r_in, r_out, a, width):
    """A radial tick as a quadrilateral (crisper than a thick line when reduced)."""
    x0, y0 = dial_point(cx, cy, r_in, a)
    x1, y1 = dial_point(cx, cy, r_out, a)
    rad = math.radians(a)
    nx, ny = -math.sin(rad) * width / 2.0, math.cos(rad) * width / 2.0
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]
