// LoadPngResource, CStaticGif and SetSkinRegion.
#include "skin/PngResource.h"
#include "skin/SkinRegion.h"
#include "skin/StaticGif.h"

#include "SkinTestSupport.h"

#include <gtest/gtest.h>

using namespace skintest;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Reads one pixel back as a packed ARGB value, so the comparisons below check alpha as well as
// colour. The type is checked with EXPECT rather than ASSERT because gtest's ASSERT macros work
// only in functions that return void.
Gdiplus::ARGB PixelOf(Gdiplus::Image& image, int x, int y) {
    EXPECT_EQ(image.GetType(), Gdiplus::ImageTypeBitmap);
    Gdiplus::Color c;
    static_cast<Gdiplus::Bitmap&>(image).GetPixel(x, y, &c);
    return c.GetValue();
}

// Resource 400 is a 5 x 4 PNG. Checking opposite corners catches images that are flipped or
// shifted.
TEST(PngResource, LoadsPngAndFallsBackToBitmapResources) {
    GdiplusImagePtr png = LoadPngResource(400);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->GetWidth(), 5u);
    EXPECT_EQ(png->GetHeight(), 4u);
    EXPECT_EQ(PixelOf(*png, 0, 0), Gdiplus::Color::MakeARGB(255, 30, 60, 90));
    // An alpha of 128 here shows that the PNG's partial transparency comes through decoding and is
    // not flattened to opaque.
    EXPECT_EQ(PixelOf(*png, 4, 3), Gdiplus::Color::MakeARGB(128, 250, 0, 0));

    // A BITMAP resource of that id is decoded too.
    GdiplusImagePtr bmp = LoadPngResource(401);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->GetWidth(), 6u);
    EXPECT_EQ(bmp->GetHeight(), 3u);
    // Pixel (5, 2) is the last column of the last row of the 6 x 3 bitmap.
    EXPECT_EQ(PixelOf(*bmp, 5, 2), Gdiplus::Color::MakeARGB(255, 12, 34, 56));
}

// 9999 names no resource at all. kHostDialogId does name a resource, but a dialog, so the loader
// must look resources up by type and not by id alone.
TEST(PngResource, IdThatIsNeitherPngNorBitmapGivesNull) {
    EXPECT_FALSE(LoadPngResource(9999));
    EXPECT_FALSE(LoadPngResource(static_cast<WORD>(kHostDialogId)));  // a dialog template
}

TEST(PngResource, UndecodableResourceGivesNullNotAnEmptyImage) {
    // Resource 402 exists but cannot be decoded. The loader must return null rather than an image
    // object whose status is a failure.
    EXPECT_FALSE(LoadPngResource(402));
}

struct Gif {
    CStaticGif gif;
    TestHost host{{{kStatic, &gif}}};
    // The surface is pre-filled with RGB(1, 2, 3), and (3, 2) lies inside the 8 x 6 frame. A
    // control that paints nothing therefore reads back as that odd colour, not as white or black.
    COLORREF Shown() const { return PrintClient(gif.m_hWnd, 20, 20, RGB(1, 2, 3)).At(3, 2); }
    // Sends the GIF timer id directly, so frames step only when the test says so and never with
    // wall-clock time.
    void Tick() { gif.SendMessage(WM_TIMER, kGifTimerId); }
    // Stops the real animation timer so that only the test's ticks step the frames; TRUE if it was running.
    bool StopTimer() { return ::KillTimer(gif.m_hWnd, kGifTimerId) != FALSE; }
};

TEST(StaticGif, ThreeFramesStepOnePerTickAndWaitWhileHidden) {
    Gif g;
    ASSERT_TRUE(g.host.Open());
    g.gif.SetImageFile(TestDataPath(L"three_frames.gif").c_str());
    EXPECT_TRUE(g.StopTimer()) << "the animation timer runs";
    RECT r{};
    g.gif.GetClientRect(&r);
    // Loading the file resizes the control's client area to the GIF's 8 x 6 frame.
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(r.bottom, 6);

    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    EXPECT_EQ(ColourText(g.Shown()), ColourText(red));
    // The frames are red, green and blue. Starting on red, four ticks give green, blue, then red
    // again as the index wraps, then green.
    for (COLORREF want : {green, blue, red, green}) {
        g.Tick();
        EXPECT_EQ(ColourText(g.Shown()), ColourText(want));
    }

    g.gif.ShowWindow(SW_HIDE);
    g.Tick();
    g.Tick();
    g.gif.ShowWindow(SW_SHOWNA);
    // The two ticks sent while hidden left the frame at green, so the next visible tick moves on
    // to blue.
    EXPECT_EQ(ColourText(g.Shown()), ColourText(green)) << "no frame advanced while hidden";
    g.Tick();
    EXPECT_EQ(ColourText(g.Shown()), ColourText(blue));
}

