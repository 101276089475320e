// CSkinCal and CSkinCalYijian: the level drawn from the bottom with its body, cap or thumb; values from the
// mouse; drag with capture; the posted notification; the one-key stops.
#include "skin/LevelPicture.h"
#include "skin/SkinCal.h"
#include "skin/SkinCalYijian.h"

#include "SkinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace skintest;

namespace {

constexpr int kLeft = 40;
constexpr int kTop = 20;
constexpr COLORREF kThumb = RGB(255, 255, 0);

// Level pictures whose rows say which row they are: enabled (row, 50, 200), disabled (row, 150, 50).
COLORREF FillRow(int row) {
    // Each row's red channel is its own row number, so a picture drawn a row too high or too low
    // shows up as a wrong red value. The tallest picture used has 237 rows, which fits in a byte.
    return RGB(row, 50, 200);
}
COLORREF DisabledRow(int row) {
    return RGB(row, 150, 50);
}
GdiplusImagePtr MakeLevel(int w, int h, COLORREF (*row)(int)) {
    return MakeImage(w, h, [row](int, int y) { return Opaque(row(y)); });
}
GdiplusImagePtr MakeThumb() {
    return MakeImage(14, 15, [](int, int) { return Opaque(kThumb); });
}

// MAKELPARAM keeps the low 16 bits, so negative coordinates such as -300 are packed as real mouse
// messages carry points above or left of the window.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// One stretch of rows of a column: the host background, picture rows counting up from `firstRow`, or the thumb.
enum class Shows { Background, Fill, Thumb };
struct Stretch {
    // For Fill, firstRow is the picture row expected at row from. Each row below it expects the
    // next picture row.
    int from, to;  // rows, inclusive
    Shows what;
    int firstRow;
};

::testing::AssertionResult ColumnShows(const CSkinCtrl& c,
                                       int x,
                                       const std::vector<Stretch>& stretches,
                                       COLORREF (*row)(int) = FillRow) {
    for (const Stretch& s : stretches)
        for (int y = s.from; y <= s.to; ++y) {
            // For example, {96, 161, Fill, 95} expects picture row 95 at control row 96 and
            // picture row 160 at control row 161.
            COLORREF want = s.what == Shows::Background ? BackgroundAt(kLeft + x, kTop + y)
                            : s.what == Shows::Thumb    ? kThumb
                                                        : row(s.firstRow + y - s.from);
            COLORREF got = c.GetMemDC().GetPixel(x, y);
            if (got != want)
                return ::testing::AssertionFailure()
                       << "column " << x << " row " << y << ": " << ColourText(got) << ", want " << ColourText(want);
        }
    return ::testing::AssertionSuccess();
}

struct Pictures {
    GdiplusImagePtr fill, disabled, thumb;
};

// Sets a slider up the way the hosts do: background, place, pictures, members, value, render.
template <typename Slider>
void SetUpSlider(Slider& s, TestHost& host, int w, int h, int fillX, const Pictures& p, int value) {
    s.m_pBkDC = &host.m_dcBk;
    TestHost::Place(s, kLeft, kTop, w, h);
    s.m_pThumb = p.thumb.get();
    s.m_pFill = p.fill.get();
    s.m_pFillDisabled = p.disabled.get();
    s.m_nFillX = fillX;
    s.m_bDraggable = p.thumb != nullptr;
    // SetValue comes last. The tests read pixels straight after it, so the value is rendered with
    // every picture already in place.
    s.SetValue(value);
}

struct RenderCase {
    const char* name;
    int w, h, pictureW, pictureH, fillX;
    bool thumb;
    int value;
    std::vector<Stretch> column;  // the column one pixel right of the level picture's left edge
};

// In the expected rows the picture is bottom-aligned: a 161-row picture in 162 rows shows picture
// row y - 1 at control row y. The level top is h - h * value / 100, so 50 on 162 rows gives row
// 81. The 15-row thumb starts there and the fill follows at row 96. At 0 the thumb is held at rows
// 147 to 161 so it stays inside. A meter draws picture rows 0 and 1 as a cap at the level top.
// Value 1 on 128 rows gives 1 level row (1.28 cut down), so only one cap row shows.
TEST(Slider, RendersBodyCapAndThumbFromTheBottom) {
    const RenderCase cases[] = {
        {"slider at 0: no body, thumb at the bottom",
         14,
         162,
         6,
         161,
         4,
         true,
         0,
         {{0, 146, Shows::Background, 0}, {147, 161, Shows::Thumb, 0}}},
        {"slider at 100: thumb at the top, body below it",
         14,
         162,
         6,
         161,
         4,
         true,
         100,
         {{0, 14, Shows::Thumb, 0}, {15, 161, Shows::Fill, 14}}},
        {"slider at 50: thumb on the level edge",
         14,
         162,
         6,
         161,
         4,
         true,
         50,
         {{0, 80, Shows::Background, 0}, {81, 95, Shows::Thumb, 0}, {96, 161, Shows::Fill, 95}}},
        {"meter at 0: cap below the bottom, nothing visible",
         16,
         128,
         10,
         127,
         2,
         false,
         0,
         {{0, 127, Shows::Background, 0}}},
        {"meter at 100: cap rows 0-1, body rows 2 to h-1",
         16,
         128,
         10,
         127,
         2,
         false,
         100,
         {{0, 1, Shows::Fill, 0}, {2, 127, Shows::Fill, 1}}},
        {"meter at 50",
         16,
         128,
         10,
         127,
         2,
         false,
         50,
         {{0, 63, Shows::Background, 0}, {64, 65, Shows::Fill, 0}, {66, 127, Shows::Fill, 65}}},
        {"meter level of 1 row: cap only, no body",
         16,
         128,
         10,
         127,
         2,
         false,
         1,
         {{0, 126, Shows::Background, 0}, {127, 127, Shows::Fill, 0}}},
        {"meter level of 2 rows: cap only, no body",
         16,
         128,
         10,
         127,
         2,
         false,
         2,
         {{0, 125, Shows::Background, 0}, {126, 127, Shows::Fill, 0}}},
        {"picture shorter than the body: the body is clipped to the picture",
         14,
         240,
         9,
         237,
         2,
         false,
         100,
         {{0, 1, Shows::Fill, 0}, {2, 2, Shows::Background, 0}, {3, 239, Shows::Fill, 0}}},
    };
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinCal slider;
        TestHost host({{kButtonA, &slider}});
        ASSERT_TRUE(host.Open());
        Pictures p{MakeLevel(c.pictureW, c.pictureH, FillRow), nullptr, c.thumb ? MakeThumb() : nullptr};
        SetUpSlider(slider, host, c.w, c.h, c.fillX, p, c.value);
        EXPECT_TRUE(ColumnShows(slider, c.fillX + 1, c.column));
        // Right of the level picture there is only background (and the thumb).
        if (!c.thumb) {
            EXPECT_TRUE(ColumnShows(slider, c.fillX + c.pictureW, {{0, c.h - 1, Shows::Background, 0}}));
        }
    }
}

