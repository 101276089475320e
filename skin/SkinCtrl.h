// CSkinCtrl: base of the controls that look transparent over a page skin (double buffering against the host's
// background DC), and the two shared WM_ERASEBKGND answers.
#pragma once

#include "framework/Button.h"
#include "framework/DC.h"

// WM_ERASEBKGND answers that never touch the DC: painting is one block copy, so nothing needs erasing.
inline LRESULT OnEraseBkgndNotErased() {
    return 0;
}
inline LRESULT OnEraseBkgndErased() {
    return 1;
}

class CSkinCtrl : public CButton {
public:
    CSkinCtrl() = default;
    ~CSkinCtrl() override = default;

    // The host's background DC: the page skin in the parent's client coordinates. Not owned; null = no copy.
    CDC* m_pBkDC = nullptr;

    // What the next WM_PAINT presents (for hosts that compose screenshots, and for checks of the rendering).
    const CDC& GetMemDC() const { return m_dcMem; }

protected:
    void PreSubclassWindow() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Fills the memory DC with the host background that lies under the window.
    void CopyBackground();
    // The shared skin paint: one block copy of the memory DC (WM_PAINT, and WM_PRINTCLIENT into its DC).
    LRESULT OnSkinPaint();
    void PresentTo(HDC dc) const;

    // Owns the bitmap selected into m_dcMem; declared first so that it outlives the DC's selection.
    CBitmap m_bmpMem;
    CDC m_dcMem;

private:
    void OnSize(int cx, int cy);
};
