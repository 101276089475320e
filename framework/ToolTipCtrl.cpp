// CToolTipCtrl: creation and window-tool registration over the common-controls tooltip class.
#include "framework/ToolTipCtrl.h"

#include <vector>

namespace {
// With TTF_IDISHWND, uId holds the tool's window and hwnd its owner; adding, deleting and looking
// up a tool all identify it by this same pair.
TTTOOLINFOW WindowTool(HWND owner, HWND tool) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(tool);
    return ti;
}
}  // namespace

CToolTipCtrl::~CToolTipCtrl() {
    if (m_hWnd) {
        // The handle is kept before UnsubclassWindow clears m_hWnd; detaching first means the
        // destruction messages no longer reach an object that is itself being destroyed.
        HWND hwnd = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(hwnd);
    }
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    // The tooltip class is registered by the common controls library, so it is initialised before
    // the window is created.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    HWND hwnd = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return FALSE;
    // When attaching fails the new window is destroyed, so no tooltip is left without an owning
    // object.
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    return TRUE;
}

BOOL CToolTipCtrl::AddWindowTool(HWND owner, HWND tool, const std::wstring& text) {
    TTTOOLINFOW ti = WindowTool(owner, tool);
    ti.lpszText = const_cast<wchar_t*>(text.c_str());  // copied by the tooltip
    return SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

void CToolTipCtrl::DelWindowTool(HWND owner, HWND tool) {
    TTTOOLINFOW ti = WindowTool(owner, tool);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

std::wstring CToolTipCtrl::GetWindowToolText(HWND owner, HWND tool) const {
    TTTOOLINFOW ti = WindowTool(owner, tool);
    // TTM_GETTOOLINFOW fails for an owner and tool pair that is not registered, which gives the
    // empty result.
    if (!SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)))
        return std::wstring();
    // Common controls 6 takes the buffer length in wParam; older versions assume the buffer is large enough.
    std::vector<wchar_t> buf(1024, L'\0');
    ti.lpszText = buf.data();
    SendMessage(TTM_GETTEXTW, buf.size(), reinterpret_cast<LPARAM>(&ti));
    // The last element is forced to a terminator so the string ends inside the 1024-character
    // buffer even if the text filled it.
    buf.back() = L'\0';
    return std::wstring(buf.data());
}
