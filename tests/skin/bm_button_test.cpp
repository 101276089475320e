// CBmButton in its three uses: faces by state, clicks the standard way, tooltip upkeep, the hand cursor.
#include "skin/BmButton.h"

#include "SkinTestSupport.h"

#include <gtest/gtest.h>

using namespace skintest;

namespace {

// Ids of the two push bitmaps, whose faces the tests below check as kPushFirst and kPushSecond.
constexpr UINT kFirstId = 300;
constexpr UINT kSecondId = 301;

LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);  // MAKELPARAM keeps negative coordinates as 16-bit two's complement
}

// Prints the button onto a 40x30 surface and reads (2,2), which lies inside every button these
// tests place.
COLORREF FaceOf(const CBmButton& button) {
    return PrintClient(button.m_hWnd, 40, 30).At(2, 2);
}

// Counts BN_CLICKED notifications from one control among all commands the host recorded.
size_t Clicks(const TestHost& host, UINT id) {
    size_t n = 0;
    for (auto& [from, code] : host.m_commands)
        n += from == id && code == BN_CLICKED;
    return n;
}

TEST(BmButton, PushShowsSecondFaceWhileHeldAndReportsTheClick) {
    CBmButton button;
    TestHost host({{kButtonA, &button}});
    ASSERT_TRUE(host.Open());
    button.SetBitmaps(kFirstId, kSecondId);
    TestHost::Place(button, 10, 10, 30, 20);

    EXPECT_EQ(ColourText(FaceOf(button)), ColourText(kPushFirst));
    // A press shows the second face and captures the mouse, so the release reaches the button even
    // outside it.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(ColourText(FaceOf(button)), ColourText(kPushSecond));
    EXPECT_EQ(::GetCapture(), button.m_hWnd);
    button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(ColourText(FaceOf(button)), ColourText(kPushFirst));
    EXPECT_EQ(Clicks(host, kButtonA), 1u);
}

// With both ids equal the pressed face is the same picture, yet the click still reaches the page.
TEST(BmButton, PushWithEqualIdsLooksTheSamePressedButStillClicks) {
    CBmButton button;
    TestHost host({{kButtonA, &button}});
    ASSERT_TRUE(host.Open());
    button.SetBitmaps(kFirstId, kFirstId);
    TestHost::Place(button, 10, 10, 30, 20);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(ColourText(FaceOf(button)), ColourText(kPushFirst));
    button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(Clicks(host, kButtonA), 1u);
}

TEST(BmButton, PressDragOffAndReleaseOutsideGivesFirstFaceAndNoClick) {
    CBmButton button;
    TestHost host({{kButtonA, &button}});
    ASSERT_TRUE(host.Open());
    button.SetBitmaps(kFirstId, kSecondId);
    TestHost::Place(button, 50, 50, 30, 20);

    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    // The button is at (50,50), so (-30,-25) is on the page but outside the button: the release
    // there restores the first face, sends no click and frees the capture.
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(-30, -25));
    button.SendMessage(WM_LBUTTONUP, 0, At(-30, -25));
    EXPECT_EQ(ColourText(FaceOf(button)), ColourText(kPushFirst));
    EXPECT_EQ(Clicks(host, kButtonA), 0u);
    EXPECT_NE(::GetCapture(), button.m_hWnd);
}

TEST(BmButton, DisabledPushKeepsItsNormalFace) {
    CBmButton button;
    TestHost host({{kButtonA, &button}});
    ASSERT_TRUE(host.Open());
    button.SetBitmaps(kFirstId, kSecondId);
    TestHost::Place(button, 10, 10, 30, 20);
    // A disabled push button keeps its first face; no separate disabled picture is used for it.
    button.EnableWindow(FALSE);
    EXPECT_EQ(ColourText(FaceOf(button)), ColourText(kPushFirst));
}

TEST(BmButton, CheckBoxFacesFollowCheckStateAndEnabledState) {
    struct Case {
        int check;
        bool enabled;
        COLORREF face;
    };
    const Case cases[] = {
        {BST_UNCHECKED, true, kCheckUnchecked},
        {BST_CHECKED, true, kCheckChecked},
        {BST_UNCHECKED, false, kCheckDisabled},
        {BST_CHECKED, false, kCheckDisabled},
    };
    CBmButton box;
    TestHost host({{kCheckBox, &box}});
    ASSERT_TRUE(host.Open());
    box.SetCheckBitmaps();
    TestHost::Place(box, 10, 10, 20, 20);
    // One control steps through all four states; when disabled, the disabled face wins over the
    // check state.
    for (const Case& c : cases) {
        box.SetCheck(c.check);
        box.EnableWindow(c.enabled);
        EXPECT_EQ(ColourText(FaceOf(box)), ColourText(c.face)) << "check " << c.check << " enabled " << c.enabled;
    }
}

