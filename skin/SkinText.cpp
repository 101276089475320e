// CSkinText: the window text drawn into the memory DC over the host background on each paint.
#include "skin/SkinText.h"

LRESULT CSkinText::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return OnEraseBkgndNotErased();
        // Unlike the base paint, the text is rendered again before every copy, so a changed window
        // text appears at the next repaint.
        case WM_PAINT: {
            CPaintDC dc(m_hWnd);
            RenderText();
            PresentTo(dc.GetSafeHdc());
            return 0;
        }
        case WM_PRINTCLIENT:
            // Rendering first means the target DC gets the current text rather than the picture
            // from the last paint.
            RenderText();
            PresentTo(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            return CSkinCtrl::OnMessage(msg, wParam, lParam);
    }
}

void CSkinText::RenderText() {
    if (!m_dcMem.GetSafeHdc())
        return;
    RECT r{};
    GetClientRect(&r);
    CopyBackground();
    std::wstring text = GetWindowText();
    // Transparent mode leaves the copied background visible between the glyph strokes.
    m_dcMem.SetBkMode(TRANSPARENT);
    m_dcMem.SetTextColor(m_crText);
    HGDIOBJ font = m_pFont ? m_pFont->GetSafeHandle() : ::GetStockObject(SYSTEM_FONT);
    ScopedSelectObject selectFont(m_dcMem.GetSafeHdc(), font);
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    m_dcMem.DrawText(text, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}