TEST(StaticGif, SingleFrameKeepsItsFrameAndIsRepaintedEachTick) {
    Gif g;
    ASSERT_TRUE(g.host.Open());
    g.gif.SetImageFile(TestDataPath(L"one_frame.gif").c_str());
    EXPECT_TRUE(g.StopTimer());
    g.gif.UpdateWindow();
    g.Tick();
    // UpdateWindow emptied the update region first, so a non-empty one now can only come from the
    // tick, even though the single frame never changes.
    EXPECT_TRUE(::GetUpdateRect(g.gif.m_hWnd, nullptr, FALSE));
    EXPECT_EQ(ColourText(g.Shown()), ColourText(RGB(0, 0, 255)));
}

TEST(StaticGif, EmptyControlIsWhiteAndANullPathStopsTheAnimation) {
    Gif g;
    ASSERT_TRUE(g.host.Open());
    EXPECT_EQ(ColourText(g.Shown()), ColourText(kWhite));
    g.gif.SetImageFile(TestDataPath(L"three_frames.gif").c_str());
    g.gif.SetImageFile(nullptr);
    // Loading then clearing must kill the timer, so KillTimer finds nothing to stop.
    EXPECT_FALSE(g.StopTimer()) << "timer 100 was stopped";
    EXPECT_EQ(ColourText(g.Shown()), ColourText(kWhite));
}

TEST(StaticGif, UnreadableFileStartsNoAnimationAndTicksDoNothing) {
    Gif g;
    ASSERT_TRUE(g.host.Open());
    g.gif.SetImageFile(TestDataPath(L"missing.gif").c_str());
    EXPECT_FALSE(g.StopTimer());
    // The control holds an image without a picture: it paints nothing over what is there.
    EXPECT_EQ(ColourText(g.Shown()), ColourText(RGB(1, 2, 3)));
    for (int i = 0; i < 3; ++i)
        g.Tick();
    EXPECT_EQ(ColourText(g.Shown()), ColourText(RGB(1, 2, 3)));
}

TEST(SkinRegion, RemovesExactlyTheMagentaPixelsOfTheCornerSquares) {
    struct Case {
        int w, h;
    };
    // The second window is narrower and lower than two corner squares: the squares overlap.
    for (const Case c : {Case{40, 30}, Case{15, 12}}) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        TestHost host({});
        ASSERT_TRUE(host.Open(c.w, c.h));
        RECT client{};
        host.GetClientRect(&client);
        ASSERT_EQ(client.right, c.w);
        ASSERT_EQ(client.bottom, c.h);

        // A skin with magenta on every third diagonal, corners and middle alike.
        PrintSurface skin(c.w, c.h, RGB(90, 90, 90));
        auto magenta = [](int x, int y) { return (x + y) % 3 == 0; };
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (magenta(x, y))
                    ::SetPixel(skin.Dc(), x, y, kSkinRegionKey);
        SetSkinRegion(host.m_hWnd, skin.Dc());

        CRgn region;
        region.CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(::GetWindowRgn(host.m_hWnd, region), ERROR);
        int removed = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // The corner squares are 10 x 10. At 40 x 30 a pixel counts if x < 10 or x >= 30,
                // and y < 10 or y >= 20. At 15 x 12 the tests x < 10 || x >= 5 and y < 10 || y >=
                // 2 cover every pixel, so every magenta pixel is cut.
                const bool inCorner = (x < 10 || x >= c.w - 10) && (y < 10 || y >= c.h - 10);
                const bool cut = inCorner && magenta(x, y);
                removed += cut;
                // Both directions are checked: every corner magenta pixel is outside the region,
                // and every other pixel, magenta in the middle included, is inside.
                ASSERT_EQ(::PtInRegion(region, x, y) == FALSE, cut) << x << "," << y;
            }
        // About a third of the corner pixels are magenta. This guards against passing because
        // nothing was cut.
        EXPECT_GT(removed, 20);
        EXPECT_FALSE(::PtInRegion(region, c.w, 0)) << "nothing outside the window";
    }
}

TEST(SkinRegion, SkinWithoutMagentaCornersGivesAPlainRectangle) {
    TestHost host({});
    ASSERT_TRUE(host.Open(30, 20));
    PrintSurface skin(30, 20, RGB(255, 0, 254));  // almost magenta is not magenta
    SetSkinRegion(host.m_hWnd, skin.Dc());
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(host.m_hWnd, region), ERROR);
    RECT box{};
    // SIMPLEREGION means a single rectangle, and the box equals the full 30 x 20 client area.
    EXPECT_EQ(::GetRgnBox(region, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 20);
}

}  // namespace
