// CBmButton: bitmap faces, hand cursor, tooltip upkeep; clicks come from the default button processing.
#include "skin/BmButton.h"

#include "framework/DC.h"
#include "framework/WinApp.h"

namespace {
// Resource ids of the three check-box faces that SetCheckBitmaps loads.
constexpr UINT kCheckUncheckedId = 140;
constexpr UINT kCheckCheckedId = 139;
constexpr UINT kCheckDisabledId = 138;
constexpr int kTipDelayMs = 200;
}  // namespace

// The hand cursor is a shared system cursor, loaded once and set on every mouse move.
CBmButton::CBmButton() : m_hCurHand(::LoadCursorW(nullptr, IDC_HAND)) {}

CBmButton::~CBmButton() = default;

void CBmButton::SetBitmaps(UINT firstId, UINT secondId) {
    // A missing id leaves a null face, drawn as nothing.
    m_hBmpNormal.DeleteObject();
    m_hBmpSecond.DeleteObject();
    m_hBmpNormal.LoadBitmap(firstId);
    m_hBmpSecond.LoadBitmap(secondId);
}

// Check mode makes ChooseFace follow the check state and enabled state; only this mode uses the
// disabled face.
void CBmButton::SetCheckBitmaps() {
    SetBitmaps(kCheckUncheckedId, kCheckCheckedId);
    m_hBmpDisabled.DeleteObject();
    m_hBmpDisabled.LoadBitmap(kCheckDisabledId);
    m_bCheckMode = true;
}

void CBmButton::SetTipText(const std::wstring& text) {
    m_strTip = text;
    // The first call creates the tooltip and returns without registering the button. Registration
    // waits for OnMouseMove, and a failed Create leaves a tooltip object without a window, which
    // every later use skips.
    if (!m_pToolTip) {
        m_pToolTip = std::make_unique<CToolTipCtrl>();
        if (!m_pToolTip->Create(this, TTS_ALWAYSTIP))
            return;
        m_pToolTip->SetTipTextColor(RGB(0, 0, 0));
        m_pToolTip->SetDelayTime(TTDT_AUTOMATIC, kTipDelayMs);
        m_pToolTip->Activate(TRUE);
        return;
    }
    // The next mouse move registers the button under the new text (an empty text registers nothing).
    if (m_bToolRegistered && m_pToolTip->IsWindow()) {
        m_pToolTip->DelWindowTool(::GetParent(m_hWnd), m_hWnd);
    }
    m_bToolRegistered = false;
}

BOOL CBmButton::PreTranslateMessage(MSG* msg) {
    // Mouse messages are relayed so the tooltip can time its showing and hiding.
    if (msg && (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP))
        RelayToToolTip(*msg);
    return CButton::PreTranslateMessage(msg);
}

void CBmButton::RelayToToolTip(const MSG& msg) {
    if (m_pToolTip && m_pToolTip->IsWindow())
        m_pToolTip->RelayEvent(&msg);
}

LRESULT CBmButton::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return Default();
        case WM_PAINT: {
            CPaintDC dc(m_hWnd);
            PaintFace(dc.GetSafeHdc());
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintFace(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: {
            // The flag is set before default processing, so the repaint forced afterwards shows
            // the matching face.
            m_bPressed = msg == WM_LBUTTONDOWN;
            LRESULT r = Default();
            Invalidate(TRUE);
            return r;
        }
        case WM_MOUSEMOVE:
            OnMouseMove(wParam, lParam);
            return Default();
        default:
            return CButton::OnMessage(msg, wParam, lParam);
    }
}

// Check mode comes first, then tab mode, then the pressed flag.
HBITMAP CBmButton::ChooseFace() const {
    if (m_bCheckMode) {
        if (!IsWindowEnabled())
            return m_hBmpDisabled;
        return GetCheck() == BST_CHECKED ? m_hBmpSecond : m_hBmpNormal;
    }
    if (m_bTabMode)
        return m_bSelected ? m_hBmpSecond : m_hBmpNormal;
    return m_bPressed ? m_hBmpSecond : m_hBmpNormal;
}

// The bitmap is copied unscaled from its top-left corner, cut to the client size.
void CBmButton::PaintFace(HDC dc) const {
    HBITMAP face = ChooseFace();
    if (!dc || !face)
        return;  // no bitmap: the face stays undrawn
    RECT r{};
    GetClientRect(&r);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    mem.SelectObject(face);
    ::BitBlt(dc, 0, 0, r.right, r.bottom, mem.GetSafeHdc(), 0, 0, SRCCOPY);
}

// The cursor is set on every move, even without a tip. The button is registered once per text, and
// SetTipText clears the flag so the next move registers the new text.
void CBmButton::OnMouseMove(WPARAM keys, LPARAM point) {
    ::SetCursor(m_hCurHand);
    if (!m_pToolTip || !m_pToolTip->IsWindow() || m_strTip.empty())
        return;
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = WM_MOUSEMOVE;
    msg.wParam = keys;
    msg.lParam = point;
    msg.time = ::GetTickCount();
    msg.pt.x = GET_X_LPARAM(point);
    msg.pt.y = GET_Y_LPARAM(point);
    m_pToolTip->RelayEvent(&msg);
    if (!m_bToolRegistered)
        m_bToolRegistered = m_pToolTip->AddWindowTool(::GetParent(m_hWnd), m_hWnd, m_strTip) != FALSE;
}
