// CKestrovaneApp: the application object. Brings the process up (log, GDI+, elevation, single instance), runs the
// detection splash and the main window as modal dialogs, and tears everything down again.
#pragma once

#include "framework/GdiObject.h"
#include "framework/WinApp.h"

class CKestrovaneApp : public CWinApp {
public:
    CKestrovaneApp();
    ~CKestrovaneApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Called once by the main window during its initialisation: its dialog font at height -10, weight 400.
    void CreateSharedFont();
    CFont m_fontText;  // the shared text font of every CSkinText label
};

extern CKestrovaneApp theApp;

// "second_s" with one leading '/' or '-', or bare, exactly and case-sensitively.
bool IsElevationMarker(const wchar_t* argument);
