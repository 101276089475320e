#!/usr/bin/python3
# Draws every picture of the program from res/artwork.md and writes res/images/, res/images.rc,
# res/artwork_table.h and res/licence.txt; with an output folder it also writes a contact sheet there.
#
#   /usr/bin/python3 tools/artwork/generate.py [--res DIR] [--sheet OUTDIR]
#
# Needs Pillow (python3-pil) and WenQuanYi Micro Hei (fonts-wqy-microhei). The output is byte-identical from
# one run to the next: no timestamps, fixed iteration order, no randomness.
import argparse
import io
import os
import struct
import sys

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image  # noqa: E402

import pictures as P  # noqa: E402
from sheet import contact_sheet  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def renderers():
    """Id -> function drawing that picture (a PIL image, or a list of images for the icon)."""
    r = {
        128: lambda: [P.icon_image(s) for s in (16, 24, 32, 48, 256)],
        129: P.main_skin,
        130: lambda: P.caption_glyph("close", True), 131: lambda: P.caption_glyph("close", False),
        132: lambda: P.caption_glyph("min", True), 133: lambda: P.caption_glyph("min", False),
        134: lambda: P.caption_glyph("menu", True), 135: lambda: P.caption_glyph("menu", False),
        136: lambda: P.caption_glyph("skin", False), 137: lambda: P.caption_glyph("skin", True),
        138: lambda: P.check_box("disabled"), 139: lambda: P.check_box("checked"),
        140: lambda: P.check_box("unchecked"),
        146: lambda: P.advanced_skin(True), 147: lambda: P.advanced_skin(False),
        148: P.smart_skin,
        149: lambda: P.fan_rotor(172, 7, 0.0), 150: lambda: P.fan_rotor(126, 5, 10.0),
        151: lambda: P.action_button(151), 152: lambda: P.action_button(152), 153: lambda: P.action_button(153),
        215: lambda: P.action_button(215),
        154: lambda: P.needle(104, 17, 10), 172: lambda: P.needle(60, 10, 6),
        166: lambda: P.tab(166, False), 167: lambda: P.tab(166, True),
        168: lambda: P.tab(168, False), 169: lambda: P.tab(168, True),
        170: lambda: P.tab(170, False), 171: lambda: P.tab(170, True),
        173: lambda: P.level_picture(6, 161, True), 174: lambda: P.level_picture(6, 161, False),
        175: P.thumb,
        176: lambda: P.level_picture(9, 237, True), 177: lambda: P.level_picture(9, 237, False),
        178: lambda: P.thermo_picture(10, 127),
        193: P.prompt_skin,
        194: lambda: P.dialog_button(P.prompt_skin(), (70, 105, 72, 26), "是", True, 13),
        195: lambda: P.dialog_button(P.prompt_skin(), (170, 105, 72, 26), "否", False, 13),
        196: lambda: P.dialog_close(True), 197: lambda: P.dialog_close(False),
        199: lambda: P.lock_button(False), 200: lambda: P.lock_button(True),
        201: lambda: P.onekey_skin(False, True), 202: lambda: P.onekey_skin(True, False),
        203: lambda: P.onekey_skin(True, True), 204: lambda: P.onekey_skin(False, False),
        206: P.save_skin,
        207: lambda: P.dialog_button(P.save_skin(), (200, 108, 80, 26), "删除", False, 13),
        208: lambda: P.dialog_button(P.save_skin(), (200, 70, 80, 26), "保存", True, 13),
        209: lambda: P.dialog_button(P.save_skin(), (200, 146, 80, 26), "关闭", False, 13),
        211: P.warning_skin,
        212: lambda: P.dialog_button(P.warning_skin(), (152, 260, 138, 43), "取消", False, 16),
        213: lambda: P.dialog_button(P.warning_skin(), (6, 260, 138, 43), "同意继续", True, 16),
    }
    large = "123456789.0"
    for i, ch in enumerate(large):
        r[155 + i] = (lambda ch=ch: P.digit_large(ch))
    for i, ch in enumerate("0123456789."):
        r[179 + i] = (lambda ch=ch: P.digit_small(ch))
    return r


