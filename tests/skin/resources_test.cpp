// Every control rendered, painted and destroyed a few hundred times leaves the GDI object count where it was.
#include "skin/BmButton.h"
#include "skin/CalTable.h"
#include "skin/FengShan.h"
#include "skin/PngResource.h"
#include "skin/SkinCal.h"
#include "skin/SkinRegion.h"
#include "skin/SkinText.h"
#include "skin/StaticGif.h"

#include "SkinTestSupport.h"
#include "tests/common/GuiCounts.h"

#include <gtest/gtest.h>

using namespace skintest;

namespace {

void OnePageLifetime(Gdiplus::Image* fill, Gdiplus::Image* needle, CFont* font) {
    CSkinText text;
    CSkinCal slider;
    CCalTable gauge;
    CFengShan fan;
    CBmButton button;
    CStaticGif gif;
    TestHost host({{kButtonA, &text},
                   {kButtonB, &slider},
                   {kButtonC, &gauge},
                   {kButtonD, &fan},
                   {kCheckBox, &button},
                   {kStatic, &gif}});
    ASSERT_TRUE(host.Open(400, 300));
    for (CSkinCtrl* c : {static_cast<CSkinCtrl*>(&text), static_cast<CSkinCtrl*>(&slider),
                         static_cast<CSkinCtrl*>(&gauge), static_cast<CSkinCtrl*>(&fan)})
        c->m_pBkDC = &host.m_dcBk;
    TestHost::Place(text, 10, 10, 80, 20);
    TestHost::Place(slider, 100, 10, 16, 128);
    TestHost::Place(gauge, 130, 10, 140, 140);
    TestHost::Place(fan, 280, 10, 100, 100);
    text.m_pFont = font;
    text.SetWindowText(L"3.60 GHz");
    slider.m_pFill = fill;
    slider.SetValue(40);
    gauge.LoadDigits(1);
    gauge.m_pNeedle = needle;
    gauge.m_nPivot = 6;
    gauge.m_nAngle = 328;
    gauge.m_dValue = 12.25;
    gauge.Render();
    fan.m_pImage = needle;
    fan.m_nStep = 17;
    fan.SendMessage(WM_TIMER, kFanTimerId);
    button.SetCheckBitmaps();
    button.SetTipText(L"已经解锁");
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    gif.SetImageFile(TestDataPath(L"three_frames.gif").c_str());
    gif.SendMessage(WM_TIMER, kGifTimerId);
    SetSkinRegion(host.m_hWnd, host.m_dcBk.GetSafeHdc());
    ::RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
}

TEST(Resources, RenderAndDestroyCyclesLeaveTheGdiObjectCountUnchanged) {
    GdiplusImagePtr fill = LoadPngResource(400);
    GdiplusImagePtr needle = MakeImage(60, 10, [](int, int) { return Opaque(RGB(250, 0, 250)); });
    LOGFONTW lf{};
    lf.lfHeight = -10;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    CFont font;
    font.CreateFontIndirect(&lf);

    OnePageLifetime(fill.get(), needle.get(), &font);  // first use creates the platform's own caches
    const DWORD before = testsupport::CountGdiObjects();
    ASSERT_GT(before, 0u) << "no way to count GDI objects here";
    for (int i = 0; i < 300; ++i) {
        OnePageLifetime(fill.get(), needle.get(), &font);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(testsupport::CountGdiObjects(), before);
}

}  // namespace
