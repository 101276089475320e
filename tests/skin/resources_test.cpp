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
    ::RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
}

// Live GDI objects of this process. Where GetGuiResources does not count them (Wine), the handle table is probed
// as tests/common/GuiCounts.h does, leaving out regions: Wine's window manager makes and frees update and visible
// regions of windows as it processes their teardown and paints, a few more or fewer at any moment.
DWORD CountGdiObjects(bool withRegions) {
    if (DWORD reported = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS))
        return reported;
    DWORD live = 0;
    for (UINT_PTR low = 0x20; low < 0x10000; low += 4) {
        DWORD type = ::GetObjectType(reinterpret_cast<HGDIOBJ>(low));
        live += type != 0 && (withRegions || type != OBJ_REGION);
    }
    return live;
}

TEST(Resources, RenderAndDestroyCyclesLeaveTheGdiObjectCountUnchanged) {
    GdiplusImagePtr fill = LoadPngResource(400);
    GdiplusImagePtr needle = MakeImage(60, 10, [](int, int) { return Opaque(RGB(250, 0, 250)); });
    LOGFONTW lf{};
    lf.lfHeight = -10;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    CFont font;
    font.CreateFontIndirect(&lf);

    // The first pages create the platform's own caches (fonts, stock objects of the tooltip and of GDI+).
    for (int i = 0; i < 3; ++i)
        OnePageLifetime(fill.get(), needle.get(), &font);
    const DWORD before = CountGdiObjects(false);
    ASSERT_GT(before, 0u) << "no way to count GDI objects here";
    for (int i = 0; i < 300; ++i) {
        OnePageLifetime(fill.get(), needle.get(), &font);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(CountGdiObjects(false), before);
}

TEST(Resources, RepeatedSkinRegionsLeaveTheRegionCountUnchanged) {
    // A hidden window: no paints, so only the regions SetSkinRegion makes and gives away are counted.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    PrintSurface skin(40, 30, RGB(255, 0, 255));
    SetSkinRegion(window, skin.Dc());
    const DWORD before = CountGdiObjects(true);
    for (int i = 0; i < 300; ++i)
        SetSkinRegion(window, skin.Dc());  // each call replaces the window's region; the old one goes
    EXPECT_EQ(CountGdiObjects(true), before);
    ::DestroyWindow(window);
}

}  // namespace
