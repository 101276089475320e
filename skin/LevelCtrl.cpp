// CLevelCtrl: shared slider value, rendering and drag with capture.
#include "skin/LevelCtrl.h"

#include "skin/LevelPicture.h"

#include <algorithm>

void CLevelCtrl::SetValue(int value) {
    m_nValue = std::clamp(value, 0, 100);
    Render();
    Invalidate(TRUE);
}

void CLevelCtrl::Render() {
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

void CLevelCtrl::DragTo(LPARAM point, bool pressed) {
    RECT r{};
    GetClientRect(&r);
    // Signed: with the mouse captured, positions above the control are negative.
    int level = LevelFromMouseY(GET_Y_LPARAM(point), r.bottom);
    if (level >= 0)
        OnDragTo(level, pressed);
}

LRESULT CLevelCtrl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return OnEraseBkgndErased();
        case WM_LBUTTONDOWN: {
            LRESULT r = Default();
            // A disabled slider gets no mouse input from the system; a message sent to it anyway starts nothing.
            if (m_bDraggable && IsWindowEnabled()) {
                SetCapture();
                m_bDragging = true;
                DragTo(lParam, true);
            }
            return r;
        }
        case WM_MOUSEMOVE: {
            LRESULT r = Default();
            if (m_bDragging)
                DragTo(lParam, false);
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
            // Capture taken away mid-drag (another window, a menu): the drag ends, or hovering would move it.
            if (reinterpret_cast<HWND>(lParam) != m_hWnd)
                m_bDragging = false;
            return CSkinCtrl::OnMessage(msg, wParam, lParam);
        default:
            return CSkinCtrl::OnMessage(msg, wParam, lParam);
    }
}
