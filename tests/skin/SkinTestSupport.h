// Shared fixtures of the skinned-control tests: a host page dialog with a patterned background DC, pictures
// made at run time, pixel helpers and the process's GDI object count.
#pragma once

#include "framework/DC.h"
#include "framework/Dialog.h"
#include "framework/GdiplusImage.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace skintest {

// Ids of the host template (tests/skin/skin_test.rc).
constexpr UINT kHostDialogId = 100;
constexpr int kButtonA = 1001;
constexpr int kButtonB = 1002;
constexpr int kButtonC = 1003;
constexpr int kButtonD = 1004;
constexpr int kCheckBox = 1010;
constexpr int kStatic = 1020;

// Colours of the pictures in tests/skin/data (see make_data.py).
constexpr COLORREF kCheckUnchecked = RGB(200, 0, 0);
constexpr COLORREF kCheckChecked = RGB(0, 160, 0);
constexpr COLORREF kCheckDisabled = RGB(128, 128, 128);
constexpr COLORREF kPushFirst = RGB(10, 20, 200);
constexpr COLORREF kPushSecond = RGB(200, 200, 10);
constexpr COLORREF kQuadTopLeft = RGB(1, 120, 240);
constexpr COLORREF kPoint = RGB(0, 255, 0);
inline COLORREF DigitColour(int d) {
    return RGB(255, 20 * d, 0);
}

// The host page's skin: every pixel says where it is, so a copied background shows which part was copied.
inline COLORREF BackgroundAt(int x, int y) {
    return RGB(x & 0xFF, y & 0xFF, 0x40);
}

// A borderless page made from the test template, with a background DC of its client size. The listed
// controls are attached by data exchange before initialisation, like the program's pages attach theirs.
class TestHost : public CDialog {
public:
    explicit TestHost(std::vector<std::pair<int, CWnd*>> controls);

    // Creates the page, sizes it to width x height pixels and shows it without activating it.
    bool Open(int width = 600, int height = 420);

    // Moves a control to a pixel rectangle of the page's client area.
    static void Place(CWnd& control, int x, int y, int w, int h);

    CDC m_dcBk;
    std::vector<std::pair<UINT, UINT>> m_commands;  // (control id, notification) in arrival order

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCmdMsg(UINT id, UINT code) override;

private:
    std::vector<std::pair<int, CWnd*>> m_controls;
    CBitmap m_bmpBk;
};

// Dispatches whatever is queued for this thread (posted messages, paints).
void PumpMessages();
// Posted messages of one kind waiting for `hwnd`, removed from the queue: their wParam values in order.
std::vector<WPARAM> TakePosted(HWND hwnd, UINT message);

// A 32-bit ARGB picture whose pixels come from `colour(x, y)` (Gdiplus::Color::MakeARGB values).
GdiplusImagePtr MakeImage(int width, int height, const std::function<Gdiplus::ARGB(int x, int y)>& colour);
Gdiplus::ARGB Opaque(COLORREF c);

// A 32-bit memory DC of the given size filled with one colour, to print a window into.
class PrintSurface {
public:
    PrintSurface(int width, int height, COLORREF fill);
    // Filled, then painted by `hwnd` through WM_PRINTCLIENT.
    PrintSurface(HWND hwnd, int width, int height, COLORREF fill);
    HDC Dc() const { return m_dc.GetSafeHdc(); }
    COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }

private:
    CBitmap m_bmp;
    CDC m_dc;
};

// Sends WM_PRINTCLIENT to a control and returns the surface it painted on (filled with `fill` beforehand).
PrintSurface PrintClient(HWND hwnd, int width, int height, COLORREF fill = RGB(1, 2, 3));

std::string ColourText(COLORREF c);

std::wstring TestDataPath(const wchar_t* name);

}  // namespace skintest
