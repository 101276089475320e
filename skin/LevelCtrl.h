// CLevelCtrl: what the two vertical sliders share (CSkinCal, CSkinCalYijian): pictures, value, drawing, and a
// drag with the mouse captured. Each slider says what a dragged position does.
#pragma once

#include "skin/SkinCtrl.h"

class CLevelCtrl : public CSkinCtrl {
public:
    // Stores the value clamped to 0..100, renders and invalidates.
    void SetValue(int value);
    // Redraws the memory DC from the members.
    void Render();

    Gdiplus::Image* m_pThumb = nullptr;         // not owned; null = meter (a two-row cap instead)
    Gdiplus::Image* m_pFill = nullptr;          // not owned; level while enabled
    Gdiplus::Image* m_pTrack = nullptr;         // not owned; optional, drawn first
    Gdiplus::Image* m_pFillDisabled = nullptr;  // not owned; level while disabled
    bool m_bDraggable = false;
    bool m_bDragging = false;
    int m_nValue = 0;  // percent of the height
    int m_nFillX = 0;  // column of the level picture, pixels

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A press (pressed = true) or a move while dragging, at `level` (0 to 100) from the mouse position.
    virtual void OnDragTo(int level, bool pressed) = 0;

private:
    void DragTo(LPARAM point, bool pressed);
};
