# Every picture of the program: skins, buttons, needles, sliders, fans, digits, the icon and the splash animation.
import math
from functools import lru_cache

from PIL import Image, ImageDraw

from paint import (ACCENT, ACCENT_HI, ACCENT_LO, BG, BG_BAND, BG_TITLE, DIGIT, EDGE_DARK, EDGE_LIGHT, GREEN,
                   GROOVE, MAGENTA, PLATE_BOTTOM, PLATE_TOP, READOUT, RED, TEXT, TEXT_DARK, TEXT_DIM,
                   TEXT_MUTED, Canvas, dial_point, mix, rgba, text, text_embossed, text_width, tick_poly,
                   vgradient)

PAGE_W, PAGE_H = 558, 279
PAGE_TOP = (70, 73, 70)
PAGE_BOTTOM = (58, 61, 58)
MAIN_W, MAIN_H = 558, 374
PAGE_Y = 64  # pages sit at 0, 64 in the main window

# ---------------------------------------------------------------------------------------------------
# Layout of the pages, in page pixels (x, y, w, h), as the pages place their controls.
ONEKEY_CORE = (150, 18, 240, 240)
ONEKEY_BASE = (404, 8, 140, 140)
ONEKEY_SLIDER = (69, 27, 14, 240)
ADV_CORE = (173, 30, 222, 222)
ADV_BASE = (399, 6, 150, 150)
ADV_SLIDERS = [(31, 83, 14, 162), (88, 83, 14, 162), (141, 83, 14, 162)]
ADV_LABELS = [(18, 52, 46, 21), (80, 52, 31, 21), (132, 52, 31, 21)]
ADV_COMBO = (147, 6, 102, 14)
INFO_TEXTS = [(418, 190, 123, 21), (440, 215, 100, 21), (440, 240, 100, 21)]
LOCK = (20, 10, 20, 19)
SMART_FAN1 = (212, 5, 190, 190)
SMART_FAN2 = (404, 120, 138, 140)
SMART_METERS = [(72, 36, 16, 128), (126, 36, 16, 128), (179, 36, 16, 128)]
SMART_TEMPS = [(63, 10, 31, 20), (118, 10, 31, 20), (172, 10, 31, 20)]
SMART_VOLTS = [(29, 212, 35, 20), (111, 212, 35, 20), (194, 212, 35, 20)]
SMART_FAN_TEXTS = [(415, 45, 110, 20), (282, 238, 110, 20)]
THUMB_H = 15

# Digit styles: (first cell x, y inside the gauge, advance, cell height, digit width, digit height).
DIGIT_STYLES = {0: (74, 184, 14, 29, 13, 29), 1: (45, 98, 9, 16, 8, 8), 3: (69, 169, 14, 29, 13, 29),
                4: (49, 100, 9, 16, 8, 8)}

# Dial scales: needle angle = 90 + (value - top) x degrees per unit.
SCALE_GHZ = dict(top=3.5, deg=57.0, lo=1.0, hi=5.5, minor=0.1, medium=0.5, major=1.0,
                 labels=[1, 2, 3, 4, 5], red_from=4.5, caption="主频 GHz")
SCALE_BASE = dict(top=160.0, deg=2.85, lo=110.0, hi=200.0, minor=2.0, medium=10.0, major=20.0,
                  labels=[120, 140, 160, 180, 200], red_from=180.0, caption="外频 MHz")
SCALE_BASE_HIGH = dict(top=350.0, deg=0.57, lo=100.0, hi=550.0, minor=10.0, medium=50.0, major=100.0,
                       labels=[150, 250, 350, 450, 550], red_from=450.0, caption="外频 MHz")

ONEKEY_STOPS = [(0, "默认"), (33, "+5%"), (54, "+10%"), (79, "+15%"), (100, "+20%")]


def needle_angle(scale, v):
    return 90.0 + (v - scale["top"]) * scale["deg"]


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def thumb_centre_y(rect, value):
    """Page y of the middle of a slider thumb at value (the thumb hangs below the level line, clamped)."""
    x, y, w, h = rect
    level = h * value // 100
    top = min(h - level, h - THUMB_H)
    return y + top + THUMB_H / 2.0


def readout_cells(gauge_rect, style, first_cell=0):
    """Bounding box (x0, y0, x1, y1) of the readout cells that the digit style draws, page pixels."""
    gx, gy = gauge_rect[0], gauge_rect[1]
    dx, dy, adv, cell_h, dw, dh = DIGIT_STYLES[style]
    x0 = gx + dx + first_cell * adv
    x1 = gx + dx + 7 * adv - 1
    return x0, gy + dy, x1, gy + dy + dh


# ---------------------------------------------------------------------------------------------------
# Shared pieces.
def page_base():
    img = vgradient(PAGE_W, PAGE_H, PAGE_TOP, PAGE_BOTTOM)
    d = ImageDraw.Draw(img)
    d.line([(0, 0), (0, PAGE_H - 1)], fill=rgba(EDGE_DARK))
    d.line([(PAGE_W - 1, 0), (PAGE_W - 1, PAGE_H - 1)], fill=rgba(EDGE_DARK))
    return img


def plate(c, x0, y0, x1, y1, r=4):
    """A light plate for texts that the program draws in grey: dark rim, light body."""
    c.fill(c.m_rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, r + 1), (30, 32, 30), 0.8)
    c.fill(c.m_rect(x0, y0, x1, y1, r), ("v", PLATE_TOP, PLATE_BOTTOM))
    c.fill(c.m_rect(x0, y0, x1, y0 + 1, 0), (255, 255, 255), 0.35)


