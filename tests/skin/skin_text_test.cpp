// CSkinCtrl and CSkinText: the host background under the control, the memory bitmap following the window size,
// erase handlers that never erase, and the label's right-aligned, vertically centred text.
#include "skin/SkinCal.h"
#include "skin/SkinText.h"

#include "SkinTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace skintest;

namespace {

// Every pixel of the control's memory DC equals the host background at the control's place.
::testing::AssertionResult ShowsBackground(const CSkinCtrl& control, int left, int top, int w, int h) {
    // Walks every pixel and maps each one to the host background by adding the control's offset.
    // It reports the first mismatch with both colours.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF got = control.GetMemDC().GetPixel(x, y);
            if (got != BackgroundAt(left + x, top + y))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << ColourText(got) << ", background there is "
                       << ColourText(BackgroundAt(left + x, top + y));
        }
    return ::testing::AssertionSuccess();
}

// What GDI draws for `text` right-aligned and vertically centred in a box as high as the control and wide
// enough for all of it, on white: the reference the label's right end must match.
class TextReference {
public:
    // Measures the text with the font selected in a throwaway DC. It then draws it into a bitmap
    // 20 pixels wider than the text, so right alignment puts the whole string inside.
    TextReference(const std::wstring& text, HFONT font, int height) : m_height(height) {
        CDC probe;
        probe.CreateCompatibleDC(static_cast<HDC>(nullptr));
        ScopedSelectObject f(probe.GetSafeHdc(), font);
        m_width = probe.GetTextExtent(text).cx + 20;
        m_bmp.CreateDIBSection32(m_width, height);
        m_dc.CreateCompatibleDC(static_cast<HDC>(nullptr));
        m_dc.SelectObject(&m_bmp);
        m_dc.FillSolidRect(0, 0, m_width, height, RGB(255, 255, 255));
        m_dc.SetBkMode(TRANSPARENT);
        // The label comparisons below are exact, so this grey must be the colour the label draws
        // its text in.
        m_dc.SetTextColor(RGB(90, 90, 90));
        ScopedSelectObject g(m_dc.GetSafeHdc(), font);
        RECT r{0, 0, m_width, height};
        // DT_VCENTER takes effect only together with DT_SINGLELINE.
        m_dc.DrawText(text, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // Pixel x columns left of the right edge.
    COLORREF FromRight(int fromRight, int y) const { return m_dc.GetPixel(m_width - fromRight, y); }
    // FromRight(1) is the last column and FromRight(Width()) is column 0.
    int Width() const { return m_width; }

private:
    int m_width = 0;
    int m_height;
    CBitmap m_bmp;
    CDC m_dc;
};

// A plain white page skin for comparisons with TextReference.
struct WhiteSkin {
    // A white 32-bit page used as the label's background source, so its untouched pixels match the
    // white around TextReference's text.
    WhiteSkin(int w, int h) {
        bmp.CreateDIBSection32(w, h);
        dc.CreateCompatibleDC(static_cast<HDC>(nullptr));
        dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
    CBitmap bmp;
    CDC dc;
};

// Counts non-white pixels. Without this, a pixel-for-pixel comparison would also pass if both the
// label and the reference were blank.
int InkPixels(const CDC& dc, int w, int h) {
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += dc.GetPixel(x, y) != RGB(255, 255, 255);
    return n;
}

TEST(SkinText, EmptyTextPaintsOnlyTheBackgroundUnderTheControl) {
    CSkinText label;
    TestHost host({{kButtonA, &label}});
    ASSERT_TRUE(host.Open());
    label.m_pBkDC = &host.m_dcBk;
    TestHost::Place(label, 37, 53, 60, 21);
    label.Invalidate(TRUE);
    label.UpdateWindow();  // the real paint path
    EXPECT_TRUE(ShowsBackground(label, 37, 53, 60, 21));
    // And the paint presents exactly the memory DC.
    PrintSurface s = PrintClient(label.m_hWnd, 60, 21);
    // The label's bottom-right pixel (59, 20) must show the background at (96, 73).
    EXPECT_EQ(ColourText(s.At(59, 20)), ColourText(BackgroundAt(37 + 59, 53 + 20)));
}

TEST(SkinText, TextWiderThanTheControlShowsItsRightEnd) {
    CSkinText label;
    TestHost host({{kButtonA, &label}});
    ASSERT_TRUE(host.Open());
    WhiteSkin skin(600, 420);
    label.m_pBkDC = &skin.dc;
    LOGFONTW lf{};
    lf.lfHeight = -14;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    CFont font;
    font.CreateFontIndirect(&lf);
    label.m_pFont = &font;
    TestHost::Place(label, 30, 40, 50, 21);
    const std::wstring text = L"Intel(R) Core(TM) i7-920 CPU @ 2.67GHz";
    label.SetWindowText(text);
    label.Invalidate(TRUE);
    label.UpdateWindow();

    TextReference ref(text, font, 21);
    // The text must be at least 40 pixels wider than the 50-pixel label, so its left part is
    // surely clipped.
    ASSERT_GT(ref.Width(), 50 + 40) << "the text must be much wider than the label";
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(ColourText(label.GetMemDC().GetPixel(x, y)), ColourText(ref.FromRight(50 - x, y)))
                << x << "," << y;
    EXPECT_GT(InkPixels(label.GetMemDC(), 50, 21), 20);
}

TEST(SkinText, WithoutAFontTheSystemFontInGreyIsUsed) {
    CSkinText label;
    TestHost host({{kButtonA, &label}});
    ASSERT_TRUE(host.Open());
    WhiteSkin skin(600, 420);
    label.m_pBkDC = &skin.dc;
    TestHost::Place(label, 30, 40, 120, 24);
    label.SetWindowText(L"1.7 V");
    PrintClient(label.m_hWnd, 120, 24);  // WM_PRINTCLIENT paints the same way as WM_PAINT

    TextReference ref(L"1.7 V", static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)), 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120 && x < ref.Width(); ++x)
            ASSERT_EQ(ColourText(label.GetMemDC().GetPixel(119 - x, y)), ColourText(ref.FromRight(x + 1, y)))
                << x << " from the right, row " << y;
    EXPECT_GT(InkPixels(label.GetMemDC(), 120, 24), 10);
}

TEST(SkinCtrl, GrowingTheControlGrowsItsMemoryBitmap) {
    CSkinText label;
    TestHost host({{kButtonA, &label}});
    ASSERT_TRUE(host.Open());
    label.m_pBkDC = &host.m_dcBk;
    TestHost::Place(label, 100, 60, 20, 10);
    // Placed first at 20 x 10 and then at 90 x 40, so the second placement must replace the
    // smaller bitmap.
    TestHost::Place(label, 100, 60, 90, 40);
    PrintClient(label.m_hWnd, 90, 40);
    EXPECT_TRUE(ShowsBackground(label, 100, 60, 90, 40));
    BITMAP bm{};
    ::GetObjectW(::GetCurrentObject(label.GetMemDC().GetSafeHdc(), OBJ_BITMAP), sizeof bm, &bm);
    // Reads the size of the bitmap currently selected into the memory DC, not the window size.
    EXPECT_EQ(bm.bmWidth, 90);
    EXPECT_EQ(bm.bmHeight, 40);
}

// No m_pBkDC is set on either control. Painting and printing must still complete, which is all
// this test checks.
TEST(SkinCtrl, ControlWithoutBackgroundSourceStillPaints) {
    CSkinText label;
    CSkinCal meter;
    TestHost host({{kButtonA, &label}, {kButtonB, &meter}});
    ASSERT_TRUE(host.Open());
    TestHost::Place(label, 10, 10, 40, 20);
    TestHost::Place(meter, 60, 10, 16, 60);
    label.SetWindowText(L"220.0 MHz");
    meter.SetValue(50);
    label.Invalidate(TRUE);
    label.UpdateWindow();
    meter.UpdateWindow();
    PrintClient(label.m_hWnd, 40, 20);
    PrintClient(meter.m_hWnd, 16, 60);
    SUCCEED();
}

TEST(SkinCtrl, EraseHandlersNeverTouchTheDc) {
    CSkinText label;
    CSkinCal slider;
    TestHost host({{kButtonA, &label}, {kButtonB, &slider}});
    ASSERT_TRUE(host.Open());
    struct Case {
        CWnd* control;
        LRESULT answer;
    };
    const Case cases[] = {{&label, 0}, {&slider, 1}};
    for (const Case& c : cases) {
        PrintSurface s(20, 20, RGB(3, 4, 5));
        // The label answers 0 and the slider answers 1, yet neither may draw. The pre-filled
        // colour must survive.
        EXPECT_EQ(c.control->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(s.Dc())), c.answer);
        EXPECT_EQ(ColourText(s.At(1, 1)), ColourText(RGB(3, 4, 5)));
    }
}

}  // namespace