TEST(Slider, DisabledShowsTheDisabledPictureOrAnEmptyBar) {
    CSkinCal slider;
    CSkinCal meter;
    TestHost host({{kButtonA, &slider}, {kButtonB, &meter}});
    ASSERT_TRUE(host.Open());
    Pictures p{MakeLevel(6, 161, FillRow), MakeLevel(6, 161, DisabledRow), MakeThumb()};
    slider.EnableWindow(FALSE);
    SetUpSlider(slider, host, 14, 162, 4, p, 100);
    // Same place as the enabled case, but the rows come from the disabled picture.
    EXPECT_TRUE(ColumnShows(slider, 5, {{15, 161, Shows::Fill, 14}}, DisabledRow));

    Pictures m{MakeLevel(10, 127, FillRow), nullptr, nullptr};
    meter.EnableWindow(FALSE);
    SetUpSlider(meter, host, 16, 128, 2, m, 100);
    // A disabled meter with no disabled picture shows no level at all, only background.
    EXPECT_TRUE(ColumnShows(meter, 3, {{0, 127, Shows::Background, 0}}));
}

TEST(Slider, SetValueClampsToTheBar) {
    CSkinCal meter;
    TestHost host({{kButtonA, &meter}});
    ASSERT_TRUE(host.Open());
    Pictures m{MakeLevel(10, 127, FillRow), nullptr, nullptr};
    SetUpSlider(meter, host, 16, 128, 2, m, 250);
    // 250 is stored as 100 and -7 as 0. The drawing follows the clamped value.
    EXPECT_EQ(meter.m_nValue, 100);
    EXPECT_TRUE(ColumnShows(meter, 3, {{0, 1, Shows::Fill, 0}, {2, 127, Shows::Fill, 1}}));
    meter.SetValue(-7);
    EXPECT_EQ(meter.m_nValue, 0);
    EXPECT_TRUE(ColumnShows(meter, 3, {{0, 127, Shows::Background, 0}}));
}

