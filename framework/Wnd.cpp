// CWnd: subclass-based attachment and per-class message dispatch.
#include "framework/Wnd.h"

#include <exception>
#include <vector>

namespace {
// Our subclass identifier; the reference data is the CWnd*.
constexpr UINT_PTR kSubclassId = 0x4B56;  // "KV"
// The attached object is also kept as a window property, so it can be found from the handle alone.
constexpr wchar_t kObjectProperty[] = L"Kestrovane.CWnd";
}  // namespace

void AfxReportCallbackException(const char* where) noexcept {
    // No exception may unwind into user32: record it where a debugger sees it and carry on.
    char text[256];
    wsprintfA(text, "Kestrovane: exception stopped at %s\n", where);
    ::OutputDebugStringA(text);
}

// Destroying the object while its window lives only detaches it, so later messages go to the
// original procedure rather than a dead object; the window itself is not destroyed.
CWnd::~CWnd() {
    if (m_hWnd)
        UnsubclassWindow();
}

// Reads the property set by Attach; null for a null handle or a window with no attached object.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    return hwnd ? static_cast<CWnd*>(::GetPropW(hwnd, kObjectProperty)) : nullptr;
}

BOOL CWnd::Attach(HWND hwnd, bool callPreSubclass) {
    // Refuses a null handle, an object that already holds a window and a window already attached
    // to some object, so the pairing stays one to one.
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd))
        return FALSE;
    // m_hWnd is set before PreSubclassWindow so that hook can already use the handle and the
    // helper methods.
    m_hWnd = hwnd;
    if (callPreSubclass)
        PreSubclassWindow();
    // Both the property and the subclass are needed; if either fails the property is removed and
    // m_hWnd cleared, leaving the object unattached.
    if (!::SetPropW(hwnd, kObjectProperty, this) ||
        !::SetWindowSubclass(hwnd, &CWnd::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        ::RemovePropW(hwnd, kObjectProperty);
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    return Attach(hwnd, true);
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    // GetDlgItem gives null for an unknown identifier, which Attach then refuses.
    return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, id)) : FALSE;
}

// Without a window this only returns null; otherwise the window keeps running with its original
// procedure.
HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (hwnd) {
        ::RemoveWindowSubclass(hwnd, &CWnd::SubclassProc, kSubclassId);
        ::RemovePropW(hwnd, kObjectProperty);
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
    // The identifier goes in the menu parameter only for child windows, because for a top-level
    // window that parameter is a menu handle.
    HWND hwnd = ::CreateWindowExW(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                                  (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return FALSE;
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // m_hWnd is not cleared here but later, when WM_NCDESTROY reaches SubclassProc.
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    // LOWORD of wParam is the command identifier and HIWORD the notification code.
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnCmdMsg(UINT, UINT) {
    return FALSE;
}

LRESULT CWnd::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A command the class handles answers 0; every other message, and any unhandled command, gets
    // the default processing.
    if (msg == WM_COMMAND && OnCommand(wParam, lParam))
        return 0;
    return Default();
}

LRESULT CWnd::Default() {
    // Replays the message that SubclassProc saved, so it is meaningful only while a message is
    // being handled.
    return ::DefSubclassProc(m_hWnd, m_current.msg, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefSubclassProc(m_hWnd, msg, wParam, lParam);
}

std::wstring CWnd::GetWindowText() const {
    int n = ::GetWindowTextLengthW(m_hWnd);
    // The reported length may exceed the text actually copied, so the string is built from
    // GetWindowTextW's count, not from n.
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 2);
    int got = ::GetWindowTextW(m_hWnd, buf.data(), static_cast<int>(buf.size()));
    return std::wstring(buf.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

// A RECT is two POINTs, so both corners are mapped from screen to client coordinates in one call.
void CWnd::ScreenToClient(RECT* r) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2);
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref) {
    CWnd* self = reinterpret_cast<CWnd*>(ref);
    if (msg == WM_NCDESTROY) {
        // The original procedure handles WM_NCDESTROY first; after this message the handle is no
        // longer valid, so the subclass and property are removed now.
        LRESULT r = ::DefSubclassProc(hwnd, msg, wParam, lParam);
        ::RemoveWindowSubclass(hwnd, &CWnd::SubclassProc, kSubclassId);
        ::RemovePropW(hwnd, kObjectProperty);
        // PostNcDestroy runs only when the object still holds this window, and after m_hWnd is
        // cleared, so it may delete the object; nothing reads self after it.
        if (self->m_hWnd == hwnd) {
            self->m_hWnd = nullptr;
            try {
                self->PostNcDestroy();
            } catch (...) {
                AfxReportCallbackException("PostNcDestroy");
            }
        }
        return r;
    }
    // Saved and restored so that a message sent from inside a handler does not leave Default
    // replaying the inner message for the outer one.
    CurrentMessage saved = self->m_current;
    self->m_current = CurrentMessage{msg, wParam, lParam};
    LRESULT result = 0;
    try {
        result = self->OnMessage(msg, wParam, lParam);
    } catch (...) {
        AfxReportCallbackException("a window message handler");
        // A message whose handler threw still gets the default processing.
        result = ::DefSubclassProc(hwnd, msg, wParam, lParam);
    }
    self->m_current = saved;
    return result;
}
