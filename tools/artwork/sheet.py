# The contact sheet: the windows put together the way the program draws them, then every picture with its id.
import math

from PIL import Image, ImageDraw

import pictures as P
from paint import font, text

SHEET_W = 1760
MARGIN = 20
SHEET_BG = (28, 29, 28)
LABEL = (200, 204, 200)


def checker(w, h, n=8):
    img = Image.new("RGB", (w, h), (150, 150, 150))
    d = ImageDraw.Draw(img)
    for y in range(0, h, n):
        for x in range(0, w, n):
            if (x // n + y // n) % 2:
                d.rectangle([x, y, x + n - 1, y + n - 1], fill=(190, 190, 190))
    return img


def as_shown(img):
    if img.mode == "RGBA":
        bg = checker(*img.size).convert("RGBA")
        return Image.alpha_composite(bg, img).convert("RGB")
    return img.convert("RGB")


# A small model of the skinned controls, following the program's drawing rules, for the mock-ups.
def put(dst, img, xy):
    if img.mode == "RGBA":
        dst.alpha_composite(img, (int(xy[0]), int(xy[1])))
    else:
        dst.paste(img.convert("RGBA"), (int(xy[0]), int(xy[1])))


def slider(dst, rect, value, fill, thumb, fill_x, ox=0, oy=0):
    x, y, w, h = rect
    x, y = x + ox, y + oy
    L = h * value // 100
    fw, fh = fill.size
    if L > 2:
        put(dst, fill.crop((0, fh - L + 2, fw, fh)), (x + fill_x, y + h - L + 2))
    if thumb is not None:
        put(dst, thumb, (x, y + min(h - L, h - thumb.height)))
    else:
        put(dst, fill.crop((0, 0, fw, 2)), (x + fill_x, y + h - L))


def rotated(pic, angle, pivot_from_left, pivot_y):
    s = 2 * max(pic.size) + 8
    big = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    big.alpha_composite(pic, (s // 2 - pivot_from_left, s // 2 - pivot_y))
    return big.rotate(-angle, resample=Image.BICUBIC, center=(s // 2, s // 2)), s // 2


def gauge(dst, rect, angle, value, needle, pivot, style, digits, ox=0, oy=0):
    x, y, w, h = rect
    x, y = x + ox, y + oy
    dx, dy, adv, cell_h, dw, dh = P.DIGIT_STYLES[style]
    n = int(value * 1000)
    d = [(n % 10 ** (i + 1)) // 10 ** i for i in range(6)]
    cx = x + dx
    i = 5
    while d[i] == 0 and i >= 3:
        cx += adv
        i -= 1
    while i >= 0:
        if i == 2:
            pt = digits["."]
            put(dst, pt.crop((0, 0, min(adv - 2, pt.width), min(cell_h, pt.height))), (cx + 1, y + dy))
            cx += adv
        dg = digits[str(d[i])]
        put(dst, dg.crop((0, 0, min(adv - 1, dg.width), min(cell_h, dg.height))), (cx, y + dy))
        cx += adv
        i -= 1
    img, half = rotated(needle, angle, needle.width - pivot, needle.height // 2)
    put(dst, img, (x + w // 2 - half, y + h // 2 - half))


def label(dst, rect, s, ox=0, oy=0):
    x, y, w, h = rect
    d = ImageDraw.Draw(dst)
    tw = font(10).getlength(s)
    d.text((x + ox + w - tw, y + oy + h // 2), s, font=font(10), fill=(90, 90, 90, 255), anchor="lm")


def mock_main(pics, page):
    g = lambda pid: pics[pid][1][0]
    win = g(129).convert("RGBA")
    for pid, x in ((131, 528), (133, 506), (135, 484), (136, 462)):
        put(win, g(pid), (x, 6))
    put(win, g(139), (13, 348))
    sel = {"onekey": 168, "advanced": 166, "smart": 170}[page]
    for pid, rect in P.TABS.items():
        put(win, g(pid + 1 if pid == sel else pid), rect[0][:2])
    for pid, (rect, _, _) in P.ACTION_BUTTONS.items():
        if page == "smart" and pid in (153, 215):
            continue
        put(win, g(pid), rect[:2])
    big = {str(i): g(165 if i == 0 else 154 + i) for i in range(10)}
    big["."] = g(164)
    small = {str(i): g(179 + i) for i in range(10)}
    small["."] = g(189)
    oy = P.PAGE_Y
    if page == "onekey":
        put(win, g(204), (0, oy))
        put(win, g(199), (P.LOCK[0], P.LOCK[1] + oy))
        slider(win, P.ONEKEY_SLIDER, 54, g(176), g(175), 2, 0, oy)
        gauge(win, P.ONEKEY_CORE, int(90 + (4.0 - 3.5) * 57), 4.0, g(154), 10, 0, big, 0, oy)
        gauge(win, P.ONEKEY_BASE, int(90 + (133.33 - 160) * 2.85) % 360, 133.33, g(172), 6, 1, small, 0, oy)
        texts = ["Processor 3.50GHz", "133.33 MHz", "3.50 GHz"]
    elif page == "advanced":
        put(win, g(146), (0, oy))
        put(win, g(200), (P.LOCK[0], P.LOCK[1] + oy))
        slider(win, P.ADV_SLIDERS[0], 33, g(173), g(175), 4, 0, oy)
        slider(win, P.ADV_SLIDERS[1], 20, g(174), g(175), 4, 0, oy)
        slider(win, P.ADV_SLIDERS[2], 50, g(174), g(175), 4, 0, oy)
        for rect, s in zip(P.ADV_LABELS, ("200.0 MHz", "1.25 V", "1.50 V")):
            label(win, rect, s, 0, oy)
        gauge(win, P.ADV_CORE, int(90 + (3.2 - 3.5) * 57), 3.2, g(154), 10, 3, big, 0, oy)
        gauge(win, P.ADV_BASE, int(90 + (200 - 350) * 0.57), 200.0, g(172), 6, 4, small, 0, oy)
        d = ImageDraw.Draw(win)
        cx, cy, cw, ch = P.ADV_COMBO
        d.rectangle([cx, cy + oy, cx + cw - 1, cy + oy + 19], fill=(255, 255, 255, 255), outline=(120, 120, 120, 255))
        d.text((cx + 3, cy + oy + 10), "200.0", font=font(10), fill=(0, 0, 0, 255), anchor="lm")
        texts = ["Processor 3.20GHz", "200.00 MHz", "3.20 GHz"]
    else:
        put(win, g(148), (0, oy))
        for rect, pid, ang in ((P.SMART_FAN1, 149, 17 * 5), (P.SMART_FAN2, 150, 27 * 3)):
            img, half = rotated(g(pid), ang, g(pid).width // 2, g(pid).height // 2)
            put(win, img, (rect[0] + rect[2] // 2 - half, rect[1] + rect[3] // 2 - half + oy))
        for rect, v in zip(P.SMART_METERS, (45, 38, 52)):
            slider(win, rect, v, g(178), None, 2, 0, oy)
        for rect, s in zip(P.SMART_TEMPS, ("45.6℃", "52.0℃", "38.5℃")):
            label(win, rect, s, 0, oy)
        for rect, s in zip(P.SMART_VOLTS, ("1.23 V", "1.50 V", "1.23 V")):
            label(win, rect, s, 0, oy)
        for rect in P.SMART_FAN_TEXTS:
            label(win, rect, "2250.0 转每分", 0, oy)
        texts = []
    for rect, s in zip(P.INFO_TEXTS, texts):
        label(win, rect, s, 0, oy)
    return win.convert("RGB")


def mock_dialogs(pics):
    g = lambda pid: pics[pid][1][0]
    out = []
    p = g(193).convert("RGBA")
    put(p, g(194), (70, 105))
    put(p, g(195), (170, 105))
    put(p, g(197), (263, 6))
    out.append(p)
    w = g(211).convert("RGBA")
    d = ImageDraw.Draw(w)
    lines = ["Kestrovane 使用须知", "", "请在继续之前仔细阅读以下内容。", "", "一、风险提示", "提高处理器的外频会使处理器、内存和"]
    for i, s in enumerate(lines):
        d.text((8, 8 + i * 15), s, font=font(12), fill=(0, 0, 0, 255))
    put(w, g(213), (6, 260))
    put(w, g(212), (152, 260))
    out.append(w)
    s = g(206).convert("RGBA")
    d = ImageDraw.Draw(s)
    d.rectangle([20, 65, 179, 86], fill=(255, 255, 255, 255), outline=(100, 100, 100, 255))
    d.text((24, 76), "133.3", font=font(12), fill=(0, 0, 0, 255), anchor="lm")
    d.rectangle([20, 100, 179, 209], fill=(255, 255, 255, 255), outline=(100, 100, 100, 255))
    for i, v in enumerate(("133.3", "150.0", "99.5")):
        d.text((24, 110 + i * 15), v, font=font(12), fill=(0, 0, 0, 255), anchor="lm")
    put(s, g(208), (200, 70))
    put(s, g(207), (200, 108))
    put(s, g(209), (200, 146))
    put(s, g(196), (265, 5))
    out.append(s)
    return [magenta_shown(o.convert("RGB")) for o in out]


def magenta_shown(img):
    """The window region removes magenta corner pixels: show them as the sheet's background."""
    px = img.load()
    for y in range(img.height):
        for x in range(img.width):
            if px[x, y] == (255, 0, 255):
                px[x, y] = SHEET_BG
    return img


def contact_sheet(drawn, gif_frames):
    blocks = []  # (image, caption)
    for page in ("onekey", "advanced", "smart"):
        blocks.append((mock_main(drawn, page), "main window, %s page (mock-up)" % page))
    for img, cap in zip(mock_dialogs(drawn), ("prompt dialog (mock-up)", "warning dialog (mock-up)",
                                              "save-record dialog (mock-up)")):
        blocks.append((img, cap))
    # the splash, about 186 x 52 dialog units at a 9-point dialog font: the animation at 25, 25, the message
    splash = Image.new("RGB", (279, 85), P.BG)
    splash.paste(gif_frames[3], (25, 25))
    text(splash, (110, 42), "正在检测您的系统！", 12, (0, 0, 0), "lm")
    blocks.append((splash, "detection splash (mock-up)"))
    strip = Image.new("RGB", (len(gif_frames) * 36, 32), SHEET_BG)
    for i, f in enumerate(gif_frames):
        strip.paste(f, (i * 36, 0))
    blocks.append((strip, "Res\\waitting.gif, %d frames" % len(gif_frames)))
    for pid in sorted(drawn):
        form, pics, where = drawn[pid]
        if form == "ICON":
            w = sum(p.width + 6 for p in pics)
            img = Image.new("RGB", (w, max(p.height for p in pics)), SHEET_BG)
            x = 0
            for p in pics:
                img.paste(as_shown(p), (x, 0))
                x += p.width + 6
        else:
            img = as_shown(pics[0])
            if img.width <= 24 and img.height <= 32:
                img = img.resize((img.width * 3, img.height * 3), Image.NEAREST)
        size = "x".join(str(v) for v in pics[-1].size)
        blocks.append((img, "%d  %s %s" % (pid, form, size)))
    # shelf packing in order
    placed = []
    x, y, shelf = MARGIN, MARGIN, 0
    for img, cap in blocks:
        bw = max(img.width, int(font(12).getlength(cap)) + 2)
        bh = img.height + 20
        if x + bw > SHEET_W - MARGIN:
            x, y, shelf = MARGIN, y + shelf + 14, 0
        placed.append((img, cap, x, y))
        x += bw + 18
        shelf = max(shelf, bh)
    sheet = Image.new("RGB", (SHEET_W, y + shelf + MARGIN), SHEET_BG)
    for img, cap, px, py in placed:
        sheet.paste(img, (px, py))
        text(sheet, (px, py + img.height + 4), cap, 12, LABEL)
    return sheet