def groove(c, x0, y0, x1, y1, r):
    """A recessed track: darker rim at the top, light lip at the bottom."""
    c.fill(c.m_rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, r + 1), ("v", (34, 36, 34), (104, 109, 104)))
    c.fill(c.m_rect(x0, y0, x1, y1, r), ("v", (16, 17, 16), GROOVE))


def dial_shapes(c, rect, scale, style, first_cell):
    cx, cy = rect[0] + rect[2] / 2.0, rect[1] + rect[3] / 2.0
    R = rect[2] / 2.0
    big = R > 100
    rb = R - 1
    rf = rb - 4
    t_out = rf - 5
    lengths = (5, 8, 12) if big else (3, 5, 7)
    # shadow, bezel, face
    c.fill(c.m_circle(cx, cy + 1.5, rb + 1.5), (0, 0, 0), 0.45)
    c.fill(c.m_circle(cx, cy, rb), ("v", (134, 140, 134), (36, 38, 36), cy - rb, cy + rb))
    c.fill(c.m_circle(cx, cy, rb - 1.5), ("v", (28, 30, 28), (96, 101, 96), cy - rb, cy + rb))
    c.fill(c.m_circle(cx, cy, rf), ("r", (50, 53, 50), (24, 26, 24), cx, cy, rf))
    # a faint sheen on the upper half of the face
    sheen = c.m_circle(cx, cy - rf * 0.35, rf * 0.85)
    from PIL import ImageChops
    sheen = ImageChops.multiply(sheen, c.m_circle(cx, cy, rf - 1))
    c.fill(sheen, ("v", (255, 255, 255), (255, 255, 255, 0), cy - rf, cy + rf * 0.4), 0.05)
    # the scale: a thin arc, the red zone, the ticks
    a_lo, a_hi = needle_angle(scale, scale["lo"]), needle_angle(scale, scale["hi"])
    a_red = needle_angle(scale, scale["red_from"])
    c.fill(c.m_arc(cx, cy, t_out + 0.5, a_lo + 180, a_hi + 180, 1.0), (150, 156, 150), 0.7)
    c.fill(c.m_arc(cx, cy, t_out + 0.5, a_red + 180, a_hi + 180, 3.0 if big else 2.0), RED, 0.9)
    n = int(round((scale["hi"] - scale["lo"]) / scale["minor"]))
    polys = {"minor": [], "medium": [], "major": [], "minor_red": [], "medium_red": [], "major_red": []}

    def multiple(v, step):
        q = v / step
        return abs(q - round(q)) < 1e-6

    for i in range(n + 1):
        v = scale["lo"] + i * scale["minor"]
        a = needle_angle(scale, v)
        if any(abs(v - lab) < 1e-6 for lab in scale["labels"]):
            kind, ln, wd = "major", lengths[2], 2.4 if big else 1.6
        elif multiple(v, scale["medium"]):
            kind, ln, wd = "medium", lengths[1], 1.6 if big else 1.2
        else:
            kind, ln, wd = "minor", lengths[0], 1.0 if big else 0.9
        if v >= scale["red_from"] - 1e-6:
            kind += "_red"
        polys[kind].append(tick_poly(cx, cy, t_out - ln, t_out, a, wd))
    c.fill(c.m_polys(polys["minor"]), (150, 156, 150))
    c.fill(c.m_polys(polys["medium"]), (200, 205, 200))
    c.fill(c.m_polys(polys["major"]), TEXT)
    c.fill(c.m_polys(polys["minor_red"]), (236, 120, 104))
    c.fill(c.m_polys(polys["medium_red"]), (250, 140, 120))
    c.fill(c.m_polys(polys["major_red"]), (255, 150, 130))
    # a dark well under the needle's hub
    c.fill(c.m_circle(cx, cy, 15 if big else 9), (10, 11, 10), 0.5)
    c.fill(c.m_ring(cx, cy, 15 if big else 9, 13.5 if big else 8), (120, 126, 120), 0.35)
    # the readout window: flat readout colour under every digit cell
    x0, y0, x1, y1 = readout_cells(rect, style, first_cell)
    pad = 3 if big else 2
    c.fill(c.m_rect(x0 - pad, y0 - pad, x1 + pad, y1 + pad, 4 if big else 3),
           ("v", (8, 9, 8), (92, 97, 92), y0 - pad, y1 + pad))
    c.fill(c.m_rect(x0 - pad + 1, y0 - pad + 1, x1 + pad - 1, y1 + pad - 1, 3 if big else 2), READOUT)


def dial_text(img, rect, scale, style, first_cell):
    cx, cy = rect[0] + rect[2] / 2.0, rect[1] + rect[3] / 2.0
    R = rect[2] / 2.0
    big = R > 100
    r_label = (R - 1 - 4 - 5) - (25 if big else 16)
    size = 15 if big else 10
    for v in scale["labels"]:
        a = needle_angle(scale, v)
        x, y = dial_point(cx, cy, r_label, a)
        col = (255, 160, 140) if v >= scale["red_from"] else TEXT
        text(img, (round(x), round(y)), "%g" % v, size, col, "mm")
    x0, y0, x1, y1 = readout_cells(rect, style, first_cell)
    mid = (x0 + x1) / 2.0
    if big:
        text(img, (round(mid), y0 - 12), scale["caption"], 11, TEXT_MUTED, "mm")
    else:
        text(img, (round(mid), y1 + 10), scale["caption"], 9, TEXT_MUTED, "mm")


def info_card_shapes(c, x0):
    plate(c, x0, 186, 548, 266, 6)
    for y in (213, 238):
        c.fill(c.m_rect(x0 + 6, y, 542, y + 1), (150, 156, 150), 0.6)


