// CSkinCal: every move of a drag sets the value and tells the parent.
#include "skin/SkinCal.h"

void CSkinCal::OnDragTo(int level, bool pressed) {
    if (pressed)
        return;  // the press itself only starts the drag
    m_nValue = level;
    Render();
    Invalidate(TRUE);
    ::PostMessageW(::GetParent(m_hWnd), WM_SKINCAL_MOVED, static_cast<WPARAM>(level), 0);
}
