// The window framework under Wine: modal runs and their end codes, subclassing, PreTranslateMessage, data
// exchange, child pages, and GDI objects that are never leaked.
#include "framework/Button.h"
#include "framework/DC.h"
#include "framework/Dialog.h"
#include "framework/WinApp.h"
#include "tests/common/GuiCounts.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

constexpr UINT kDialog = 1100;
constexpr UINT kPage = 1101;
// TestDialog::OnMessage ends the dialog on this message, so posting it gives any chosen result.
// For example, PostMessage(kEndWith, 1234) makes DoModal return 1234.
constexpr UINT kEndWith = WM_APP + 1;  // wParam: the end code
// RecordingEdit throws from its handler on this message, so a test can check what the sender gets
// back when a handler fails.
constexpr UINT kThrow = WM_APP + 2;

// A control that records which messages reached it and what its window text was at that moment.
class RecordingEdit : public CWnd {
  public:
    // Only PreSubclassWindow sets this. TestDialog::OnInitDialog reads it to confirm that the
    // control was bound through subclassing and not merely given a handle.
    bool preSubclassed = false;
    std::vector<std::wstring> textsSeenOnSetText;

  protected:
    void PreSubclassWindow() override { preSubclassed = true; }
    // Runs for messages sent or posted to the bound control before the control's default
    // processing, which the base call performs.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SETTEXT)
            textsSeenOnSetText.push_back(GetWindowText());  // still the old text: default processing comes after
        if (msg == kThrow)
            throw std::runtime_error("handler failure");
        return CWnd::OnMessage(msg, wParam, lParam);
    }
};

// The dialog under test in most cases. Tests set its public fields before DoModal, and onInit is
// the hook through which each test acts from inside the modal run.
class TestDialog : public CDialog {
  public:
    TestDialog() : CDialog(kDialog) {}
    std::function<void(TestDialog&)> onInit;
    bool swallowEnterAndEscape = false;
    bool editAttachedAtInit = false;
    int otherClicks = 0;
    RecordingEdit m_edit;

  protected:
    // Binds the template's control 1002 to m_edit. The initialisation check below expects this
    // binding to be in place once CDialog::OnInitDialog has returned.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1002, m_edit); }
    BOOL OnInitDialog() override {
        // The base call comes first so that data exchange has attached m_edit before the next line
        // inspects it.
        CDialog::OnInitDialog();
        // All three must hold: a handle exists, it is the one the dialog reports for 1002, and the
        // subclass hook ran.
        editAttachedAtInit = m_edit.m_hWnd != nullptr && m_edit.m_hWnd == GetDlgItem(1002) && m_edit.preSubclassed;
        // The action may post messages that the modal loop handles later, or call EndDialog at
        // once. In that second case DoModal still returns that code, as the "EndDialog during
        // initialisation" case expects with 5.
        if (onInit)
            onInit(*this);
        return TRUE;
    }
    // Runs in the modal loop before a message is dispatched. Returning TRUE drops the message, so
    // Enter and Escape never reach the dialog's own handling.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (swallowEnterAndEscape && msg->message == WM_KEYDOWN &&
            (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
            return TRUE;
        // Without swallowing, the end-code test expects Enter in the edit box to end with IDOK and
        // Escape with IDCANCEL, both through this path.
        return CDialog::PreTranslateMessage(msg);
    }
    // A command from control 1001 ends the dialog with 77 and stops there. All other commands
    // reach CDialog, which handles IDOK and IDCANCEL.
    BOOL OnCmdMsg(UINT id, UINT code) override {
        if (id == 1001) {
            ++otherClicks;
            EndDialog(77);
            return TRUE;
        }
        return CDialog::OnCmdMsg(id, code);
    }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kEndWith) {
            EndDialog(static_cast<int>(wParam));
            return 0;
        }
        return CDialog::OnMessage(msg, wParam, lParam);
    }
};

// Posts the pair a real key press produces. lParam 1 is a repeat count of one. In 0xC0000001, the
// top two bits mark the key as previously down and now being released, as WM_KEYUP carries them.
void PostKey(HWND hwnd, WPARAM key) {
    ::PostMessageW(hwnd, WM_KEYDOWN, key, 1);
    ::PostMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
}

// One way out of a modal run: action runs from onInit, and expected is what DoModal must return.
struct EndCase {
    const char* name;
    std::function<void(TestDialog&)> action;
    INT_PTR expected;
};