def read_table(path):
    """Rows of the artwork table: (id, form, sizes, where, what)."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 5 or not cells[0].isdigit():
                continue
            pid, form, size = int(cells[0]), cells[1], cells[2]
            if form == "ICON":
                sizes = [(int(s), int(s)) for s in size.split(",")]
            else:
                w, h = size.split("x")
                sizes = [(int(w), int(h))]
            rows.append((pid, form, sizes, cells[3], cells[4]))
    ids = [r[0] for r in rows]
    if len(ids) != len(set(ids)):
        raise SystemExit("artwork table: an id appears twice")
    return sorted(rows)


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=False, compress_level=9)
    return buf.getvalue()


def bmp_bytes(img):
    """24-bit bottom-up DIB with a BITMAPINFOHEADER, as the resource compiler wants it."""
    img = img.convert("RGB")
    w, h = img.size
    stride = (w * 3 + 3) & ~3
    raw = img.tobytes("raw", "BGR", stride, -1)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(raw), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(raw), 0, 0, 14 + len(info))
    return head + info + raw


def ico_bytes(images):
    """An icon file: 32-bit DIB entries for the small sizes, a PNG entry for 256."""
    entries = []
    for img in images:
        w, h = img.size
        if w >= 256:
            data = png_bytes(img)
        else:
            px = img.convert("RGBA").tobytes("raw", "BGRA", 0, -1)
            mask_stride = ((w + 31) // 32) * 4
            mask = bytes(mask_stride * h)  # alpha decides; the AND mask stays clear
            info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(px) + len(mask), 0, 0, 0, 0)
            data = info + px + mask
        entries.append((w, h, data))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    body = b""
    for w, h, data in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


def gif_bytes(frames):
    """Animated GIF on one shared palette, 100 ms a frame, looping for ever."""
    strip = Image.new("RGB", (frames[0].width * len(frames), frames[0].height))
    for i, f in enumerate(frames):
        strip.paste(f, (i * f.width, 0))
    # The splash's background colour must come out exact, so it gets its own palette entry.
    quant = strip.quantize(colors=63, method=Image.MEDIANCUT, dither=Image.NONE)
    colours = [tuple(quant.getpalette()[i * 3:i * 3 + 3]) for i in range(63)]
    pal = Image.new("P", (1, 1))
    pal.putpalette(list(P.BG) + [v for c in colours for v in c] + [0] * (3 * (256 - 64)))
    qs = [f.quantize(palette=pal, dither=Image.NONE) for f in frames]
    for q in qs:
        if q.convert("RGB").getpixel((0, 0)) != P.BG:
            raise SystemExit("waitting.gif: the background colour is not exact")
    buf = io.BytesIO()
    qs[0].save(buf, "GIF", save_all=True, append_images=qs[1:], duration=100, loop=0, optimize=False, disposal=1)
    return buf.getvalue()


LICENCE = """Kestrovane 使用须知

请在继续之前仔细阅读以下内容。

一、风险提示
提高处理器的外频会使处理器、内存和主板在超出厂商规定的条件下工作，可能导致系统不稳定、死机、数据丢失，或缩短硬件的使用寿命，严重时可能损坏硬件。超频前请保存所有正在编辑的文件。

二、使用建议
1. 请逐级提高外频，每次调整后运行一段时间，确认系统稳定后再继续。
2. 请留意智能模式中的处理器温度，温度过高时请立即恢复默认设置。
3. 如果系统无法正常启动，请在主板设置中恢复默认值。

三、许可条款
本软件按“现状”提供，不附带任何明示或暗示的担保。因使用或无法使用本软件而造成的任何直接或间接损失，作者均不承担责任。您可以免费使用本软件，但不得对其进行反向工程、修改后再发布或用于商业销售。

