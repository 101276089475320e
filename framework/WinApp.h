// CWinApp: the process's one application object. Start-up runs InitInstance; when it returns FALSE the process
// goes straight to ExitInstance, whose result is the exit code.
#pragma once

#include "framework/Wnd.h"

#include <string>

class CWinApp {
public:
    explicit CWinApp(const wchar_t* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop for applications whose InitInstance returns TRUE; ends with ExitInstance.
    virtual int Run();

    // Names the registry key under which profile settings would live; nothing is created by naming it.
    void SetRegistryKey(const wchar_t* key);

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    std::wstring m_strAppName;
    std::wstring m_strRegistryKey;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Runs the application object: InitInstance, then Run or ExitInstance. Returns the process exit code.
int AfxWinMain(HINSTANCE instance);
