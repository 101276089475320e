// CSkinCalYijian: the shared level drawing; press and drag snap the value to the nearest of the five stops.
#include "skin/SkinCalYijian.h"

#include "skin/LevelPicture.h"

#include <algorithm>

void CSkinCalYijian::SetValue(int value) {
    m_nValue = std::clamp(value, 0, 100);
    Render();
    Invalidate(TRUE);
}

void CSkinCalYijian::Render() {
    if (!m_dcMem.GetSafeHdc())
        return;
    CopyBackground();
    RECT r{};
    GetClientRect(&r);
    LevelPictures pictures;
    pictures.thumb = m_pThumb;
    pictures.fill = IsWindowEnabled() ? m_pFill : m_pFillDisabled;
    pictures.track = m_pTrack;
    DrawLevel(m_dcMem.GetSafeHdc(), r.bottom, m_nValue, m_nFillX, pictures);
}

LRESULT CSkinCalYijian::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return OnEraseBkgndErased();
        case WM_LBUTTONDOWN: {
            LRESULT r = Default();
            if (m_bDraggable && IsWindowEnabled()) {
                SetCapture();
                m_bDragging = true;
                SnapTo(lParam);
            }
            return r;
        }
        case WM_MOUSEMOVE: {
            LRESULT r = Default();
            if (m_bDragging)
                SnapTo(lParam);
            return r;
        }
        case WM_LBUTTONUP: {
            LRESULT r = Default();
            if (m_bDragging) {
                m_bDragging = false;
                ::ReleaseCapture();
            }
            return r;
        }
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != m_hWnd)
                m_bDragging = false;
            return CSkinCtrl::OnMessage(msg, wParam, lParam);
        default:
            return CSkinCtrl::OnMessage(msg, wParam, lParam);
    }
}

void CSkinCalYijian::SnapTo(LPARAM point) {
    RECT r{};
    GetClientRect(&r);
    // Signed: with the mouse captured, positions above the control are negative.
    int raw = LevelFromMouseY(GET_Y_LPARAM(point), r.bottom);
    if (raw < 0)
        return;
    m_nValue = SnapToOneKeyStop(raw);
    Render();
    Invalidate(TRUE);
}
