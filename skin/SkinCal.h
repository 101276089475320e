// CSkinCal: a vertical level over the page skin; with a thumb a slider that posts every dragged value to its
// parent, without one a read-only meter.
#pragma once

#include "skin/SkinCtrl.h"

// Posted by a dragged CSkinCal to its parent: wParam the new value (0 to 100), lParam 0.
constexpr UINT WM_SKINCAL_MOVED = WM_USER + 101;

class CSkinCal : public CSkinCtrl {
public:
    CSkinCal() = default;

    // Stores the value clamped to 0..100, renders and invalidates.
    void SetValue(int value);
    // Redraws the memory DC from the members.
    void Render();

    Gdiplus::Image* m_pThumb = nullptr;         // not owned; null = meter
    Gdiplus::Image* m_pFill = nullptr;          // not owned; level while enabled
    Gdiplus::Image* m_pTrack = nullptr;         // not owned; optional, drawn first
    Gdiplus::Image* m_pFillDisabled = nullptr;  // not owned; level while disabled
    bool m_bDraggable = false;
    bool m_bDragging = false;
    int m_nValue = 0;  // percent of the height
    int m_nFillX = 0;  // column of the level picture, pixels

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnMouseMove(LPARAM point);
};
