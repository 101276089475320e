// The detection splash of the real program: it ends by itself once detection is done, Esc ends it early while
// detection still runs, and it can be dragged by any point of its client area.
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace {

using e2e::Process;
using e2e::ProgramFolder;

// A folder with the simulated libraries whose CPUID SDK takes `initDelayMs` to initialise.
void AddSlowHardware(const ProgramFolder& folder, int initDelayMs) {
    ASSERT_TRUE(folder.AddFromBuild(L"ZEB.dll"));
    ASSERT_TRUE(folder.AddFromBuild(L"cpuidsdk.dll"));
    ASSERT_TRUE(folder.WriteFile(L"simhw-scenario.txt", "init_delay_ms = " + std::to_string(initDelayMs) + "\n"));
}

TEST(Splash, StaysUpWhileDetectionRunsAndEndsSoonAfter) {
    ProgramFolder folder;
    AddSlowHardware(folder, 2500);
    Process p;
    ASSERT_TRUE(e2e::Start(folder, L"/second_s", p));
    HWND splash = e2e::WaitForWindow(folder, L"Kestrovane Beta", 15000);
    ASSERT_NE(splash, nullptr);
    DWORD shown = ::GetTickCount();
    HWND main = e2e::WaitForWindow(folder, L"Kestrovane 3", 15000);
    ASSERT_NE(main, nullptr);
    DWORD up = ::GetTickCount() - shown;
    EXPECT_GE(up, 2000u) << "the splash waits for detection";
    EXPECT_LE(up, 2500u + 500u + 1500u) << "and ends on a poll tick soon after (with start-up slack)";
    ::PostMessageW(main, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(p.Exited(10000));
}

TEST(Splash, EscapeEndsItEarlyAndShutDownWaitsForDetection) {
    ProgramFolder folder;
    AddSlowHardware(folder, 4000);
    Process p;
    ASSERT_TRUE(e2e::Start(folder, L"/second_s", p));
    HWND splash = e2e::WaitForWindow(folder, L"Kestrovane Beta", 15000);
    ASSERT_NE(splash, nullptr);
    DWORD escaped = ::GetTickCount();
    ::PostMessageW(splash, WM_KEYDOWN, VK_ESCAPE, 1);
    HWND main = e2e::WaitForWindow(folder, L"Kestrovane 3", 3000);
    ASSERT_NE(main, nullptr) << "the main window follows a cancelled splash at once";
    EXPECT_LT(::GetTickCount() - escaped, 3000u);
    // Closing right away: shut-down waits for the detection thread, then closes both libraries cleanly.
    ::PostMessageW(main, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(p.Exited(20000));
    std::string calls = folder.ReadFile(L"simhw-calls.log");
    EXPECT_NE(calls.find("CloseLibrary"), std::string::npos) << calls;
    EXPECT_NE(calls.find("ZEBCloseSDK"), std::string::npos) << calls;
    EXPECT_EQ(folder.ReadFile(L"Kestrovane.log"), "Begin:\r\n\r\n\r\n");
}

void SendMouse(DWORD flags, int x, int y) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof in);
    ::Sleep(60);  // moves closer together than this are merged
}

TEST(Splash, DraggedByAnyPointOfItsClientArea) {
    ProgramFolder folder;
    AddSlowHardware(folder, 6000);
    Process p;
    ASSERT_TRUE(e2e::Start(folder, L"/second_s", p));
    HWND splash = e2e::WaitForWindow(folder, L"Kestrovane Beta", 15000);
    ASSERT_NE(splash, nullptr);
    RECT before{};
    ::GetWindowRect(splash, &before);
    int x = before.left + 200, y = before.top + 40;  // over the client area, away from the text
    SendMouse(MOUSEEVENTF_MOVE, x, y);
    SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
    for (int step = 1; step <= 5; ++step)
        SendMouse(MOUSEEVENTF_MOVE, x + step * 12, y + step * 8);
    SendMouse(MOUSEEVENTF_LEFTUP, x + 60, y + 40);
    RECT after{};
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            ::GetWindowRect(splash, &after);
            return after.left == before.left + 60 && after.top == before.top + 40;
        },
        2000))
        << "moved to " << after.left - before.left << ", " << after.top - before.top;
    e2e::EndAll(folder);
}

}  // namespace
