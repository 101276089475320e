// Level drawing with GDI+ (unscaled, pixel-exact) and the slider's mouse arithmetic.
#include "skin/LevelPicture.h"

#include "framework/GdiplusImage.h"

#include <algorithm>

namespace {
// Draws rows [srcY, srcY + rows) of `image` at (x, y), one to one, after clipping the source to the picture
// (rows above row 0 or below the last row are not in the picture and are not drawn).
void DrawRows(Gdiplus::Graphics& g, Gdiplus::Image* image, SIZE size, int x, int y, int srcY, int rows) {
    if (srcY < 0) {
        y -= srcY;
        rows += srcY;
        srcY = 0;
    }
    rows = std::min(rows, static_cast<int>(size.cy) - srcY);
    if (rows <= 0 || size.cx <= 0)
        return;
    g.DrawImage(image, Gdiplus::Rect(x, y, size.cx, rows), 0, srcY, size.cx, rows, Gdiplus::UnitPixel);
}
}  // namespace

void DrawLevel(HDC dc, int height, int value, int fillX, const LevelPictures& pictures) {
    Gdiplus::Graphics g(dc);
    // One-to-one copies: nearest pixel with pixel centres on the grid, so no row or column is blended.
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);

    if (pictures.track) {
        SIZE t = GetImagePixelSize(pictures.track);
        if (t.cx > 0 && t.cy > 0)
            g.DrawImage(pictures.track, Gdiplus::Rect(0, 0, t.cx, t.cy), 0, 0, t.cx, t.cy, Gdiplus::UnitPixel);
    }

    const int level = height * std::clamp(value, 0, 100) / 100;
    Gdiplus::Image* fill = pictures.fill;
    if (!fill)
        return;
    const SIZE p = GetImagePixelSize(fill);

    // The body leaves the two rows under the level's edge to the cap (or the thumb); a level of 1 or 2 rows
    // therefore has no body at all.
    if (level > 2)
        DrawRows(g, fill, p, fillX, height - level + 2, p.cy - level + 2, level - 2);

    if (pictures.thumb) {
        SIZE t = GetImagePixelSize(pictures.thumb);
        int y = std::min(height - level, height - static_cast<int>(t.cy));
        if (t.cx > 0 && t.cy > 0)
            g.DrawImage(pictures.thumb, Gdiplus::Rect(0, y, t.cx, t.cy), 0, 0, t.cx, t.cy, Gdiplus::UnitPixel);
    } else {
        DrawRows(g, fill, p, fillX, height - level, 0, 2);
    }
}

int LevelFromMouseY(int y, int height) {
    if (height <= 0)
        return -1;
    y = std::clamp(y, 0, height);
    return 100 - y * 100 / height;
}

int SnapToOneKeyStop(int raw) {
    const int band = raw * 10 / 125;  // bands of 12.5 percent
    if (band <= 0)
        return 0;
    switch (band) {
        case 1:
        case 2:
            return 33;
        case 3:
        case 4:
            return 54;
        case 5:
        case 6:
            return 79;
        default:
            return 100;
    }
}
