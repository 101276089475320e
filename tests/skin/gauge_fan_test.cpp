// CCalTable and CFengShan: readout cells, needle direction about the pivot, the fan's step, wrap and
// drawing while hidden.
#include "skin/CalTable.h"
#include "skin/FengShan.h"

#include "SkinTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace skintest;

namespace {

constexpr int kLeft = 30;
constexpr int kTop = 10;
constexpr COLORREF kNeedle = RGB(250, 0, 250);
constexpr COLORREF kBlade = RGB(0, 200, 0);

bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 8 && std::abs(GetGValue(a) - GetGValue(b)) <= 8 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 8;
}

bool IsBackground(const CSkinCtrl& c, int x, int y) {
    return c.GetMemDC().GetPixel(x, y) == BackgroundAt(kLeft + x, kTop + y);
}

// The readout as text, one character per cell: a digit, '.', or ' ' where the cell shows the background.
std::string ReadCells(const CCalTable& g, int x0, int y0, int advance) {
    std::string cells;
    for (int i = 0; i < 7; ++i) {
        const int x = x0 + i * advance + 3;
        const int y = y0 + 3;
        COLORREF c = g.GetMemDC().GetPixel(x, y);
        char ch = '?';
        if (c == BackgroundAt(kLeft + x, kTop + y))
            ch = ' ';
        else if (c == kPoint)
            ch = '.';
        for (int d = 0; d < 10; ++d)
            if (c == DigitColour(d))
                ch = static_cast<char>('0' + d);
        cells += ch;
    }
    return cells;
}

struct Gauge {
    CCalTable gauge;
    TestHost host{{{kButtonA, &gauge}}};
    bool Open(int size) {
        if (!host.Open())
            return false;
        gauge.m_pBkDC = &host.m_dcBk;
        TestHost::Place(gauge, kLeft, kTop, size, size);
        return true;
    }
};

TEST(Gauge, ReadoutCellsForEachDigitStyle) {
    struct Case {
        int style, size, x, y, advance;
        double value;
        const char* cells;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, 240, 74, 184, 14, 3.5, "  3.500"},
        {0, 240, 74, 184, 14, 12.25, " 12.250"},
        {0, 240, 74, 184, 14, 0.0, "   .000"},
        {1, 140, 45, 98, 9, 3.5, "  3.500"},
        {1, 140, 45, 98, 9, 100.0, "100.000"},
        {1, 140, 45, 98, 9, 0.5, "   .500"},
        {3, 240, 69, 169, 14, 123.456, "123.456"},
        {3, 240, 69, 169, 14, 10.0, " 10.000"},
        {4, 150, 49, 100, 9, 220.0, "220.000"},
        {4, 150, 49, 100, 9, 0.001, "   .001"},
        // Values of 1000 and more keep their last three integer digits.
        {0, 240, 74, 184, 14, 1234.5, "234.500"},
        {4, 150, 49, 100, 9, 10005.0, "  5.000"},
        // Nothing to show for values without digit pictures: no cell is read from outside the table.
        {0, 240, 74, 184, 14, -1.5, "       "},
        {1, 140, 45, 98, 9, nan, "       "},
        {1, 140, 45, 98, 9, inf, "       "},
        {1, 140, 45, 98, 9, -inf, "       "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << c.style << " value " << c.value);
        Gauge g;
        ASSERT_TRUE(g.Open(c.size));
        g.gauge.LoadDigits(c.style);
        g.gauge.m_dValue = c.value;
        g.gauge.Render();
        EXPECT_EQ(ReadCells(g.gauge, c.x, c.y, c.advance), c.cells);
    }
}

TEST(Gauge, NoReadoutWithoutADigitStyle) {
    for (int style : {-1, 2, 5}) {
        Gauge g;
        ASSERT_TRUE(g.Open(240));
        if (style >= 0)
            g.gauge.LoadDigits(style);
        g.gauge.m_dValue = 3.5;
        g.gauge.Render();
        EXPECT_EQ(ReadCells(g.gauge, 74, 184, 14), "       ") << "style " << style;
        EXPECT_EQ(ReadCells(g.gauge, 45, 98, 9), "       ") << "style " << style;
    }
}

