// CBmButton: a push button, mode tab or check box whose whole face is a bitmap from the program's resources.
#pragma once

#include "framework/Button.h"
#include "framework/GdiObject.h"
#include "framework/ToolTipCtrl.h"

#include <memory>
#include <string>

class CBmButton : public CButton {
public:
    CBmButton();
    ~CBmButton() override;

    // Loads the first and second face (BITMAP resources); the previous two are released. Does not repaint.
    void SetBitmaps(UINT firstId, UINT secondId);
    // The fixed check-box set (unchecked 140, checked 139, disabled 138) and check-box mode.
    void SetCheckBitmaps();
    // Tooltip text; the first call creates the tooltip. An empty text shows no tip.
    void SetTipText(const std::wstring& text);

    BOOL PreTranslateMessage(MSG* msg) override;

    CBitmap m_hBmpNormal;    // normal / unchecked / unselected face
    CBitmap m_hBmpSecond;    // pressed / checked / selected face
    CBitmap m_hBmpDisabled;  // disabled face, check-box mode only
    bool m_bPressed = false;
    bool m_bCheckMode = false;
    bool m_bSelected = false;      // tab mode: written by the host
    bool m_bTabMode = false;       // written by the host
    HCURSOR m_hCurHand = nullptr;  // shared system cursor, never destroyed
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
    std::wstring m_strTip;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    HBITMAP ChooseFace() const;
    void PaintFace(HDC dc) const;
    void OnMouseMove(WPARAM keys, LPARAM point);
    void RelayToToolTip(const MSG& msg);

    // The tool is registered once per text and dropped when the text changes.
    bool m_bToolRegistered = false;
};
