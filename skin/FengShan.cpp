// CFengShan: rotation with a GDI+ world transform; each tick draws straight to the window while it is visible,
// so a 10 ms animation never queues paints.
#include "skin/FengShan.h"

#include "framework/GdiplusImage.h"

void CFengShan::Render() {
    if (!m_dcMem.GetSafeHdc())
        return;
    RECT r{};
    GetClientRect(&r);
    CopyBackground();
    const SIZE image = GetImagePixelSize(m_pImage);
    if (image.cx <= 0 || image.cy <= 0)
        return;
    Gdiplus::Graphics g(m_dcMem.GetSafeHdc());
    g.TranslateTransform(static_cast<Gdiplus::REAL>(r.right / 2), static_cast<Gdiplus::REAL>(r.bottom / 2));
    g.RotateTransform(static_cast<Gdiplus::REAL>(m_dAngle));
    g.DrawImage(m_pImage, Gdiplus::Rect(-(image.cx / 2), -(image.cy / 2), image.cx, image.cy), 0, 0, image.cx, image.cy,
                Gdiplus::UnitPixel);
    g.ResetTransform();
}

LRESULT CFengShan::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            Render();
            return OnSkinPaint();
        case WM_PRINTCLIENT:
            Render();
            return CSkinCtrl::OnMessage(msg, wParam, lParam);
        case WM_TIMER: {
            LRESULT r = Default();
            OnTimer(static_cast<UINT_PTR>(wParam));
            return r;
        }
        default:
            return CSkinCtrl::OnMessage(msg, wParam, lParam);
    }
}

void CFengShan::OnTimer(UINT_PTR id) {
    if (id != kFanTimerId)
        return;
    m_dAngle += m_nStep;
    if (m_dAngle >= 360.0)
        m_dAngle = 0.0;  // back to the start, not to the remainder
    if (IsWindowVisible()) {
        CClientDC dc(m_hWnd);
        if (dc.GetSafeHdc()) {
            Render();
            PresentTo(dc.GetSafeHdc());
            return;
        }
    }
    Invalidate(TRUE);
}