TEST(Gauge, NeedlePointsByItsAngleAboutThePivot) {
    struct Case {
        int angle;
        double dx, dy;  // where the needle must point from the centre, y down
    };
    const Case cases[] = {
        {0, -1, 0}, {90, 0, -1}, {180, 1, 0}, {270, 0, 1}, {328, -0.848, 0.530},
    };
    auto needle = MakeImage(60, 10, [](int, int) { return Opaque(kNeedle); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Gauge g;
        ASSERT_TRUE(g.Open(140));
        g.gauge.m_pNeedle = needle.get();
        g.gauge.m_nPivot = 6;
        g.gauge.m_nAngle = c.angle;
        g.gauge.Render();
        const int cx = 70, cy = 70;
        for (int d = 10; d <= 50; d += 8) {
            // Along the needle, the needle; the opposite way beyond the pivot end and at right angles, none.
            const int x = cx + static_cast<int>(std::lround(c.dx * d));
            const int y = cy + static_cast<int>(std::lround(c.dy * d));
            EXPECT_TRUE(Near(g.gauge.GetMemDC().GetPixel(x, y), kNeedle)) << "distance " << d;
            EXPECT_TRUE(IsBackground(g.gauge, cx - (x - cx), cy - (y - cy))) << "opposite, distance " << d;
            EXPECT_TRUE(IsBackground(g.gauge, cx - (y - cy), cy + (x - cx))) << "across, distance " << d;
        }
    }
}

TEST(Gauge, PivotSitsOnTheDialCentre) {
    Gauge g;
    ASSERT_TRUE(g.Open(240));
    auto needle = MakeImage(104, 17, [](int, int) { return Opaque(kNeedle); });
    g.gauge.m_pNeedle = needle.get();
    g.gauge.m_nPivot = 10;
    g.gauge.m_nAngle = 0;
    g.gauge.Render();
    // At angle 0 the needle ends 10 pixels right of the centre (120, 120) and reaches 94 pixels to its left.
    EXPECT_TRUE(Near(g.gauge.GetMemDC().GetPixel(120 + 8, 120), kNeedle));
    EXPECT_TRUE(IsBackground(g.gauge, 120 + 12, 120));
    EXPECT_TRUE(Near(g.gauge.GetMemDC().GetPixel(120 - 92, 120), kNeedle));
    EXPECT_TRUE(IsBackground(g.gauge, 120 - 96, 120));
    EXPECT_TRUE(Near(g.gauge.GetMemDC().GetPixel(100, 120 - 7), kNeedle));
    EXPECT_TRUE(IsBackground(g.gauge, 100, 120 - 11));
}

// A fan picture with one blade: a bar from the picture's centre to its right edge.
GdiplusImagePtr MakeFan() {
    return MakeImage(60, 60, [](int x, int y) {
        return (x >= 32 && x <= 58 && y >= 27 && y <= 33) ? Opaque(kBlade) : Gdiplus::ARGB(0);
    });
}

// Where the blade of a 100 x 100 fan is, 25 pixels out from the centre, at `angle` degrees.
POINT BladeAt(double angle) {
    const double rad = angle * 3.14159265358979 / 180.0;
    return POINT{50 + static_cast<LONG>(std::lround(25 * std::cos(rad))),
                 50 + static_cast<LONG>(std::lround(25 * std::sin(rad)))};
}

struct Fan {
    CFengShan fan;
    TestHost host{{{kButtonA, &fan}}};
    GdiplusImagePtr picture = MakeFan();
    bool Open(int step) {
        if (!host.Open())
            return false;
        fan.m_pBkDC = &host.m_dcBk;
        TestHost::Place(fan, kLeft, kTop, 100, 100);
        fan.m_pImage = picture.get();
        fan.m_nStep = step;
        fan.Render();
        return true;
    }
    void Tick(UINT_PTR id = kFanTimerId) { fan.SendMessage(WM_TIMER, id); }
    bool BladeShownAt(double angle) const {
        POINT p = BladeAt(angle);
        return Near(fan.GetMemDC().GetPixel(p.x, p.y), kBlade);
    }
};

TEST(Fan, TurnsByItsStepAndWrapsToZero) {
    Fan f;
    ASSERT_TRUE(f.Open(17));
    EXPECT_TRUE(f.BladeShownAt(0));
    f.Tick();
    EXPECT_TRUE(f.BladeShownAt(17));
    EXPECT_FALSE(f.BladeShownAt(0));
    f.Tick(5);  // other timers do not turn it
    EXPECT_TRUE(f.BladeShownAt(17));
    for (int i = 1; i < 21; ++i)
        f.Tick();
    EXPECT_TRUE(f.BladeShownAt(357));
    f.Tick();  // 374 is past a full turn: back to 0, not to 14
    EXPECT_TRUE(f.BladeShownAt(0));
    EXPECT_FALSE(f.BladeShownAt(14));
}

TEST(Fan, HiddenFanKeepsTurningAndPaintsTheCurrentAngleWhenShown) {
    Fan f;
    ASSERT_TRUE(f.Open(27));
    ::ShowWindow(f.host.m_hWnd, SW_HIDE);
    f.Tick();
    f.Tick();
    // Nothing was drawn while hidden.
    EXPECT_TRUE(f.BladeShownAt(0));
    ::ShowWindow(f.host.m_hWnd, SW_SHOWNOACTIVATE);
    f.fan.Invalidate(TRUE);
    f.fan.UpdateWindow();
    EXPECT_TRUE(f.BladeShownAt(54));
    EXPECT_FALSE(f.BladeShownAt(0));
}

TEST(Gauge, MissingPicturesDrawOnlyTheBackground) {
    Gauge g;
    ASSERT_TRUE(g.Open(140));
    g.gauge.m_nAngle = 90;
    g.gauge.Render();
    Fan f;
    ASSERT_TRUE(f.Open(17));
    f.fan.m_pImage = nullptr;
    f.fan.Render();
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 100; x += 7) {
            ASSERT_TRUE(IsBackground(g.gauge, x, y)) << x << "," << y;
            ASSERT_TRUE(IsBackground(f.fan, x, y)) << x << "," << y;
        }
}

}  // namespace
