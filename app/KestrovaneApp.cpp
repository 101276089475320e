// Process start-up and shut-down.
#include "app/KestrovaneApp.h"

#include "app/UPNPLog.h"
#include "app/WelcomeDlg.h"
#include "framework/Handles.h"
#include "framework/ProgramFolder.h"
#include "hw/HardwareContext.h"
#include "hw/LibraryLoad.h"
#include "ui/KestrovaneDlg.h"

#include <cwchar>
#include <memory>

CKestrovaneApp theApp;

namespace {
constexpr wchar_t kMutexName[] = L"{8C2BAC4A-66F9-496c-BEB3-211E3ECB99B9}";
ULONG_PTR g_gdiplusToken = 0;
HANDLE g_instanceMutex = nullptr;

// True when some argument after the program's own name is the elevation marker. The runtime's wide argument
// vector can be empty under mingw, so the command line is split here.
bool HasElevationMarker() {
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!args)
        return false;
    bool found = false;
    for (int i = 1; i < count && !found; ++i)
        found = IsElevationMarker(args[i]);
    ::LocalFree(args);
    return found;
}

void RelaunchElevated() {
    std::wstring path = ProgramPath();
    SHELLEXECUTEINFOW sei{};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    sei.lpVerb = L"runas";
    sei.lpFile = path.c_str();
    sei.lpParameters = L"/second_s";
    sei.nShow = SW_HIDE;
    if (::ShellExecuteExW(&sei) && sei.hProcess)
        ::CloseHandle(sei.hProcess);  // never waited on; closing it keeps no handle to the new process
}
}  // namespace

bool IsElevationMarker(const wchar_t* argument) {
    if (!argument)
        return false;
    if (*argument == L'-' || *argument == L'/')
        ++argument;
    return std::wcscmp(argument, L"second_s") == 0;
}

CKestrovaneApp::CKestrovaneApp() : CWinApp(nullptr) {}

CKestrovaneApp::~CKestrovaneApp() = default;

void CKestrovaneApp::CreateSharedFont() {
    // Made once: text controls keep the handle, so it is never replaced while they live.
    if (m_fontText.GetSafeHandle() || !m_pMainWnd || !m_pMainWnd->m_hWnd)
        return;
    HFONT dialogFont = m_pMainWnd->GetFont();
    LOGFONTW lf{};
    if (!dialogFont || !::GetObjectW(dialogFont, sizeof lf, &lf))
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = -10;
    lf.lfWeight = FW_NORMAL;
    m_fontText.CreateFontIndirect(&lf);
}

BOOL CKestrovaneApp::InitInstance() {
    HardenDllSearchPath();  // before anything loads a library: the program runs elevated
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof(icc);
    icc.dwICC = 0xFF;
    ::InitCommonControlsEx(&icc);

    CWinApp::InitInstance();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    EnsureRunLog();
    if (g_pRunLog)
        g_pRunLog->Open();
    if (EnsureRunLog())
        g_pRunLog->Write("Begin:\n");

    Gdiplus::GdiplusStartupInput gdiplusInput;  // version 1, no debug callback, background thread, codecs
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &gdiplusInput, nullptr);

    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
#if defined(_MSC_VER)
#pragma warning(suppress : 4996)
#endif
    ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
    if (version.dwMajorVersion >= 6 && !HasElevationMarker()) {
        RelaunchElevated();
        return FALSE;
    }

    g_instanceMutex = ::CreateMutexW(nullptr, FALSE, kMutexName);
    if (g_instanceMutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(g_instanceMutex);
        g_instanceMutex = nullptr;
        return FALSE;
    }

    // The splash object lives until after the main window has closed.
    auto splash = std::make_unique<CWelcomeDlg>();
    splash->DoModal();

    auto mainWindow = std::make_unique<CKestrovaneDlg>();
    m_pMainWnd = mainWindow.get();
    mainWindow->DoModal();

    if (g_instanceMutex) {
        ::CloseHandle(g_instanceMutex);
        g_instanceMutex = nullptr;
    }
    m_pMainWnd = nullptr;
    mainWindow.reset();
    splash.reset();
    return FALSE;
}

int CKestrovaneApp::ExitInstance() {
    if (EnsureRunLog())
        g_pRunLog->Write("\n\n");
    if (g_pRunLog) {
        g_pRunLog->Close();
        DestroyRunLog();
    }
    if (g_gdiplusToken) {
        Gdiplus::GdiplusShutdown(g_gdiplusToken);
        g_gdiplusToken = 0;
    }
    ReleaseHardwareContext();
    return CWinApp::ExitInstance();
}