TEST(BmButton, CheckBoxTogglesItselfOnClick) {
    CBmButton box;
    TestHost host({{kCheckBox, &box}});
    ASSERT_TRUE(host.Open());
    box.SetCheckBitmaps();
    TestHost::Place(box, 10, 10, 20, 20);
    // A press and release inside turns the check on, shows the checked face and reports one
    // BN_CLICKED.
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    box.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(box.GetCheck(), BST_CHECKED);
    EXPECT_EQ(ColourText(FaceOf(box)), ColourText(kCheckChecked));
    EXPECT_EQ(Clicks(host, kCheckBox), 1u);
}

TEST(BmButton, SelectedTabShowsSecondFaceAndTheOthersTheFirst) {
    CBmButton tabs[3];
    TestHost host({{kButtonA, &tabs[0]}, {kButtonB, &tabs[1]}, {kButtonC, &tabs[2]}});
    ASSERT_TRUE(host.Open());
    for (int i = 0; i < 3; ++i) {
        // In tab mode the face follows m_bSelected rather than the press.
        tabs[i].m_bTabMode = true;
        tabs[i].SetBitmaps(kFirstId, kSecondId);
        TestHost::Place(tabs[i], 10 + 40 * i, 10, 30, 20);
    }
    // What the main window does on a tab click: select the clicked one, clear the other two.
    for (int i = 0; i < 3; ++i)
        tabs[i].m_bSelected = i == 1;
    // A press on an unselected tab does not give it the second face: only selection does.
    tabs[0].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(ColourText(FaceOf(tabs[0])), ColourText(kPushFirst));
    tabs[0].SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    // The release on tab 0 changes nothing either: tab 1, selected, keeps the second face and tab
    // 2 the first.
    EXPECT_EQ(ColourText(FaceOf(tabs[1])), ColourText(kPushSecond));
    EXPECT_EQ(ColourText(FaceOf(tabs[2])), ColourText(kPushFirst));
}

TEST(BmButton, SmallerThanItsBitmapShowsTheTopLeftPart) {
    CBmButton button;
    TestHost host({{kButtonA, &button}});
    ASSERT_TRUE(host.Open());
    button.SetBitmaps(302, 302);
    // A 10x8 button shows only the picture's top-left part, unscaled; the pixels at x = 10 and y =
    // 8 keep the surface's fill.
    TestHost::Place(button, 10, 10, 10, 8);
    const COLORREF sentinel = RGB(1, 2, 3);
    PrintSurface s = PrintClient(button.m_hWnd, 40, 30, sentinel);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(ColourText(s.At(x, y)), ColourText(kQuadTopLeft)) << x << "," << y;
    EXPECT_EQ(ColourText(s.At(10, 0)), ColourText(sentinel));
    EXPECT_EQ(ColourText(s.At(0, 8)), ColourText(sentinel));
}

TEST(BmButton, MissingBitmapLeavesTheFaceUndrawn) {
    CBmButton button;
    TestHost host({{kButtonA, &button}});
    ASSERT_TRUE(host.Open());
    // Neither id has a bitmap, so nothing is drawn and the print keeps its fill colour.
    button.SetBitmaps(9999, 9998);
    TestHost::Place(button, 10, 10, 30, 20);
    EXPECT_EQ(ColourText(PrintClient(button.m_hWnd, 40, 30, RGB(7, 8, 9)).At(5, 5)), ColourText(RGB(7, 8, 9)));
}

TEST(BmButton, HandCursorOverTheButton) {
    CBmButton button;
    TestHost host({{kButtonA, &button}});
    ASSERT_TRUE(host.Open());
    TestHost::Place(button, 10, 10, 30, 20);
    button.SendMessage(WM_MOUSEMOVE, 0, At(3, 3));
    // The hand is a shared system cursor, so LoadCursorW returns the same handle the button set.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
}

TEST(BmButton, TooltipRegistersOncePerTextAndNotForAnEmptyText) {
    CBmButton button;
    TestHost host({{kButtonA, &button}});
    ASSERT_TRUE(host.Open());
    TestHost::Place(button, 20, 10, 20, 19);
    button.SetTipText(L"已经解锁");
    ASSERT_TRUE(button.m_pToolTip && button.m_pToolTip->IsWindow());
    CToolTipCtrl& tip = *button.m_pToolTip;
    const HWND owner = host.m_hWnd;

    // SetTipText makes the tooltip window, but the tool is added only on the first mouse move.
    EXPECT_EQ(tip.GetToolCount(), 0);  // nothing until the mouse comes
    // Five moves still give a single tool.
    for (int i = 0; i < 5; ++i)
        button.SendMessage(WM_MOUSEMOVE, 0, At(2 + i, 3));
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_EQ(tip.GetWindowToolText(owner, button.m_hWnd), L"已经解锁");

    // A new text replaces the tool's text instead of adding a second tool.
    button.SetTipText(L"未解锁");
    button.SendMessage(WM_MOUSEMOVE, 0, At(4, 4));
    button.SendMessage(WM_MOUSEMOVE, 0, At(5, 4));
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_EQ(tip.GetWindowToolText(owner, button.m_hWnd), L"未解锁");

    // An empty text removes the tool on the next move.
    button.SetTipText(L"");
    button.SendMessage(WM_MOUSEMOVE, 0, At(6, 4));
    EXPECT_EQ(tip.GetToolCount(), 0);
}

}  // namespace
