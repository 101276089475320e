// Start-up and shut-down of the real program: elevation relaunch, the argument rule, Windows 5 systems, the
// single instance, and the run log across runs.
#include "tests/e2e/E2eSupport.h"

#include <gtest/gtest.h>

namespace {

using e2e::Process;
using e2e::ProgramFolder;

// Generous limit for the program to reach a window.
constexpr DWORD kWindowTimeoutMs = 15000;

// Wine reports Windows 6.1; this makes it report 5.1 to the program copies named Kestrovane.exe.
class WindowsXpForProgram {
public:
    // Wine reads this per-program key, so only copies named Kestrovane.exe see Windows 5.1.
    WindowsXpForProgram() {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\Kestrovane.exe", 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, &m_key, nullptr);
        const wchar_t value[] = L"winxp";
        ::RegSetValueExW(m_key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
    }
    // The value is deleted before the key, so the next test sees Wine's usual version.
    ~WindowsXpForProgram() {
        ::RegDeleteValueW(m_key, L"Version");
        ::RegCloseKey(m_key);
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\Kestrovane.exe");
    }

private:
    HKEY m_key = nullptr;
};

// Counts only visible windows with a title, so hidden helper windows don't count.
bool ShowedAWindow(const ProgramFolder& folder, DWORD pid) {
    for (const e2e::TopWindow& w : e2e::WindowsOf(folder))
        if (w.pid == pid && w.visible && !w.title.empty())
            return true;
    return false;
}

// Starts the program and reports whether the started process itself went on to the splash and main window
// (true) or relaunched and ended without a window (false, and the relaunched copy shows the windows).
bool RunsItself(const ProgramFolder& folder, const std::wstring& arguments) {
    Process first;
    EXPECT_TRUE(e2e::Start(folder, arguments, first));
    bool firstShowedWindow = false;
    // Stops when the first process either ends or shows a window; once a window has been seen,
    // firstShowedWindow stays true.
    bool firstEnded = e2e::WaitUntil(
        [&] {
            firstShowedWindow = firstShowedWindow || ShowedAWindow(folder, first.pid);
            return first.Exited() || firstShowedWindow;
        },
        kWindowTimeoutMs);
    EXPECT_TRUE(firstEnded);
    HWND main = e2e::WaitForWindow(folder, L"Kestrovane 3", kWindowTimeoutMs);
    EXPECT_NE(main, nullptr) << "the main window comes up in one of the processes";
    DWORD mainPid = 0;
    ::GetWindowThreadProcessId(main, &mainPid);
    // The process that owns the main window decides the result: the first process itself, or the
    // copy it relaunched.
    bool itself = mainPid == first.pid;
    if (!itself) {
        EXPECT_TRUE(first.Exited(5000)) << "the first process ends after relaunching";
        EXPECT_FALSE(firstShowedWindow) << "the first process shows no window";
    }
    e2e::EndAll(folder);
    return itself;
}

TEST(Startup, ElevationMarkerDecidesWhetherTheProgramRelaunchesItself) {
    struct Case {
        const wchar_t* arguments;
        bool runsItself;
    };
    // The marker counts when written in lower case with one leading '/', one '-' or nothing, and
    // anywhere among the arguments; an upper-case marker, a doubled slash or its absence means a
    // relaunch.
    const Case cases[] = {
        {L"", false},           {L"/second_s", true},  {L"-second_s", true},   {L"second_s", true},
        {L"/SECOND_S", false},  {L"//second_s", false}, {L"/start", false},    {L"/start /second_s", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "arguments: \"" << std::string(c.arguments, c.arguments + wcslen(c.arguments)) << "\"");
        ProgramFolder folder;
        EXPECT_EQ(RunsItself(folder, c.arguments), c.runsItself);
    }
}

TEST(Startup, RelaunchLeavesLogEntriesOfBothProcesses) {
    ProgramFolder folder;
    EXPECT_FALSE(RunsItself(folder, L"/start"));
    // Two processes ran: the first wrote "Begin:" and the closing pair, the relaunched copy the same.
    std::string log = folder.ReadFile(L"Kestrovane.log");
    const std::string run = "Begin:\r\n\r\n\r\n";
    // Two runs of 12 bytes each give 24 bytes in total.
    EXPECT_EQ(log.size(), 2 * run.size());
    size_t begins = 0;
    // Each search starts one past the last match, so every occurrence is counted exactly once.
    for (size_t at = log.find("Begin:\r\n"); at != std::string::npos; at = log.find("Begin:\r\n", at + 1))
        ++begins;
    EXPECT_EQ(begins, 2u);
}

TEST(Startup, WindowsFiveNeverRelaunches) {
    WindowsXpForProgram xp;
    // On Windows 5 no argument, not even a missing marker, leads to a relaunch.
    for (const wchar_t* arguments : {L"", L"/start", L"/SECOND_S", L"/second_s"}) {
        ProgramFolder folder;
        EXPECT_TRUE(RunsItself(folder, arguments));
    }
}

TEST(Startup, SecondInstanceEndsSilentlyAndLeavesTheFirstUndisturbed) {
    ProgramFolder folder;
    Process first;
    ASSERT_TRUE(e2e::Start(folder, L"/second_s", first));
    HWND main = e2e::WaitForWindow(folder, L"Kestrovane 3", kWindowTimeoutMs);
    ASSERT_NE(main, nullptr);

    Process second;
    ASSERT_TRUE(e2e::Start(folder, L"/second_s", second));
    bool secondShowedWindow = false;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            secondShowedWindow = secondShowedWindow || ShowedAWindow(folder, second.pid);
            return second.Exited();
        },
        kWindowTimeoutMs));
    // The second process ended without ever showing a titled window, while the first stayed up.
    EXPECT_FALSE(secondShowedWindow);
    EXPECT_FALSE(first.Exited());
    EXPECT_TRUE(::IsWindowVisible(main));

    ::PostMessageW(main, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(first.Exited(10000));
}

TEST(Startup, SplashComesBeforeTheMainWindowAndTheLogKeepsEveryRun) {
    ProgramFolder folder;
    for (int run = 0; run < 2; ++run) {
        Process p;
        ASSERT_TRUE(e2e::Start(folder, L"-second_s", p));
        HWND splash = e2e::WaitForWindow(folder, L"Kestrovane Beta", kWindowTimeoutMs);
        EXPECT_NE(splash, nullptr);
        HWND main = e2e::WaitForWindow(folder, L"Kestrovane 3", kWindowTimeoutMs);
        ASSERT_NE(main, nullptr);
        // The splash handle was taken in this run, so a window that has been destroyed shows the
        // splash ended first.
        EXPECT_FALSE(::IsWindow(splash)) << "the splash has ended when the main window is up";
        ::PostMessageW(main, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(p.Exited(10000));
    }
    // Both runs are in the log in order, so each run adds to the log rather than rewriting it.
    EXPECT_EQ(folder.ReadFile(L"Kestrovane.log"), "Begin:\r\n\r\n\r\nBegin:\r\n\r\n\r\n");
}

}  // namespace