TEST(OneKeySlider, StopsAreUnevenlySpaced) {
    // The stops are 0, 33, 54, 79 and 100. The pairs show the switch points: raw 12 still gives 0
    // but 13 gives 33, and the same holds at 37/38, 62/63 and 87/88.
    const int cases[][2] = {{0, 0},   {12, 0},  {13, 33},  {37, 33},  {38, 54},  {62, 54},
                            {63, 79}, {87, 79}, {88, 100}, {99, 100}, {100, 100}};
    for (auto& c : cases)
        EXPECT_EQ(SnapToOneKeyStop(c[0]), c[1]) << "raw " << c[0];
}

TEST(OneKeySlider, PressSnapsAndMovesTheThumb) {
    struct Case {
        int y;
        int value;
    };
    // On 240 rows: 120 is raw 50, 30 raw 88, 211 raw 13; above and below the control give the ends.
    const Case cases[] = {{120, 54}, {30, 100}, {211, 33}, {0, 100}, {240, 0}, {-50, 100}, {400, 0}, {170, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        CSkinCalYijian slider;
        TestHost host({{kButtonA, &slider}});
        ASSERT_TRUE(host.Open());
        Pictures p{MakeLevel(9, 237, FillRow), MakeLevel(9, 237, DisabledRow), MakeThumb()};
        SetUpSlider(slider, host, 14, 240, 2, p, 0);
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, c.y));
        EXPECT_EQ(slider.m_nValue, c.value);
        // With value 54, 240 * 54 / 100 = 129, so the thumb top is 111. With value 0 it would be
        // 240, so it is held at 225 to keep the 15-row thumb inside.
        const int thumbTop = std::min(240 - 240 * c.value / 100, 240 - 15);
        EXPECT_TRUE(ColumnShows(slider, 0, {{thumbTop, thumbTop + 14, Shows::Thumb, 0}}));
        if (thumbTop > 0) {
            EXPECT_TRUE(ColumnShows(slider, 0, {{thumbTop - 1, thumbTop - 1, Shows::Background, 0}}));
        }
        slider.SendMessage(WM_LBUTTONUP, 0, At(5, c.y));
        // A one-key press moves the value to a stop by itself, but a press and release without
        // moves posts nothing.
        EXPECT_TRUE(TakePosted(host.m_hWnd, WM_SKINCAL_MOVED).empty());
    }
}

TEST(OneKeySlider, DragFollowsTheStopsThroughTheCapture) {
    CSkinCalYijian slider;
    TestHost host({{kButtonA, &slider}});
    ASSERT_TRUE(host.Open());
    Pictures p{MakeLevel(9, 237, FillRow), nullptr, MakeThumb()};
    SetUpSlider(slider, host, 14, 240, 2, p, 0);
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 230));
    EXPECT_EQ(::GetCapture(), slider.m_hWnd);
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(5, 120));
    EXPECT_EQ(slider.m_nValue, 54);
    // x = 60 is outside the 14-pixel control and y = -300 is above it. The captured move still
    // counts and gives 100.
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(60, -300));
    EXPECT_EQ(slider.m_nValue, 100);
    slider.SendMessage(WM_LBUTTONUP, 0, At(60, -300));
    EXPECT_NE(::GetCapture(), slider.m_hWnd);
    slider.SendMessage(WM_MOUSEMOVE, 0, At(5, 200));
    // After the button is up the capture is gone, so a later move leaves the value alone.
    EXPECT_EQ(slider.m_nValue, 100);
}

