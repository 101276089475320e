// CSkinCtrl: memory DC of the window's size, background copy from the host and the shared paint.
#include "skin/SkinCtrl.h"

// The memory bitmap takes the window rectangle's size, which includes any non-client area, so it
// is never smaller than the client area that PresentTo copies.
void CSkinCtrl::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    CClientDC windowDC(m_hWnd);
    RECT r{};
    GetWindowRect(&r);
    m_dcMem.CreateCompatibleDC(windowDC.GetSafeHdc());
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(windowDC.GetSafeHdc(), r.right - r.left, r.bottom - r.top);
    m_dcMem.SelectObject(&bmp);
    // The bitmap is moved into the member only after it is selected, so the member keeps it alive
    // for as long as m_dcMem holds it.
    m_bmpMem = std::move(bmp);
}

LRESULT CSkinCtrl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return OnEraseBkgndNotErased();
        case WM_PAINT:
            return OnSkinPaint();
        case WM_PRINTCLIENT:
            PresentTo(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_SIZE:
            Default();
            OnSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        default:
            return CButton::OnMessage(msg, wParam, lParam);
    }
}

void CSkinCtrl::OnSize(int cx, int cy) {
    if (!m_dcMem.GetSafeHdc())
        return;
    CClientDC windowDC(m_hWnd);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(windowDC.GetSafeHdc(), cx, cy);
    // If creation fails (for example at a zero size), the previous bitmap stays selected, and the
    // memory DC keeps its old picture instead of losing its surface.
    if (bmp.GetSafeHandle()) {
        m_dcMem.SelectObject(&bmp);
        m_bmpMem = std::move(bmp);  // deletes the bitmap that was selected before
    }
    Invalidate(TRUE);
}

void CSkinCtrl::CopyBackground() {
    if (!m_pBkDC || !m_dcMem.GetSafeHdc())
        return;
    RECT r{};
    GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    m_dcMem.BitBlt(0, 0, r.right - r.left, r.bottom - r.top, m_pBkDC, r.left, r.top, SRCCOPY);
}

LRESULT CSkinCtrl::OnSkinPaint() {
    CPaintDC dc(m_hWnd);
    PresentTo(dc.GetSafeHdc());
    return 0;
}

void CSkinCtrl::PresentTo(HDC dc) const {
    if (!dc)
        return;
    RECT r{};
    GetClientRect(&r);
    ::BitBlt(dc, 0, 0, r.right, r.bottom, m_dcMem.GetSafeHdc(), 0, 0, SRCCOPY);
}