TEST(ModalDialog, EndsWithTheCodeOfEachWayOut) {
    const std::vector<EndCase> cases = {
        {"Enter in the edit box", [](TestDialog& d) { PostKey(d.m_edit.m_hWnd, VK_RETURN); }, IDOK},
        {"Escape", [](TestDialog& d) { PostKey(d.m_edit.m_hWnd, VK_ESCAPE); }, IDCANCEL},
        {"OK button", [](TestDialog& d) { ::PostMessageW(d.GetDlgItem(IDOK), BM_CLICK, 0, 0); }, IDOK},
        {"Cancel button", [](TestDialog& d) { ::PostMessageW(d.GetDlgItem(IDCANCEL), BM_CLICK, 0, 0); }, IDCANCEL},
        {"Alt+F4 (close command)", [](TestDialog& d) { d.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"own button handler", [](TestDialog& d) { ::PostMessageW(d.GetDlgItem(1001), BM_CLICK, 0, 0); }, 77},
        {"EndDialog from a message", [](TestDialog& d) { d.PostMessage(kEndWith, 1234); }, 1234},
        {"EndDialog during initialisation", [](TestDialog& d) { d.EndDialog(5); }, 5},
    };
    // Each case builds a new dialog, so no end code or attachment carries over from one case to
    // the next.
    for (const EndCase& c : cases) {
        // Failures inside the loop are labelled with the case name.
        SCOPED_TRACE(c.name);
        TestDialog dlg;
        dlg.onInit = c.action;
        EXPECT_EQ(dlg.DoModal(), c.expected);
        EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone after the modal run";
        EXPECT_EQ(dlg.m_edit.m_hWnd, nullptr) << "attached controls are detached when destroyed";
    }
}

// If the dialog handled Enter it would end with IDOK (1), and Escape would end it with IDCANCEL
// (2). Posted messages are handled in order, so 42 comes back only if both keys were dropped.
TEST(ModalDialog, PreTranslateMessageCanSwallowEnterAndEscape) {
    TestDialog dlg;
    dlg.swallowEnterAndEscape = true;
    dlg.onInit = [](TestDialog& d) {
        PostKey(d.m_edit.m_hWnd, VK_RETURN);
        PostKey(d.m_edit.m_hWnd, VK_ESCAPE);
        d.PostMessage(kEndWith, 42);  // reached only if neither key ended the dialog first
    };
    EXPECT_EQ(dlg.DoModal(), 42);
}

TEST(ModalDialog, DataExchangeAttachesControlsBeforeInitialisation) {
    TestDialog dlg;
    dlg.onInit = [](TestDialog& d) { d.EndDialog(IDOK); };
    dlg.DoModal();
    EXPECT_TRUE(dlg.editAttachedAtInit);
}

// No template with identifier 4242 exists, so DoModal cannot create a window and reports -1.
TEST(ModalDialog, MissingTemplateGivesMinusOne) {
    CDialog dlg(4242);
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST(ModalDialog, NestedModalRunDisablesAndRestoresItsOwner) {
    bool ownerDisabledDuringInner = false;
    INT_PTR innerResult = 0;
    // Run the inner dialog from a posted message so the outer loop is running.
    class Outer : public TestDialog {
      public:
        std::function<void()> onPosted;

      protected:
        LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg == WM_APP + 10 && onPosted) {
                onPosted();
                return 0;
            }
            return TestDialog::OnMessage(msg, wParam, lParam);
        }
    } owner;
    // Posting, instead of running the inner dialog from initialisation, makes the inner DoModal
    // start while the outer modal loop is already dispatching messages.
    owner.onInit = [](TestDialog& o) { o.PostMessage(WM_APP + 10); };
    owner.onPosted = [&]() {
        TestDialog inner;
        // Makes the outer dialog the inner one's owner. That is the window the nested run is
        // expected to disable and then enable again.
        inner.m_pParentWnd = &owner;
        inner.onInit = [&](TestDialog& i) {
            // Checked from the inner dialog's initialisation, while its modal run is active.
            ownerDisabledDuringInner = !::IsWindowEnabled(owner.m_hWnd);
            i.PostMessage(kEndWith, 9);
        };
        innerResult = inner.DoModal();
        // Once the inner DoModal has returned with 9, the owner must be enabled again before it
        // ends itself with 3.
        EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
        owner.EndDialog(3);
    };
    EXPECT_EQ(owner.DoModal(), 3);
    EXPECT_EQ(innerResult, 9);
    EXPECT_TRUE(ownerDisabledDuringInner);
}

