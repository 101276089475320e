// Device-context wrappers: CDC (owning, borrowing or window-released), CPaintDC, CClientDC, CWindowDC.
// A CDC remembers the objects its selections replaced and puts them back before the DC goes away.
#pragma once

#include "framework/GdiObject.h"

#include <string>

class CWnd;

class CDC {
public:
    CDC() = default;
    virtual ~CDC() { Release(); }
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // An owned memory DC compatible with `other` (null: the screen).
    BOOL CreateCompatibleDC(CDC* other);
    BOOL CreateCompatibleDC(HDC other);
    // Borrow a DC owned elsewhere; it is neither deleted nor released.
    BOOL Attach(HDC dc);
    HDC Detach();
    // Restores the original selections and deletes (owned) or releases (window) the DC.
    void Release();
    BOOL DeleteDC() {
        Release();
        return TRUE;
    }

    // Selects and returns the previous object of that kind. The first object each selection replaced is put
    // back by Release, so objects selected here may be deleted after the DC is gone.
    HGDIOBJ SelectObject(HGDIOBJ obj);
    HGDIOBJ SelectObject(const CGdiObject* obj) { return SelectObject(obj ? obj->GetSafeHandle() : nullptr); }
    HGDIOBJ SelectStockObject(int index) { return SelectObject(::GetStockObject(index)); }
    void RestoreSelections();

    BOOL BitBlt(int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) const {
        return ::BitBlt(m_hDC, x, y, w, h, src, sx, sy, rop);
    }
    BOOL BitBlt(int x, int y, int w, int h, const CDC* src, int sx, int sy, DWORD rop) const {
        return BitBlt(x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) const {
        return ::StretchBlt(m_hDC, x, y, w, h, src, sx, sy, sw, sh, rop);
    }
    void FillSolidRect(const RECT& r, COLORREF color) const;
    void FillSolidRect(int x, int y, int w, int h, COLORREF color) const;
    int FillRect(const RECT& r, HBRUSH brush) const { return ::FillRect(m_hDC, &r, brush); }
    int SetBkMode(int mode) const { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetBkColor(COLORREF c) const { return ::SetBkColor(m_hDC, c); }
    COLORREF SetTextColor(COLORREF c) const { return ::SetTextColor(m_hDC, c); }
    int DrawText(const std::wstring& text, RECT* r, UINT format) const {
        return ::DrawTextW(m_hDC, text.c_str(), static_cast<int>(text.size()), r, format);
    }
    BOOL TextOut(int x, int y, const std::wstring& text) const {
        return ::TextOutW(m_hDC, x, y, text.c_str(), static_cast<int>(text.size()));
    }
    SIZE GetTextExtent(const std::wstring& text) const;
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF c) const { return ::SetPixel(m_hDC, x, y, c); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

protected:
    enum class Kind { None, Owned, Borrowed, Window, Paint };
    HDC m_hDC = nullptr;
    Kind m_kind = Kind::None;
    HWND m_hWnd = nullptr;

private:
    // Originals displaced by the first selection of each kind: pen, brush, font, bitmap, region-less palette.
    HGDIOBJ m_original[4] = {};
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    explicit CPaintDC(HWND hwnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    explicit CClientDC(HWND hwnd);
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    explicit CWindowDC(HWND hwnd);
};

// Selects an object for one scope and puts the previous one back.
class ScopedSelectObject {
public:
    ScopedSelectObject(HDC dc, HGDIOBJ obj) : m_dc(dc), m_old(obj ? ::SelectObject(dc, obj) : nullptr) {}
    ~ScopedSelectObject() {
        if (m_old)
            ::SelectObject(m_dc, m_old);
    }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};