TEST(Slider, DragPostsEveryMoveToTheParent) {
    CSkinCal slider;
    TestHost host({{kButtonA, &slider}});
    ASSERT_TRUE(host.Open());
    Pictures p{MakeLevel(6, 161, FillRow), nullptr, MakeThumb()};
    SetUpSlider(slider, host, 14, 162, 4, p, 30);

    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 81));
    // Unlike the one-key slider, a plain slider changes its value only through moves.
    EXPECT_EQ(slider.m_nValue, 30) << "a press alone changes nothing";
    EXPECT_TRUE(TakePosted(host.m_hWnd, WM_SKINCAL_MOVED).empty());

    // 81 of 162 rows is 50; the same position again still posts; above the control is 100, below it 0.
    for (int y : {81, 81, -20, 500})
        slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(5, y));
    // Each captured move posts its value in wParam, even when it repeats the last one. -20 gives
    // 100 and 500 gives 0.
    EXPECT_EQ(TakePosted(host.m_hWnd, WM_SKINCAL_MOVED), (std::vector<WPARAM>{50, 50, 100, 0}));
    // The last posted value, 0, is also what is drawn: the thumb sits at the bottom.
    EXPECT_TRUE(ColumnShows(slider, 0, {{0, 146, Shows::Background, 0}, {147, 161, Shows::Thumb, 0}}));

    slider.SendMessage(WM_LBUTTONUP, 0, At(5, 500));
    slider.SendMessage(WM_MOUSEMOVE, 0, At(5, 10));
    EXPECT_TRUE(TakePosted(host.m_hWnd, WM_SKINCAL_MOVED).empty());
    EXPECT_EQ(slider.m_nValue, 0);
}

TEST(Slider, DisabledSliderMeterAndFlatControlCannotBeDragged) {
    struct Case {
        const char* name;
        bool thumb;
        bool enabled;
        int height;
    };
    const Case cases[] = {
        {"disabled slider", true, false, 162},
        {"meter (not draggable)", false, true, 128},
        {"slider without height", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinCal slider;
        TestHost host({{kButtonA, &slider}});
        ASSERT_TRUE(host.Open());
        Pictures p{MakeLevel(6, 161, FillRow), MakeLevel(6, 161, DisabledRow), c.thumb ? MakeThumb() : nullptr};
        slider.EnableWindow(c.enabled);
        // The third case places the control with no height at all.
        SetUpSlider(slider, host, 14, c.height, 4, p, 20);
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 10));
        slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(5, 5));
        slider.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
        EXPECT_TRUE(TakePosted(host.m_hWnd, WM_SKINCAL_MOVED).empty());
        // None of the three accepts the drag, so the value stays at the 20 it was set to.
        EXPECT_EQ(slider.m_nValue, 20);
    }
}

TEST(Slider, LosingTheCaptureEndsTheDrag) {
    CSkinCal slider;
    TestHost host({{kButtonA, &slider}});
    ASSERT_TRUE(host.Open());
    Pictures p{MakeLevel(6, 161, FillRow), nullptr, MakeThumb()};
    SetUpSlider(slider, host, 14, 162, 4, p, 30);
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 81));
    ::SetCapture(host.m_hWnd);  // another window takes the mouse, as a menu or a drag elsewhere would
    ::ReleaseCapture();
    slider.SendMessage(WM_MOUSEMOVE, 0, At(5, 10));
    EXPECT_TRUE(TakePosted(host.m_hWnd, WM_SKINCAL_MOVED).empty());
    EXPECT_EQ(slider.m_nValue, 30);
}

}  // namespace
