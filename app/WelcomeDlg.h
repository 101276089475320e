// CWelcomeDlg: the detection splash. Runs StartHardware on a thread and ends once the hardware context is ready.
#pragma once

#include "framework/Dialog.h"
#include "skin/StaticGif.h"

class CWelcomeDlg : public CDialog {
public:
    static constexpr UINT IDD = 198;
    static constexpr UINT_PTR kPollTimer = 100;
    static constexpr UINT kPollPeriodMs = 500;

    CWelcomeDlg() : CDialog(IDD) {}

    CStaticGif m_gif;  // the waiting animation (control 1035)

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