TEST(Subclassing, AttachedControlSeesMessagesBeforeDefaultProcessing) {
    TestDialog dlg;
    dlg.onInit = [](TestDialog& d) {
        ::SetWindowTextW(d.m_edit.m_hWnd, L"first");
        ::SetWindowTextW(d.m_edit.m_hWnd, L"second");
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
    // Each WM_SETTEXT reached the object while the control still held the previous text.
    EXPECT_EQ(dlg.m_edit.textsSeenOnSetText, (std::vector<std::wstring>{L"", L"first"}));
}

// The handler for kThrow throws. The send still returns, and the value 0 comes from the default
// processing that runs after the failed handler.
TEST(Subclassing, AnExceptionInAHandlerDoesNotCrossTheWindowProcedure) {
    TestDialog dlg;
    LRESULT answered = -5;
    dlg.onInit = [&](TestDialog& d) {
        answered = d.m_edit.SendMessage(kThrow);  // default processing answers after the handler failed
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(answered, 0);
}

// FromHandlePermanent maps a handle back only to an object bound to it. The OK button has no CWnd
// bound, so its lookup gives nullptr.
TEST(Subclassing, FromHandlePermanentFindsOnlyAttachedObjects) {
    TestDialog dlg;
    dlg.onInit = [](TestDialog& d) {
        EXPECT_EQ(CWnd::FromHandlePermanent(d.m_hWnd), &d);
        EXPECT_EQ(CWnd::FromHandlePermanent(d.m_edit.m_hWnd), &d.m_edit);
        EXPECT_EQ(CWnd::FromHandlePermanent(d.GetDlgItem(IDOK)), nullptr);
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
}

// A child page. Its template holds control 1003, which data exchange binds to m_inner.
class Page : public CDialog {
  public:
    bool initialised = false;
    CButton m_inner;

  protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1003, m_inner); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // True only if data exchange attached m_inner before initialisation, which the test checks
        // for a modeless Create too.
        initialised = m_inner.m_hWnd != nullptr;
        return TRUE;
    }
};

TEST(ChildDialog, CreatedModelessFromATemplateInsideItsHost) {
    TestDialog host;
    Page page;
    host.onInit = [&](TestDialog& h) {
        // Creates the page from template kPage with the host as parent, while the host's modal run
        // is active.
        ASSERT_TRUE(page.Create(kPage, &h));
        EXPECT_EQ(::GetParent(page.m_hWnd), h.m_hWnd);
        EXPECT_TRUE(page.GetStyle() & WS_CHILD);
        page.ShowWindow(SW_SHOW);
        EXPECT_TRUE(page.GetStyle() & WS_VISIBLE);
        h.EndDialog(IDOK);
    };
    host.DoModal();
    EXPECT_TRUE(page.initialised);
    // The host's window is destroyed at the end of its modal run, taking the child window with it,
    // so the page object is left with no handle.
    EXPECT_EQ(page.m_hWnd, nullptr) << "destroyed with its host";
}

// Paints a memory DC with everything a skinned control uses, the way the controls do.
void RenderCycle(HWND hwnd) {
    // The locals are destroyed in reverse order, so the pen, brush, font and bitmap go while the
    // memory DC still holds them selected. The GDI count test repeats this cycle and expects no
    // growth.
    CClientDC windowDC(hwnd);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&windowDC));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&windowDC, 64, 32));
    memory.SelectObject(&bitmap);
    CFont font;
    LOGFONTW lf{};
    // In LOGFONTW, a negative height asks for a character height of 10 logical units and not a
    // cell height.
    lf.lfHeight = -10;
    font.CreateFontIndirect(&lf);
    memory.SelectObject(&font);
    CBrush brush(RGB(66, 69, 66));
    memory.SelectObject(&brush);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    memory.SelectObject(&pen);
    // Covers the whole 64 by 32 bitmap, so the copy below transfers only drawn pixels.
    memory.FillSolidRect(0, 0, 64, 32, RGB(1, 2, 3));
    memory.TextOut(1, 1, L"12.5");
    CRgn region;
    // The region is created but never selected or used. Only its own destruction can free it.
    region.CreateRectRgn(0, 0, 10, 10);
    windowDC.BitBlt(0, 0, 64, 32, &memory, 0, 0, SRCCOPY);
}

