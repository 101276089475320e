// CSkinCalYijian: the one-key page's vertical slider, whose drag snaps to five stops and notifies nobody.
#pragma once

#include "skin/SkinCtrl.h"

class CSkinCalYijian : public CSkinCtrl {
public:
    CSkinCalYijian() = default;

    // Stores the value clamped to 0..100, renders and invalidates.
    void SetValue(int value);
    // Redraws the memory DC from the members.
    void Render();

    Gdiplus::Image* m_pThumb = nullptr;         // not owned
    Gdiplus::Image* m_pFill = nullptr;          // not owned; level while enabled
    Gdiplus::Image* m_pTrack = nullptr;         // not owned; optional, drawn first
    Gdiplus::Image* m_pFillDisabled = nullptr;  // not owned; level while disabled
    bool m_bDraggable = false;
    bool m_bDragging = false;
    int m_nValue = 0;  // 0, 33, 54, 79 or 100 once dragged; the host reads it
    int m_nFillX = 0;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void SnapTo(LPARAM point);
};
