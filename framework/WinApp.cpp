// CWinApp and the program's entry point.
#include "framework/WinApp.h"

namespace {
// The most recently constructed application object; AfxGetApp, AfxGetMainWnd and AfxWinMain all
// find it here.
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const wchar_t* appName) {
    if (appName)
        m_strAppName = appName;
    // A later CWinApp replaces an earlier one; the destructor clears the pointer only while it
    // still names this object.
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    m_hInstance = ::GetModuleHandleW(nullptr);
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

int CWinApp::Run() {
    MSG msg{};
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and either ends the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ExitInstance();
    // The exit code is the wParam of WM_QUIT (the value given to PostQuitMessage); ExitInstance's
    // result is not used here.
    return static_cast<int>(msg.wParam);
}

void CWinApp::SetRegistryKey(const wchar_t* key) {
    m_strRegistryKey = key ? key : L"";
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    return ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
    return ::GetModuleHandleW(nullptr);
}

int AfxWinMain(HINSTANCE instance) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    // Set from the entry point before InitInstance; the base InitInstance then sets it again from
    // the executable's module handle.
    app->m_hInstance = instance;
    BOOL started = FALSE;
    bool failed = false;
    try {
        started = app->InitInstance();
    } catch (...) {
        AfxReportCallbackException("the application object");
        failed = true;
    }
    if (!started) {
        // Shut down all the same (log, libraries, settings); a start-up that threw reports failure.
        try {
            const int result = app->ExitInstance();
            // InitInstance returned FALSE: the exit code is ExitInstance's result, or -1 when
            // InitInstance threw.
            return failed ? -1 : result;
        } catch (...) {
            AfxReportCallbackException("the application object");
            return -1;
        }
    }
    try {
        // An exception from Run, including its call to ExitInstance, is reported and the exit code
        // becomes -1.
        return app->Run();
    } catch (...) {
        AfxReportCallbackException("the application object");
        return -1;
    }
}