// The exit code is ExitInstance's when start-up declines; a start-up that throws still shuts down, and fails.
TEST(Application, ExitInstanceRunsWhenStartUpEndsOrThrows) {
    // InitInstance either throws or returns FALSE, and ExitInstance counts its runs and returns 7.
    struct App : CWinApp {
        bool throwAtStart = false;
        int exits = 0;
        BOOL InitInstance() override {
            if (throwAtStart)
                throw std::runtime_error("start-up");
            return FALSE;
        }
        int ExitInstance() override {
            ++exits;
            return 7;
        }
    };
    // With false, start-up declines and the exit code is ExitInstance's 7. With true, start-up
    // throws, the code is -1, and ExitInstance still runs exactly once.
    for (bool throwAtStart : {false, true}) {
        App app;
        app.throwAtStart = throwAtStart;
        // AfxWinMain drives the App constructed in this iteration, which is why a fresh one is
        // made each time.
        EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr)), throwAtStart ? -1 : 7);
        EXPECT_EQ(app.exits, 1);
    }
}

TEST(Gdi, RenderAndDestroyCyclesLeaveObjectCountsUnchanged) {
    auto cycle = [] {
        TestDialog dlg;
        dlg.onInit = [](TestDialog& d) {
            RenderCycle(d.m_hWnd);
            d.EndDialog(IDOK);
        };
        dlg.DoModal();
    };
    for (int i = 0; i < 10; ++i)  // warm up caches (fonts, classes)
        cycle();
    DWORD gdiBefore = testsupport::CountGdiObjects();
    DWORD userBefore = testsupport::CountUserObjects();
    ASSERT_GT(gdiBefore, 0u) << "the count must see the stock objects at least";
    // Three hundred cycles make a leak of even one handle per cycle show as a rise of 300.
    for (int i = 0; i < 300; ++i)
        cycle();
    EXPECT_EQ(testsupport::CountGdiObjects(), gdiBefore);
    EXPECT_EQ(testsupport::CountUserObjects(), userBefore);
}

// Checks the counter itself: one brush raises the count by exactly one, and deleting it restores
// the count.
TEST(Gdi, TheCountSeesALeak) {
    DWORD before = testsupport::CountGdiObjects();
    HBRUSH leaked = ::CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(testsupport::CountGdiObjects(), before + 1);
    ::DeleteObject(leaked);
    EXPECT_EQ(testsupport::CountGdiObjects(), before);
}

TEST(Gdi, MemoryDCRestoresItsSelectionsAndObjectsAreDeletedOnce) {
    HGDIOBJ bitmapHandle = nullptr;
    HDC rawDC = nullptr;
    {
        CDC dc;
        // A null HDC makes the memory DC compatible with the screen.
        ASSERT_TRUE(dc.CreateCompatibleDC(static_cast<HDC>(nullptr)));
        // A fresh memory DC holds its default bitmap, which RestoreSelections must put back.
        HGDIOBJ original = ::GetCurrentObject(dc, OBJ_BITMAP);
        CBitmap first, second;
        first.CreateCompatibleBitmap(static_cast<HDC>(nullptr), 8, 8);
        second.CreateCompatibleBitmap(static_cast<HDC>(nullptr), 8, 8);
        // SelectObject returns the previous selection. The first call hands back the default, and
        // the second hands back first's handle.
        EXPECT_EQ(dc.SelectObject(&first), original);
        EXPECT_EQ(dc.SelectObject(&second), first.GetSafeHandle());
        // After two selections, one restore puts back the default and not merely the previous
        // bitmap.
        dc.RestoreSelections();
        EXPECT_EQ(::GetCurrentObject(dc, OBJ_BITMAP), original);
        dc.SelectObject(&second);
        bitmapHandle = second.GetSafeHandle();
        rawDC = dc.GetSafeHdc();
        // The move leaves second empty and gives moved the handle, so only one object can delete
        // it.
        CBitmap moved(std::move(second));
        EXPECT_EQ(second.GetSafeHandle(), nullptr);
        EXPECT_EQ(moved.GetSafeHandle(), bitmapHandle);
        dc.Release();  // deselects before the bitmap goes
    }
    // GetObjectType returns 0 for a handle that no longer names a GDI object. Both the bitmap,
    // through moved, and the DC were deleted at the end of the scope.
    EXPECT_EQ(::GetObjectType(bitmapHandle), 0u) << "deleted with its owner";
    EXPECT_EQ(::GetObjectType(rawDC), 0u);
}

}  // namespace
