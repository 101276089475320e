// CCalTable: readout digits with leading-zero suppression, needle rotated with a GDI+ world transform.
#include "skin/CalTable.h"

#include "framework/GdiplusImage.h"

#include <cmath>

namespace {
constexpr int kPointIndex = 10;
constexpr int kDigitCells = 6;  // hundreds, tens, units, then three decimals

struct DigitStyle {
    int style;
    UINT ids[11];  // 0 to 9, point
    int x, y, advance, height;
};

// Large digits are 13 x 29 pixels, small ones 8 x 8.
constexpr DigitStyle kStyles[] = {
    {0, {165, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164}, 74, 184, 14, 29},
    {1, {179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189}, 45, 98, 9, 16},
    {3, {165, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164}, 69, 169, 14, 29},
    {4, {179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189}, 49, 100, 9, 16},
};

// The readout number: the value in thousandths, truncated toward zero, keeping its last six digits (three
// integer digits and three decimals). -1 when there is nothing to show: a negative or non-finite value has no
// digit pictures.
int ReadoutThousandths(double value) {
    if (!std::isfinite(value) || value < 0.0)
        return -1;
    double thousandths = std::trunc(value * 1000.0);
    if (!std::isfinite(thousandths))
        return -1;
    return static_cast<int>(std::fmod(thousandths, 1000000.0));
}
}  // namespace

void CCalTable::LoadDigits(int style) {
    for (const DigitStyle& s : kStyles) {
        if (s.style != style)
            continue;
        for (int i = 0; i < 11; ++i)
            m_bmpDigits[i].LoadBitmap(s.ids[i]);
        m_nDigitX = s.x;
        m_nDigitY = s.y;
        m_nDigitAdvance = s.advance;
        m_nDigitHeight = s.height;
        return;
    }
}

LRESULT CCalTable::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT)
        return OnSkinPaint();
    return CSkinCtrl::OnMessage(msg, wParam, lParam);
}

void CCalTable::Render() {
    if (!m_dcMem.GetSafeHdc())
        return;
    RECT r{};
    GetClientRect(&r);
    CopyBackground();
    DrawReadout();
    DrawNeedle(r.right, r.bottom);
}

void CCalTable::DrawReadout() {
    const int n = ReadoutThousandths(m_dValue);
    if (n < 0)
        return;
    int digits[kDigitCells];
    for (int i = 0, rest = n; i < kDigitCells; ++i, rest /= 10)
        digits[i] = rest % 10;

    auto draw = [this](int index, int x, int width) {
        HBITMAP bmp = m_bmpDigits[index];
        if (!bmp)
            return;  // style never loaded, or a picture missing from the resources
        ::DrawStateW(m_dcMem.GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(bmp), 0, x, m_nDigitY, width,
                     m_nDigitHeight, DST_BITMAP | DSS_NORMAL);
    };

    int x = m_nDigitX;
    int i = kDigitCells - 1;
    // Leading zeros down to the units digit leave their cells empty: 0.5 shows ".500" in the right-hand cells.
    while (i >= 3 && digits[i] == 0) {
        x += m_nDigitAdvance;
        --i;
    }
    for (; i >= 0; --i) {
        if (i == 2) {
            draw(kPointIndex, x + 1, m_nDigitAdvance - 2);
            x += m_nDigitAdvance;
        }
        draw(digits[i], x, m_nDigitAdvance - 1);
        x += m_nDigitAdvance;
    }
}

void CCalTable::DrawNeedle(int width, int height) {
    if (!m_pNeedle)
        return;
    const SIZE needle = GetImagePixelSize(m_pNeedle);
    if (needle.cx <= 0 || needle.cy <= 0)
        return;
    Gdiplus::Graphics g(m_dcMem.GetSafeHdc());
    g.TranslateTransform(static_cast<Gdiplus::REAL>(width / 2), static_cast<Gdiplus::REAL>(height / 2));
    g.RotateTransform(static_cast<Gdiplus::REAL>(m_nAngle));
    // The pivot (m_nPivot pixels left of the right end, on the vertical middle) lands on the dial centre.
    g.DrawImage(m_pNeedle, Gdiplus::Rect(m_nPivot - needle.cx, -(needle.cy / 2), needle.cx, needle.cy), 0, 0, needle.cx,
                needle.cy, Gdiplus::UnitPixel);
    g.ResetTransform();
}