def info_card_text(img, x0):
    for (x, y, w, h), label in zip(INFO_TEXTS, ("型号", "默认外频", "默认主频")):
        text(img, (x0 + 7, y + h // 2), label, 11, TEXT_DARK, "lm")


def slider_groove(c, rect, fill_x, fill_w):
    x, y, w, h = rect
    groove(c, x + fill_x - 1, y - 1, x + fill_x + fill_w + 1, y + h + 1, (fill_w + 2) / 2.0)


def slider_ticks(c, rect, values, left=True, right=True, length=6):
    x, y, w, h = rect
    polys = []
    for v in values:
        ty = thumb_centre_y(rect, v)
        if left:
            polys.append([(x - 3 - length, ty - 0.7), (x - 3, ty - 0.7), (x - 3, ty + 0.7), (x - 3 - length, ty + 0.7)])
        if right:
            polys.append([(x + w + 3, ty - 0.7), (x + w + 3 + length, ty - 0.7), (x + w + 3 + length, ty + 0.7),
                          (x + w + 3, ty + 0.7)])
    c.fill(c.m_polys(polys), (170, 176, 170))


def vertical_text(img, cx, cy, s, size, fill):
    step = size + 3
    y = cy - step * (len(s) - 1) / 2.0
    for ch in s:
        text(img, (cx, round(y)), ch, size, fill, "mm")
        y += step


# ---------------------------------------------------------------------------------------------------
# Page skins.
@lru_cache(maxsize=None)
def onekey_skin(locked, high):
    scale = SCALE_BASE_HIGH if high else SCALE_BASE
    c = Canvas(PAGE_W, PAGE_H, background=page_base())
    # level slider: groove, stop marks
    slider_groove(c, ONEKEY_SLIDER, 2, 9)
    slider_ticks(c, ONEKEY_SLIDER, [v for v, _ in ONEKEY_STOPS])
    dial_shapes(c, ONEKEY_CORE, SCALE_GHZ, 0, 2)
    dial_shapes(c, ONEKEY_BASE, scale, 1, 0)
    info_card_shapes(c, 384)
    img = c.finish()
    for v, label in ONEKEY_STOPS:
        ty = thumb_centre_y(ONEKEY_SLIDER, v)
        text(img, (98, round(ty)), label, 11, TEXT if v else TEXT_MUTED, "lm")
    vertical_text(img, 40, 147, "超频档位", 12, TEXT_DIM)
    if locked:
        text(img, (46, 19), "点击锁图标解锁超频", 11, (236, 170, 90), "lm")
    else:
        text(img, (46, 19), "超频已解锁", 11, GREEN, "lm")
    dial_text(img, ONEKEY_CORE, SCALE_GHZ, 0, 2)
    dial_text(img, ONEKEY_BASE, scale, 1, 0)
    info_card_text(img, 384)
    return img.convert("RGB")


ADV_STOPS = [0, 25, 50, 75, 100]
ADV_CAPTIONS = ["外频", "核心电压", "内存电压"]


@lru_cache(maxsize=None)
def advanced_skin(high):
    scale = SCALE_BASE_HIGH if high else SCALE_BASE
    c = Canvas(PAGE_W, PAGE_H, background=page_base())
    for rect, lab in zip(ADV_SLIDERS, ADV_LABELS):
        slider_groove(c, rect, 4, 6)
        slider_ticks(c, rect, ADV_STOPS, length=4)
        x, y, w, h = lab
        plate(c, x - 3, y, x + w + 3, y + h, 4)
    dial_shapes(c, ADV_CORE, SCALE_GHZ, 3, 2)
    dial_shapes(c, ADV_BASE, scale, 4, 0)
    info_card_shapes(c, 388)
    img = c.finish()
    for rect, cap in zip(ADV_SLIDERS, ADV_CAPTIONS):
        x, y, w, h = rect
        text(img, (x + w // 2, y + h + 14), cap, 11, TEXT_MUTED, "mm")
    text(img, (ADV_COMBO[0] - 6, ADV_COMBO[1] + ADV_COMBO[3] // 2), "档位记录", 11, TEXT_MUTED, "rm")
    dial_text(img, ADV_CORE, SCALE_GHZ, 3, 2)
    dial_text(img, ADV_BASE, scale, 4, 0)
    info_card_text(img, 388)
    return img.convert("RGB")


def fan_housing(c, rect, r_open):
    x, y, w, h = rect
    cx, cy = x + w / 2.0, y + h / 2.0
    side = min(w, h) - 2
    x0, y0 = cx - side / 2.0, cy - side / 2.0
    c.fill(c.m_rect(x0 - 1, y0, x0 + side + 1, y0 + side + 2, 14), (0, 0, 0), 0.4)
    c.fill(c.m_rect(x0, y0, x0 + side, y0 + side, 12), ("v", (88, 93, 88), (46, 49, 46), y0, y0 + side))
    c.fill(c.m_rect(x0 + 1, y0 + 1, x0 + side - 1, y0 + side - 1, 11), ("v", (70, 74, 70), (52, 55, 52), y0, y0 + side))
    # screw holes in the corners
    for sx in (x0 + 9, x0 + side - 9):
        for sy in (y0 + 9, y0 + side - 9):
            c.fill(c.m_circle(sx, sy + 0.6, 4), (120, 126, 120), 0.6)
            c.fill(c.m_circle(sx, sy, 4), (22, 24, 22))
    # the opening: a bevelled ring and a dark well
    c.fill(c.m_circle(cx, cy, r_open + 2), ("v", (30, 32, 30), (110, 116, 110), cy - r_open, cy + r_open))
    c.fill(c.m_circle(cx, cy, r_open), ("r", (40, 43, 40), (16, 17, 16), cx, cy, r_open))
    # the motor struts behind the rotor
    polys = []
    for k in range(3):
        a = math.radians(90 + k * 120 + 30)
        polys.append(tick_poly(cx, cy, 0, r_open, 90 + k * 120 + 30, 3))
    c.fill(c.m_polys(polys), (52, 55, 52))


SMART_METER_CAPTIONS = ["处理器", "温度 2", "温度 3"]
SMART_VOLT_CAPTIONS = ["核心电压", "内存电压", "处理器电压"]


@lru_cache(maxsize=None)
def smart_skin():
    c = Canvas(PAGE_W, PAGE_H, background=page_base())
    fan_housing(c, SMART_FAN1, 89)
    fan_housing(c, SMART_FAN2, 65)
    # thermometers: tube, bulb, scale ticks every 10 degrees
    for rect in SMART_METERS:
        x, y, w, h = rect
        groove(c, x + 1, y - 2, x + 13, y + h + 4, 6)
        c.fill(c.m_circle(x + 7, y + h + 10, 9), ("v", (34, 36, 34), (104, 109, 104), y + h + 1, y + h + 19))
        c.fill(c.m_circle(x + 7, y + h + 10, 8), (16, 17, 16))
        c.fill(c.m_circle(x + 7, y + h + 10, 6), ("r", (120, 190, 255), (40, 110, 230), x + 7, y + h + 9, 6))
        polys = []
        for t in range(0, 101, 10):
            ty = y + h - h * t / 100.0
            ln = 6 if t % 50 == 0 else 3
            polys.append([(x - 2 - ln, ty - 0.6), (x - 2, ty - 0.6), (x - 2, ty + 0.6), (x - 2 - ln, ty + 0.6)])
        c.fill(c.m_polys(polys), (170, 176, 170))
    for x, y, w, h in SMART_TEMPS:
        plate(c, x - 3, y, x + w + 3, y + h, 4)
    # voltage tiles: value plate above, caption below
    for x, y, w, h in SMART_VOLTS:
        c.fill(c.m_rect(x - 15, y - 8, x + w + 8, y + h + 28, 6), (36, 38, 36), 0.55)
        plate(c, x - 12, y, x + w + 4, y + h, 4)
    # fan speed tiles
    x, y, w, h = SMART_FAN_TEXTS[0]
    c.fill(c.m_rect(x - 9, y - 22, x + w + 9, y + h + 6, 6), (36, 38, 36), 0.55)
    plate(c, x - 4, y, x + w + 4, y + h, 4)
    x, y, w, h = SMART_FAN_TEXTS[1]
    c.fill(c.m_rect(x - 30, y - 24, x + w + 8, y + h + 6, 6), (36, 38, 36), 0.55)
    plate(c, x - 4, y, x + w + 4, y + h, 4)
    img = c.finish()
    for (x, y, w, h), cap in zip(SMART_METERS, SMART_METER_CAPTIONS):
        for t in (0, 50, 100):
            text(img, (x - 11, round(y + h - h * t / 100.0)), str(t), 9, TEXT_DIM, "rm")
        text(img, (x + 7, y + h + 30), cap, 11, TEXT_MUTED, "mm")
    text(img, (14, 20), "温度 °C", 11, TEXT_MUTED, "lm")
    for (x, y, w, h), cap in zip(SMART_VOLTS, SMART_VOLT_CAPTIONS):
        text(img, (x + w + 4, y + h + 13), cap, 11, TEXT_MUTED, "rm")
    x, y, w, h = SMART_FAN_TEXTS[0]
    text(img, (x - 2, y - 11), "风扇转速", 11, TEXT_MUTED, "lm")
    x, y, w, h = SMART_FAN_TEXTS[1]
    text(img, (x - 23, y - 12), "风扇转速", 11, TEXT_MUTED, "lm")
    return img.convert("RGB")


# ---------------------------------------------------------------------------------------------------
# Main window skin and its buttons.
def logo(c, x, y, size):
    """The program's mark: a dial with an orange needle on a dark rounded square (shared with the icon)."""
    s = size / 32.0
    w = max(1.0, 32.0 / max(size, 20))  # strokes a little heavier at the small icon sizes
    c.fill(c.m_rect(x, y, x + size, y + size, 7 * s), ("v", (92, 97, 92), (40, 43, 40), y, y + size))
    c.fill(c.m_rect(x + s, y + s, x + size - s, y + size - s, 6 * s), ("v", (62, 66, 62), (30, 32, 30), y, y + size))
    cx, cy, r = x + size / 2.0, y + size * 0.56, size * 0.36
    c.fill(c.m_arc(cx, cy, r, 135, 405, 2.6 * s * w), (200, 205, 200))
    c.fill(c.m_arc(cx, cy, r, 340, 405, 2.6 * s * w), RED)
    tip = dial_point(cx, cy, r * 0.95, 130)
    c.fill(c.m_line([(cx, cy), tip], 2.4 * s * w, round_caps=True), ACCENT)
    c.fill(c.m_circle(cx, cy, 3.2 * s * w), ACCENT_HI)


@lru_cache(maxsize=None)
def main_skin():
    bg = Image.new("RGBA", (MAIN_W, MAIN_H), rgba(BG))
    bg.paste(vgradient(MAIN_W, 35, (54, 57, 54), BG_TITLE), (0, 0))
    bg.paste(vgradient(MAIN_W, 29, (40, 43, 40), (48, 51, 48)), (0, 35))
    bg.paste(page_base(), (0, PAGE_Y))
    bg.paste(vgradient(MAIN_W, MAIN_H - 343, (56, 59, 56), (44, 47, 44)), (0, 343))
    c = Canvas(MAIN_W, MAIN_H, background=bg)
    c.fill(c.m_rect(0, 34, MAIN_W, 35), (30, 32, 30))
    c.fill(c.m_rect(0, 63, 308, 64), (84, 88, 84))
    c.fill(c.m_rect(0, 343, MAIN_W, 344), (30, 32, 30))
    c.fill(c.m_rect(0, 344, MAIN_W, 345), (84, 88, 84), 0.6)
    logo(c, 10, 6, 22)
    # window edge
    edge = c.m_rect(0, 0, MAIN_W, MAIN_H)
    from PIL import ImageChops
    edge = ImageChops.subtract(edge, c.m_rect(1, 1, MAIN_W - 1, MAIN_H - 1))
    c.fill(edge, EDGE_DARK)
    img = c.finish()
    text_embossed(img, (40, 17), "Kestrovane", 15, TEXT, (20, 22, 20), "lm")
    w = text_width("Kestrovane", 15)
    text_embossed(img, (round(40 + w + 5), 17), "3", 15, ACCENT, (20, 22, 20), "lm")
    text(img, (14, 50), "处理器超频与监测", 11, TEXT_DIM, "lm")
    text(img, (38, 358), "开机时自动运行", 11, TEXT_MUTED, "lm")
    return img.convert("RGB")


def crop(img, rect):
    x, y, w, h = rect
    return img.crop((x, y, x + w, y + h))


def caption_glyph(kind, pressed, tone=None):
    bg = crop(main_skin(), (462, 6, 22, 22))
    c = Canvas(22, 22, background=bg)
    if pressed:
        c.fill(c.m_rect(1, 1, 21, 21, 4), RED if kind == "close" else (255, 255, 255), 1.0 if kind == "close" else 0.16)
    col = TEXT if pressed else (196, 201, 196)
    if kind == "close":
        c.fill(c.m_line([(7, 7), (15, 15)], 1.7, True), col)
        c.fill(c.m_line([(15, 7), (7, 15)], 1.7, True), col)
    elif kind == "min":
        c.fill(c.m_line([(6.5, 14), (15.5, 14)], 1.8, True), col)
    elif kind == "menu":
        for y in (7, 11, 15):
            c.fill(c.m_line([(6.5, y), (15.5, y)], 1.6, True), col)
    elif kind == "skin":
        # a shirt: body with sleeves and a neck notch
        pts = [(8.5, 5.5), (6, 6.5), (3.8, 9.3), (6, 11.2), (7.3, 10.2), (7.3, 17), (14.7, 17), (14.7, 10.2),
               (16, 11.2), (18.2, 9.3), (16, 6.5), (13.5, 5.5), (12.4, 7.3), (11, 7.9), (9.6, 7.3)]
        c.fill(c.m_poly(pts), col)
    return c.finish("RGB")


def check_box(state):
    bg = crop(main_skin(), (13, 348, 20, 20))
    c = Canvas(20, 20, background=bg)
    if state == "checked":
        c.fill(c.m_rect(3, 3, 17, 17, 3), ("v", ACCENT_HI, ACCENT_LO))
        c.fill(c.m_line([(6.3, 10.2), (8.8, 12.8), (13.8, 7.2)], 2.0, True), (255, 255, 255))
    elif state == "unchecked":
        c.fill(c.m_rect(3, 3, 17, 17, 3), (190, 196, 190))
        c.fill(c.m_rect(4.3, 4.3, 15.7, 15.7, 2), ("v", (30, 32, 30), (52, 55, 52)))
    else:
        c.fill(c.m_rect(3, 3, 17, 17, 3), (100, 105, 100))
        c.fill(c.m_rect(4.3, 4.3, 15.7, 15.7, 2), (60, 63, 60))
    return c.finish("RGB")


def push_button(bg, w, h, caption, primary, size=12, on_light=False, radius=4):
    """A rounded push button drawn over the skin under it."""
    c = Canvas(w, h, background=bg)
    c.fill(c.m_rect(0.5, 1.5, w - 0.5, h - 0.5, radius), (0, 0, 0), 0.25 if on_light else 0.45)
    if primary:
        rim, body = ("v", (255, 190, 120), ACCENT_LO), ("v", (255, 162, 72), (236, 112, 24))
    elif on_light:
        rim, body = ("v", (150, 155, 150), (110, 115, 110)), ("v", (252, 253, 252), (222, 226, 222))
    else:
        rim, body = ("v", (118, 124, 118), (32, 34, 32)), ("v", (96, 101, 96), (68, 72, 68))
    c.fill(c.m_rect(0.5, 0.5, w - 0.5, h - 1, radius), rim)
    c.fill(c.m_rect(1.5, 1.5, w - 1.5, h - 2, radius - 1), body)
    c.fill(c.m_rect(2.5, 1.5, w - 2.5, 2.5, 0), (255, 255, 255), 0.25)
    img = c.finish("RGB")
    cy = (h - 1) // 2
    if primary:
        text_embossed(img, (w // 2, cy), caption, size, (255, 255, 255), (170, 70, 10), "mm")
    elif on_light:
        text(img, (w // 2, cy), caption, size, TEXT_DARK, "mm")
    else:
        text_embossed(img, (w // 2, cy), caption, size, TEXT, (30, 32, 30), "mm")
    return img


ACTION_BUTTONS = {151: ((380, 346, 81, 24), "确定", False), 152: ((470, 346, 81, 24), "应用", True),
                  153: ((290, 346, 81, 24), "保存", False), 215: ((200, 346, 81, 24), "恢复默认", False)}


def action_button(pid):
    rect, caption, primary = ACTION_BUTTONS[pid]
    return push_button(crop(main_skin(), rect), rect[2], rect[3], caption, primary)


# Every tab picture is 29 rows; the smart tab's button shows 28 of them, so its bottom edge is drawn a row higher.
TABS = {
    168: ((308, 35, 83, 29), 29, "一键模式"),
    166: ((391, 35, 89, 29), 29, "高级模式"),
    170: ((480, 35, 77, 29), 28, "智能模式"),
}


def tab(pid, selected):
    rect, shown, caption = TABS[pid]
    x, y, w, h = rect
    bg = crop(main_skin(), rect)
    c = Canvas(w, h, background=bg)
    if selected:
        # the page colour rising into the tab, an orange bar on top
        c.fill(c.m_rect(1, 2, w - 1, h + 6, 5), (30, 32, 30))
        c.fill(c.m_rect(2, 3, w - 2, h + 6, 4), ("v", (80, 84, 80), PAGE_TOP, 3, h))
        c.fill(c.m_rect(6, 3, w - 6, 5.2, 1), ACCENT)
    else:
        c.fill(c.m_rect(2, 5, w - 2, h + 6, 4), ("v", (58, 61, 58), (50, 53, 50), 5, h))
        c.fill(c.m_rect(2, shown - 1, w - 2, shown, 0), (84, 88, 84))
    img = c.finish("RGB")
    if selected:
        text_embossed(img, (w // 2, 17), caption, 12, TEXT, (30, 32, 30), "mm")
    else:
        text(img, (w // 2, 18), caption, 12, TEXT_MUTED, "mm")
    return img


def lock_button(locked):
    bg = crop(onekey_skin(False, False), LOCK)
    c = Canvas(20, 19, background=bg)
    body_col = ("v", (255, 170, 90), ACCENT_LO) if locked else ("v", (150, 226, 150), (70, 160, 84))
    shackle = (200, 205, 200)
    if locked:
        pts = [(6.2, 9.5), (6.2, 6.5), (10, 2.8), (13.8, 6.5), (13.8, 9.5)]
    else:
        pts = [(6.2, 9.5), (6.2, 5.5), (9.8, 2.2), (13.6, 4.8)]
    c.fill(c.m_line(pts, 2.0, True), shackle)
    c.fill(c.m_rect(4, 8.5, 16, 17, 2.2), (20, 22, 20), 0.6)
    c.fill(c.m_rect(4.2, 8.3, 15.8, 16.6, 2), body_col)
    c.fill(c.m_circle(10, 11.8, 1.4), (40, 30, 20) if locked else (20, 50, 26))
    c.fill(c.m_rect(9.4, 12, 10.6, 14.6, 0.5), (40, 30, 20) if locked else (20, 50, 26))
    return c.finish("RGB")


# ---------------------------------------------------------------------------------------------------
# Needles, slider pictures, fans.
def needle(w, h, pivot):
    c = Canvas(w, h)
    px, py = w - pivot, h / 2.0
    hub = h / 2.0 - 0.3
    shaft = max(1.2, h * 0.16)
    tail = pivot - 1
    # shadow-free body: a tapered blade from the tip to the hub, a short tail
    c.fill(c.m_poly([(1.0, py), (px - hub * 0.6, py - shaft * 1.35), (px + tail, py - shaft * 0.9),
                     (px + tail, py + shaft * 0.9), (px - hub * 0.6, py + shaft * 1.35)]), (120, 40, 6))
    c.fill(c.m_poly([(1.6, py), (px - hub * 0.6, py - shaft * 1.0), (px + tail - 0.5, py - shaft * 0.6),
                     (px + tail - 0.5, py + shaft * 0.6), (px - hub * 0.6, py + shaft * 1.0)]),
           ("v", ACCENT_HI, ACCENT_LO, py - shaft, py + shaft))
    c.fill(c.m_poly([(2.2, py), (px - hub * 0.6, py - shaft * 0.9), (px - hub * 0.6, py - 0.1)]), (255, 230, 190), 0.5)
    c.fill(c.m_circle(px, py, hub), ("v", (160, 166, 160), (40, 43, 40), py - hub, py + hub))
    c.fill(c.m_circle(px, py, hub * 0.72), ("r", (90, 95, 90), (28, 30, 28), px, py - hub * 0.2, hub * 0.72))
    c.fill(c.m_circle(px, py, hub * 0.32), ACCENT)
    return c.finish()


def level_picture(w, h, enabled):
    c = Canvas(w, h)
    if enabled:
        c.fill(c.m_rect(0, 0, w, h, min(w / 2.0, 3)), ("v", (255, 200, 120), (226, 96, 18)))
        c.fill(c.m_rect(w * 0.22, 0, w * 0.45, h, 0), (255, 255, 255), 0.22)
    else:
        c.fill(c.m_rect(0, 0, w, h, min(w / 2.0, 3)), ("v", (128, 133, 128), (92, 97, 92)))
    c.fill(c.m_rect(0, 0, w, 2, 0), (255, 244, 220) if enabled else (176, 181, 176))
    return c.finish()


def thermo_picture(w, h):
    c = Canvas(w, h)
    stops = [(0.0, (255, 70, 50)), (0.35, (255, 170, 40)), (0.6, (120, 210, 100)), (1.0, (60, 130, 240))]
    strip = Image.new("RGBA", (1, h))
    rows = []
    for y in range(h):
        t = y / (h - 1.0)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                rows.append(rgba(mix(c0, c1, (t - t0) / (t1 - t0))))
                break
    strip.putdata(rows)
    body = strip.resize((w, h), Image.NEAREST)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    m = Canvas(w, h)
    shape = m.m_rect(1, 0, w - 1, h, (w - 2) / 2.0).resize((w, h), Image.BOX)
    img.paste(body, (0, 0), shape)
    ImageDraw.Draw(img).line([(1, 0), (w - 2, 0)], fill=(255, 236, 220, 255))
    ImageDraw.Draw(img).line([(1, 1), (w - 2, 1)], fill=(255, 200, 180, 255))
    hi = Image.new("RGBA", (w, h), (255, 255, 255, 0))
    ImageDraw.Draw(hi).line([(3, 2), (3, h - 1)], fill=(255, 255, 255, 70))
    return Image.alpha_composite(img, hi)


def thumb():
    c = Canvas(14, 15)
    c.fill(c.m_rect(0.5, 1.0, 13.5, 15, 3.5), (0, 0, 0), 0.45)
    c.fill(c.m_rect(0.5, 0.5, 13.5, 14, 3.5), ("v", (250, 251, 250), (150, 155, 150)))
    c.fill(c.m_rect(1.5, 1.5, 12.5, 13, 2.5), ("v", (236, 239, 236), (196, 201, 196)))
    for y in (5, 7.5, 10):
        c.fill(c.m_rect(4, y - 0.5, 10, y + 0.5, 0), (120, 126, 120), 0.8)
    c.fill(c.m_rect(0.5, 0, 13.5, 1.3, 0.5), ACCENT)
    return c.finish()


def fan_rotor(size, blades, seed_angle):
    c = Canvas(size, size)
    cx = cy = size / 2.0
    R = size / 2.0 - 1
    hub = size * 0.16
    polys = []
    edges = []
    for k in range(blades):
        a0 = seed_angle + k * 360.0 / blades
        lead, trail = [], []
        steps = 24
        for i in range(steps + 1):
            t = i / float(steps)
            r = hub * 0.9 + (R - hub * 0.9) * t
            sweep = 38.0 * t ** 0.85
            width = 360.0 / blades * (0.42 + 0.22 * t)
            lead.append(dial_point(cx, cy, r, a0 + sweep))
            trail.append(dial_point(cx, cy, r, a0 + sweep - width))
        tip = []
        a_lead, a_trail = a0 + 38.0, a0 + 38.0 - 360.0 / blades * 0.64
        for i in range(1, 8):
            tip.append(dial_point(cx, cy, R, a_lead + (a_trail - a_lead) * i / 8.0))
        polys.append(lead + tip + list(reversed(trail)))
        edges.append(lead)
    blade_mask = c.m_polys(polys)
    c.fill(blade_mask, ("r", (196, 204, 210), (116, 124, 132), cx, cy, R))
    for e in edges:
        c.fill(c.m_line(e, 1.1, False), (236, 240, 244), 0.55)
    # hub
    c.fill(c.m_circle(cx, cy + 1, hub + 1.5), (0, 0, 0), 0.35)
    c.fill(c.m_circle(cx, cy, hub + 1), ("v", (150, 156, 150), (40, 43, 40), cy - hub, cy + hub))
    c.fill(c.m_circle(cx, cy, hub - 0.5), ("r", (84, 89, 84), (36, 38, 36), cx, cy - hub * 0.3, hub))
    c.fill(c.m_ring(cx, cy, hub * 0.62, hub * 0.48), ACCENT)
    # a small mark so the turning can be seen on the hub too
    c.fill(c.m_circle(*dial_point(cx, cy, hub * 0.78, seed_angle), r=max(1.2, hub * 0.08)), ACCENT_HI)
    return c.finish()


# ---------------------------------------------------------------------------------------------------
# Digits.
SEGMENTS = {"0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd", "6": "afgedc",
            "7": "abc", "8": "abcdefg", "9": "abcdfg"}


def digit_large(ch):
    """Seven-segment digit, 13 x 29, amber on the readout colour."""
    c = Canvas(13, 29, fill=READOUT)
    left, right, top, bottom = 1.6, 11.4, 3.5, 25.5
    t, g = 2.3, 0.45
    mid = (top + bottom) / 2.0

    def hseg(y):
        x0, x1 = left + t / 2 + g, right - t / 2 - g
        return [(x0, y), (x0 + t / 2, y - t / 2), (x1 - t / 2, y - t / 2), (x1, y), (x1 - t / 2, y + t / 2),
                (x0 + t / 2, y + t / 2)]

    def vseg(x, y0, y1):
        y0, y1 = y0 + g, y1 - g
        return [(x, y0), (x + t / 2, y0 + t / 2), (x + t / 2, y1 - t / 2), (x, y1), (x - t / 2, y1 - t / 2),
                (x - t / 2, y0 + t / 2)]

    seg = {"a": hseg(top + t / 2), "d": hseg(bottom - t / 2), "g": hseg(mid),
           "f": vseg(left + t / 2, top + t / 2, mid), "b": vseg(right - t / 2, top + t / 2, mid),
           "e": vseg(left + t / 2, mid, bottom - t / 2), "c": vseg(right - t / 2, mid, bottom - t / 2)}
    if ch == ".":
        c.fill(c.m_rect(4.2, bottom - 2.8, 7.0, bottom, 0.6), DIGIT)
    else:
        c.fill(c.m_polys([seg[s] for s in "abcdefg" if s not in SEGMENTS[ch]]), (255, 180, 72), 0.07)
        c.fill(c.m_polys([seg[s] for s in SEGMENTS[ch]]), DIGIT)
    return c.finish("RGB")


PIXEL_DIGITS = {
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
}


def digit_small(ch):
    """Pixel digit, 8 x 8: a 5 x 7 glyph, crisp at that size."""
    img = Image.new("RGB", (8, 8), READOUT)
    for y, row in enumerate(PIXEL_DIGITS[ch]):
        for x, p in enumerate(row):
            if p == "#":
                img.putpixel((x + 1, y), DIGIT)
    return img


# ---------------------------------------------------------------------------------------------------
# Dialogs.
DLG_TITLE_H = 32


def dialog_frame(w, h, body):
    """A dialog skin with a title band, a body paint, a dark rim and magenta outside its rounded corners."""
    r = 8
    bg = Image.new("RGBA", (w, h), rgba(EDGE_DARK))
    c = Canvas(w, h, background=bg)
    c.fill(c.m_rect(1, 1, w - 1, h - 1, r - 1), BG_TITLE)
    if body == "light":
        c.fill(c.m_rect(1, DLG_TITLE_H, w - 1, h - 1, r - 1), ("v", (238, 240, 238), (212, 216, 212)))
        c.fill(c.m_rect(1, DLG_TITLE_H, w - 1, h - r, 0), ("v", (238, 240, 238), (212, 216, 212), DLG_TITLE_H, h))
    c.fill(c.m_rect(1, DLG_TITLE_H - 1, w - 1, DLG_TITLE_H, 0), ACCENT)
    return c


def magenta_corners(img, r=8):
    """Pixels whose centre lies outside the rounded corner become exact magenta (the window region's holes)."""
    w, h = img.size
    for cx0, cy0, xs, ys in ((r, r, range(0, r), range(0, r)), (w - r, r, range(w - r, w), range(0, r)),
                             (r, h - r, range(0, r), range(h - r, h)), (w - r, h - r, range(w - r, w), range(h - r, h))):
        for y in ys:
            for x in xs:
                if math.hypot(x + 0.5 - cx0, y + 0.5 - cy0) > r - 0.15:
                    img.putpixel((x, y), MAGENTA)
    return img


def warning_sign(c, x, y, s):
    c.fill(c.m_poly([(x + s / 2.0, y), (x + s, y + s * 0.9), (x, y + s * 0.9)]), ("v", (255, 196, 80), (240, 128, 20)))
    c.fill(c.m_rect(x + s / 2.0 - 1.2, y + s * 0.3, x + s / 2.0 + 1.2, y + s * 0.62, 1), (60, 30, 0))
    c.fill(c.m_circle(x + s / 2.0, y + s * 0.75, 1.4), (60, 30, 0))


@lru_cache(maxsize=None)
def prompt_skin():
    w, h = 296, 144
    c = dialog_frame(w, h, "light")
    warning_sign(c, 22, 52, 26)
    warning_sign(c, 12, 8, 16)
    img = c.finish()
    text_embossed(img, (34, 16), "警告！", 13, TEXT, (20, 22, 20), "lm")
    text(img, (58, 66), "设置可能导致系统不稳定，是否继续？", 13, TEXT_DARK, "lm")
    return magenta_corners(img.convert("RGB"))


@lru_cache(maxsize=None)
def warning_skin():
    w, h = 296, 308
    r = 8
    bg = Image.new("RGBA", (w, h), rgba(EDGE_DARK))
    c = Canvas(w, h, background=bg)
    c.fill(c.m_rect(1, 1, w - 1, h - 1, r - 1), ("v", (238, 240, 238), (206, 211, 206), 254, h))
    # the text panel under the text box (2, 2, 292, 252)
    c.fill(c.m_rect(1, 1, w - 1, 255, r - 1), BG)
    c.fill(c.m_rect(1, 254, w - 1, 255, 0), ACCENT)
    img = c.finish()
    return magenta_corners(img.convert("RGB"))


@lru_cache(maxsize=None)
def save_skin():
    w, h = 296, 224
    c = dialog_frame(w, h, "light")
    # a recessed frame around the value box and the list
    for x, y, bw, bh in ((20, 65, 160, 22), (20, 100, 160, 110)):
        c.fill(c.m_rect(x - 2, y - 2, x + bw + 2, y + bh + 2, 3), ("v", (150, 155, 150), (236, 238, 236), y - 2, y + bh + 2))
    c.fill(c.m_rect(190, 62, 191, 210, 0), (170, 175, 170))
    img = c.finish()
    text_embossed(img, (14, 16), "档位存档", 13, TEXT, (20, 22, 20), "lm")
    text(img, (20, 52), "档位值 (MHz)", 12, TEXT_DARK, "lm")
    return magenta_corners(img.convert("RGB"))


def dialog_close(framed):
    bg = crop(prompt_skin(), (263, 6, 22, 21))
    c = Canvas(22, 21, background=bg)
    if framed:
        c.fill(c.m_rect(1, 1, 21, 20, 3), (255, 255, 255), 0.35)
        c.fill(c.m_rect(2, 2, 20, 19, 2.5), ("v", (86, 90, 86), (60, 63, 60)))
    c.fill(c.m_line([(7, 6.5), (15, 14.5)], 1.7, True), TEXT)
    c.fill(c.m_line([(15, 6.5), (7, 14.5)], 1.7, True), TEXT)
    return c.finish("RGB")


def dialog_button(skin, rect, caption, primary, size):
    return push_button(crop(skin, rect), rect[2], rect[3], caption, primary, size=size, on_light=True,
                       radius=5 if rect[3] > 30 else 4)


# ---------------------------------------------------------------------------------------------------
# The icon and the splash animation.
def icon_image(size):
    c = Canvas(size, size)
    logo(c, 0, 0, size)
    return c.finish()


def waiting_frames(n=12, size=32):
    frames = []
    for k in range(n):
        c = Canvas(size, size, fill=BG)
        cx = cy = size / 2.0
        c.fill(c.m_ring(cx, cy, 13, 10), (90, 95, 90))
        head = 90 + k * 360.0 / n
        # a tail of fading arc pieces behind the head
        for i in range(10):
            a1 = head - i * 12
            c.fill(c.m_arc(cx, cy, 13, a1 - 13 + 180, a1 + 180, 3.0), ACCENT, 1.0 - i / 10.0)
        hx, hy = dial_point(cx, cy, 11.5, head)
        c.fill(c.m_circle(hx, hy, 2.2), ACCENT_HI)
        frames.append(c.finish("RGB"))
    return frames
