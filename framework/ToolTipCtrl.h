// CToolTipCtrl: the platform's tooltip control, owned by the window that creates it.
#pragma once

#include "framework/Wnd.h"

#include <string>

class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl() = default;
    // Destroys the tooltip window if it still exists (a tooltip belongs to the object that made it).
    ~CToolTipCtrl() override;

    // Creates the tooltip pop-up owned by `parent` (style TTS_* flags; WS_POPUP is always added).
    BOOL Create(CWnd* parent, DWORD style = 0);

    // Hands a mouse message of a tool window to the tooltip so that it can show or hide its tip.
    void RelayEvent(const MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    // Registers `tool` (identified by its window, TTF_IDISHWND) with `owner` receiving the tooltip's notifications.
    BOOL AddWindowTool(HWND owner, HWND tool, const std::wstring& text);
    void DelWindowTool(HWND owner, HWND tool);
    // The text registered for a window tool; empty when the tool is not registered.
    std::wstring GetWindowToolText(HWND owner, HWND tool) const;
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }

    void SetTipTextColor(COLORREF color) { SendMessage(TTM_SETTIPTEXTCOLOR, color); }
    void SetDelayTime(DWORD which, int ms) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(ms, 0)); }
    void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active); }
};
