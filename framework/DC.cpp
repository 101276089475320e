// Device-context and GDI object wrappers.
#include "framework/DC.h"

#include "framework/WinApp.h"
#include "framework/Wnd.h"

// A null module means the program's resource handle, so callers pass a module only for bitmaps
// kept elsewhere.
BOOL CBitmap::LoadBitmap(UINT id, HINSTANCE module) {
    return Attach(::LoadBitmapW(module ? module : AfxGetResourceHandle(), MAKEINTRESOURCEW(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height);
}

// With no DC the screen's DC is borrowed just for the call and released at once, so the bitmap
// takes the screen's colour format.
BOOL CBitmap::CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (dc)
        return Attach(::CreateCompatibleBitmap(dc, width, height));
    HDC screen = ::GetDC(nullptr);
    BOOL ok = Attach(::CreateCompatibleBitmap(screen, width, height));
    ::ReleaseDC(nullptr, screen);
    return ok;
}

BOOL CBitmap::CreateDIBSection32(int width, int height, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the section top-down: with height 100, row 0 starts at the first
    // byte of the returned bits.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    // The bits pointer is handed out even when creation failed, in which case it is null.
    if (bits)
        *bits = p;
    return Attach(bmp);
}

SIZE CBitmap::GetSize() const {
    BITMAP bm{};
    if (!GetBitmap(&bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

BOOL CDC::CreateCompatibleDC(CDC* other) {
    return CreateCompatibleDC(other ? other->m_hDC : nullptr);
}

BOOL CDC::CreateCompatibleDC(HDC other) {
    Release();
    m_hDC = ::CreateCompatibleDC(other);
    m_kind = m_hDC ? Kind::Owned : Kind::None;
    return m_hDC != nullptr;
}

BOOL CDC::Attach(HDC dc) {
    Release();
    m_hDC = dc;
    m_kind = dc ? Kind::Borrowed : Kind::None;
    return dc != nullptr;
}

HDC CDC::Detach() {
    RestoreSelections();
    HDC dc = m_hDC;
    m_hDC = nullptr;
    m_kind = Kind::None;
    return dc;
}

// Maps an object to its slot in m_original; any other type gets -1 and is never recorded.
static int SelectionSlot(HGDIOBJ obj) {
    switch (::GetObjectType(obj)) {
        case OBJ_PEN:
        case OBJ_EXTPEN:
            return 0;
        case OBJ_BRUSH:
            return 1;
        case OBJ_FONT:
            return 2;
        case OBJ_BITMAP:
            return 3;
        default:
            return -1;
    }
}

HGDIOBJ CDC::SelectObject(HGDIOBJ obj) {
    if (!m_hDC || !obj)
        return nullptr;
    HGDIOBJ old = ::SelectObject(m_hDC, obj);
    int slot = SelectionSlot(obj);
    // Only the first object each slot displaced is kept. Selecting pen A then pen B records the
    // DC's own pen, not A, so RestoreSelections puts back the pen the DC started with.
    if (slot >= 0 && old && old != HGDI_ERROR && !m_original[slot])
        m_original[slot] = old;
    return old;
}

void CDC::RestoreSelections() {
    for (HGDIOBJ& original : m_original) {
        if (original && m_hDC)
            ::SelectObject(m_hDC, original);
        original = nullptr;
    }
}

void CDC::Release() {
    if (!m_hDC)
        return;
    RestoreSelections();
    // Paint DCs are left alone because CPaintDC's destructor calls EndPaint with the PAINTSTRUCT
    // it holds.
    switch (m_kind) {
        case Kind::Owned:
            ::DeleteDC(m_hDC);
            break;
        case Kind::Window:
            ::ReleaseDC(m_hWnd, m_hDC);
            break;
        case Kind::Paint:  // ended by CPaintDC's destructor
        case Kind::Borrowed:
        case Kind::None:
            break;
    }
    m_hDC = nullptr;
    m_hWnd = nullptr;
    m_kind = Kind::None;
}

void CDC::FillSolidRect(const RECT& r, COLORREF color) const {
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF color) const {
    RECT r{x, y, x + w, y + h};
    FillSolidRect(r, color);
}

SIZE CDC::GetTextExtent(const std::wstring& text) const {
    SIZE s{0, 0};
    ::GetTextExtentPoint32W(m_hDC, text.c_str(), static_cast<int>(text.size()), &s);
    return s;
}

CPaintDC::CPaintDC(CWnd* wnd) : CPaintDC(wnd ? wnd->GetSafeHwnd() : nullptr) {}

CPaintDC::CPaintDC(HWND hwnd) {
    m_hWnd = hwnd;
    m_hDC = ::BeginPaint(hwnd, &m_ps);
    m_kind = Kind::Paint;
}

CPaintDC::~CPaintDC() {
    // Selections go back before EndPaint; clearing m_hDC afterwards makes the base destructor's
    // Release return at once.
    RestoreSelections();
    if (m_hWnd)
        ::EndPaint(m_hWnd, &m_ps);
    m_hDC = nullptr;
    m_kind = Kind::None;
}

CClientDC::CClientDC(CWnd* wnd) : CClientDC(wnd ? wnd->GetSafeHwnd() : nullptr) {}

CClientDC::CClientDC(HWND hwnd) {
    m_hWnd = hwnd;
    m_hDC = ::GetDC(hwnd);
    // Kind::Window makes Release call ReleaseDC with the window kept in m_hWnd.
    m_kind = m_hDC ? Kind::Window : Kind::None;
}

CWindowDC::CWindowDC(CWnd* wnd) : CWindowDC(wnd ? wnd->GetSafeHwnd() : nullptr) {}

CWindowDC::CWindowDC(HWND hwnd) {
    m_hWnd = hwnd;
    m_hDC = ::GetWindowDC(hwnd);
    m_kind = m_hDC ? Kind::Window : Kind::None;
}