点击“同意继续”即表示您已阅读并同意以上全部内容，并自行承担超频带来的风险。
"""


def licence_bytes():
    # The warning dialog reads the file in the system's ANSI code page (936 on Chinese Windows): GBK, CRLF
    # line ends for the multi-line text box.
    return LICENCE.replace("\n", "\r\n").encode("gbk")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def check_layout(drawn):
    """Pictures that the program draws opaquely over a skin must agree with it pixel for pixel."""
    pic = lambda pid: drawn[pid][1][0].convert("RGB")
    gauges = {201: ((P.ONEKEY_CORE, 0, 2), (P.ONEKEY_BASE, 1, 0)), 202: ((P.ONEKEY_CORE, 0, 2), (P.ONEKEY_BASE, 1, 0)),
              203: ((P.ONEKEY_CORE, 0, 2), (P.ONEKEY_BASE, 1, 0)), 204: ((P.ONEKEY_CORE, 0, 2), (P.ONEKEY_BASE, 1, 0)),
              146: ((P.ADV_CORE, 3, 2), (P.ADV_BASE, 4, 0)), 147: ((P.ADV_CORE, 3, 2), (P.ADV_BASE, 4, 0))}
    digit_bg = {pic(pid).getpixel((0, 0)) for pid in list(range(155, 166)) + list(range(179, 190))}
    if digit_bg != {P.READOUT}:
        raise SystemExit("digit backgrounds differ from the readout colour: %s" % digit_bg)
    for skin_id, items in sorted(gauges.items()):
        skin = pic(skin_id)
        for rect, style, first in items:
            x0, y0, x1, y1 = P.readout_cells(rect, style, first)
            colours = {skin.getpixel((x, y)) for x in range(x0, x1) for y in range(y0, y1)}
            if colours != {P.READOUT}:
                raise SystemExit("skin %d: the readout window does not cover the digit cells" % skin_id)
    lock_bg = P.crop(pic(204), P.LOCK)
    for skin_id in (146, 147, 201, 202, 203):
        if P.crop(pic(skin_id), P.LOCK).tobytes() != lock_bg.tobytes():
            raise SystemExit("skin %d differs from the lock button's background" % skin_id)


FORM_FILES = {"BITMAP": ("bmp", "BITMAP"), "PNG": ("png", "PNG"), "ICON": ("ico", "ICON")}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--res", default=os.path.join(ROOT, "res"), help="the res folder to write into")
    ap.add_argument("--sheet", help="folder for contact-sheet.png")
    args = ap.parse_args()

    rows = read_table(os.path.join(ROOT, "res", "artwork.md"))
    draw = renderers()
    missing = sorted(set(r[0] for r in rows) ^ set(draw))
    if missing:
        raise SystemExit("ids without a table row or without a picture: %s" % missing)

    images_dir = os.path.join(args.res, "images")
    rc_lines = ["// Generated by tools/artwork/generate.py from res/artwork.md: every picture resource of the program.",
                "// Paths are relative to the source root, which is on the resource compiler's include path.", ""]
    table_lines = []
    drawn = {}
    for pid, form, sizes, where, what in rows:
        pics = draw[pid]()
        pics = pics if isinstance(pics, list) else [pics]
        got = [p.size for p in pics]
        if got != sizes:
            raise SystemExit("picture %d is %s, the table says %s" % (pid, got, sizes))
        ext, rc_type = FORM_FILES[form]
        if form == "BITMAP":
            data = bmp_bytes(pics[0])
        elif form == "PNG":
            if pics[0].mode != "RGBA":
                raise SystemExit("PNG %d has no alpha channel" % pid)
            data = png_bytes(pics[0])
        else:
            data = ico_bytes(pics)
        name = "%s%d.%s" % (ext, pid, ext)
        write(os.path.join(images_dir, name), data)
        rc_lines.append('%d %s "res/images/%s"' % (pid, rc_type, name))
        w, h = sizes[-1]
        table_lines.append("    {%d, kArtwork%s, %d, %d}," % (pid, form.capitalize(), w, h))
        drawn[pid] = (form, pics, where)

    check_layout(drawn)
    write(os.path.join(images_dir, "waitting.gif"), gif_bytes(P.waiting_frames()))
    write(os.path.join(args.res, "licence.txt"), licence_bytes())
    write(os.path.join(args.res, "images.rc"), ("\n".join(rc_lines) + "\n").encode("utf-8"))
    header = [
        "// Generated by tools/artwork/generate.py from res/artwork.md: every picture resource with its form and size.",
        "#pragma once",
        "",
        "enum KvArtworkForm { kArtworkBitmap, kArtworkPng, kArtworkIcon };",
        "",
        "struct KvArtwork {",
        "    int id;",
        "    KvArtworkForm form;",
        "    int width;   // pixels; for an icon, its largest size",
        "    int height;",
        "};",
        "",
        "static const KvArtwork kArtworkTable[] = {",
    ] + table_lines + ["};", ""]
    write(os.path.join(args.res, "artwork_table.h"), "\n".join(header).encode("utf-8"))

    if args.sheet:
        os.makedirs(args.sheet, exist_ok=True)
        sheet = contact_sheet(drawn, P.waiting_frames())
        sheet.save(os.path.join(args.sheet, "contact-sheet.png"), optimize=False, compress_level=6)
        print(os.path.join(args.sheet, "contact-sheet.png"))


if __name__ == "__main__":
    main()
